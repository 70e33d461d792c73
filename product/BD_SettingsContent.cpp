/*
 * Builds the settings dialog by adding its sections to the overlay one after another, so the call
 * order in build is the order of the sections. All bodies but About go through addBody, which
 * themes them, hands them to the overlay and registers a rescale callback that styles and lays
 * them out again. The AAX section is assembled from overlay items instead, and About is added
 * directly because it scales itself. The overlay's look-and-feel gets its scale and theme first,
 * since each body is constructed with a pointer to it.
 */
#include "BD_SettingsContent.h"

#include "BD_AboutSectionBody.h"
#include "BD_DrawingSectionBody.h"
#include "BD_HelpSectionBody.h"
#include "BD_LocalDataSectionBody.h"
#include "BD_ProcessingSectionBody.h"
#include "BD_SettingsLinks.h"
#include "BD_SettingsStyling.h"
#include "BD_SlidersSectionBody.h"
#include "BD_UpdatesSectionBody.h"

#include <BinaryData.h>

namespace
{
/** Adds one section holding one body; `hover` gives its buttons the hover
    behaviour (and no keyboard focus), now and on every rescale. */
template <typename Body>
Body* addBody (BD_SettingsOverlay& overlay, const juce::String& title, std::unique_ptr<Body> body, int designHeight,
               const BD_SettingsTheme& theme, bool hover, std::function<void (Body&)> beforeRescale = nullptr)
{
    // Kept because body is moved away below. The rescale callback captures this raw pointer, so it
    // may only run while the overlay still holds the body.
    auto* b = body.get();
    b->setTheme (b->theme); // the brand defaults first
    b->resized();
    b->repaint();
    if (hover)
        bd_enableHoverOnButtons (*b);
    // The dialog's theme goes on last, after the defaults and the hover setup.
    b->setTheme (theme);

    const int section = overlay.addSection (title);
    overlay.addCustomComponent (section, std::move (body), designHeight,
                                [b, hover, beforeRescale] (float)
                                {
                                    // Runs before the layout, so content that depends on the
                                    // scale, such as the Processing text and its font, is renewed
                                    // by the time the body is laid out.
                                    if (beforeRescale)
                                        beforeRescale (*b);
                                    if (hover)
                                        bd_enableHoverOnButtons (*b);
                                    b->setTheme (b->theme);
                                    b->resized();
                                    b->repaint();
                                });
    return b;
}
} // namespace

BD_SettingsTheme BD_SettingsContent::makeDialogTheme (juce::Colour background, juce::Colour primary)
{
    BD_SettingsTheme t;
    t.background = background;
    t.raisedBackground = background.brighter (0.1f);
    t.text = juce::Colours::white;
    t.dimText = juce::Colour (0xffbbbabb);
    t.accent = primary;
    t.outline = juce::Colour (0xff404040);
    return t;
}

int BD_SettingsContent::textBlockLines (const juce::String& text)
{
    // Each break is credited with a full line of 60 characters, and what is left over adds lines.
    // A text of 130 characters with one break gives 2 + (130 - 60) / 60 = 3 lines; jmax keeps
    // short lines from making the extra negative.
    const int breaks = text.retainCharacters ("\n").length();
    return (breaks + 1) + juce::jmax (0, (text.length() - 60 * breaks) / 60);
}

void BD_SettingsContent::build (BD_SettingsOverlay& overlay, QuillonBraeLabsAudioProcessor* processor,
                                QuillonBraeLabsEditor* editor, const BD_SettingsTheme& theme, float dialogScale)
{
    auto* lf = &overlay.settingsLF;
    lf->scale = dialogScale;
    lf->theme = theme;

    addBody (overlay, "Sliders", std::make_unique<BD_SlidersSectionBody> (lf, processor, editor), 240, theme, true);
    // Body is named explicitly because it cannot be deduced from a lambda passed for a
    // std::function parameter.
    addBody<BD_DrawingSectionBody> (
        overlay, "Drawing",
        std::make_unique<BD_DrawingSectionBody> (lf, editor, editor != nullptr ? editor->scale : 1.0f), 180, theme,
        false, [] (BD_DrawingSectionBody& b) { b.syncFromEditor(); });
    addBody<BD_ProcessingSectionBody> (overlay, "Processing",
                                       std::make_unique<BD_ProcessingSectionBody> (lf, processor), 140, theme, false,
                                       [] (BD_ProcessingSectionBody& b) { b.refreshText(); });

    if (processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        const int section = overlay.addSection ("AAX Maintenance");
        // A reference into overlay.sections, so no section may be added while it is in use.
        auto& items = overlay.sections[(size_t)section].items;

        BD_SettingsOverlay::Item heading;
        heading.kind = BD_SettingsOverlay::heading;
        heading.text = "AAX Compatibility";
        heading.designHeight = 24.0f;
        heading.height = (int)(24.0f * dialogScale);
        items.push_back (std::move (heading));

        const juce::String note ("These settings affect AAX-specific behavior. Reload the session after changing.");
        BD_SettingsOverlay::Item block;
        block.kind = BD_SettingsOverlay::textBlock;
        // The note has 79 characters and no breaks, so it counts 1 + 79 / 60 = 2 lines and gets a
        // design height of 2 * 16 + 10 = 42, which is 63 at a dialog scale of 1.5.
        block.designHeight = (float)(textBlockLines (note) * 16 + 10);
        block.height = (int)(block.designHeight * dialogScale);
        block.textEditor = std::make_unique<juce::TextEditor>();
        block.textEditor->setMultiLine (true, true);
        block.textEditor->setReadOnly (true);
        block.textEditor->setCaretVisible (false);
        block.textEditor->setScrollbarsShown (false);
        block.textEditor->setText (note, false);
        bd_themeTextEditor (*block.textEditor, theme, dialogScale);
        // Moving the item below moves only the owning pointer; the editor itself stays at the
        // address that content now knows.
        overlay.content.addAndMakeVisible (block.textEditor.get());
        items.push_back (std::move (block));

        overlay.addToggle (section, "Force AAX stepped legacy behavior", false, "on_load",
                           "AAX_stepped_force_old_behavior", nullptr);
        overlay.addToggle (section, "Use AAX legacy plugin ID", false, "on_load", "AAX_useLegacyPluginID", nullptr);
    }

    addBody (overlay, "Local Data", std::make_unique<BD_LocalDataSectionBody> (lf), 312, theme, true);
    addBody (overlay, "Updates", std::make_unique<BD_UpdatesSectionBody> (lf, editor, processor), 220, theme, true);
    addBody (overlay, "Help",
             std::make_unique<BD_HelpSectionBody> (lf, BD_SettingsLinks::manualPage, BD_SettingsLinks::videoPage,
                                                   BD_SettingsLinks::bugReportPage, BD_SettingsLinks::storePage),
             180, theme, true);

    // About sizes itself to its text (design height 0): its setScale, not a layout pass.
    auto about = std::make_unique<BD_AboutSectionBody> (
        lf, QuillonBraeLabsAudioProcessor::PRODUCT_NAME, BinaryData::bd_logo_svg, (size_t)BinaryData::bd_logo_svgSize,
        BD_SettingsLinks::productPage(), BD_SettingsLinks::socialPage, BD_AboutSectionBody::defaultCredits(),
        processor != nullptr ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined);
    // As in addBody, the raw pointer stays usable after the move and is what the rescale callback
    // calls.
    auto* a = about.get();
    a->setScale (dialogScale);
    a->setTheme (theme);
    const int section = overlay.addSection ("About");
    overlay.addCustomComponent (section, std::move (about), 0, [a] (float s) { a->setScale (s); });
}
