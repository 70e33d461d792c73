// Renders every element that the overlay look-and-feel paints into one PNG
// sheet per user-interface scale (1, 1.25, 1.5, 2), for looking at.
//
// Usage: solvrin_gallery [output folder]   (default: ./gallery)
// Alert boxes are real JUCE alert windows and need an X display; without one
// the sheet leaves them out (run it through tests/support/with_xvfb.sh).

#include "FontAwesomeIcons.h"
#include "FontManager.h"
#include "LookAndFeelOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
/** Paints rows of captioned cells onto one image. */
class Sheet
{
public:
    Sheet (float s) : scale (s), image (juce::Image::ARGB, (int) (1100 * s), (int) (1800 * s), true), g (image)
    {
        g.fillAll (juce::Colour (0xFFEDEDED));
    }

    void heading (const juce::String& text)
    {
        newRow();
        y += 10 * scale;
        g.setColour (juce::Colour (0xFF333333));
        g.setFont (FontManager::getInstance()->getBoldFont (16.0f * scale, false));
        g.drawText (text, juce::Rectangle<float> (10 * scale, y, 1000 * scale, 22 * scale), juce::Justification::centredLeft);
        y += 26 * scale;
        x = 10 * scale;
        rowHeight = 0;
    }

    /** Reserves a cell of w by h (pixels) with a small caption under it and returns its origin. */
    juce::Point<int> cell (int w, int h, const juce::String& caption)
    {
        if (x + (float) w > (float) image.getWidth() - 10)
            newRow();

        juce::Point<int> origin ((int) x, (int) y);
        g.setColour (juce::Colour (0xFF777777));
        g.setFont (FontManager::getInstance()->getRegularFont (10.0f * scale, false));
        g.drawText (caption, juce::Rectangle<float> (x, y + (float) h + 2, (float) juce::jmax (w, 60), 12 * scale),
                    juce::Justification::topLeft);
        x += (float) juce::jmax (w, (int) (70 * scale)) + 14 * scale;
        rowHeight = juce::jmax (rowHeight, (float) h + 16 * scale);
        return origin;
    }

    void newRow()
    {
        y += rowHeight;
        x = 10 * scale;
        rowHeight = 0;
    }

    void drawComponent (juce::Component& c, juce::Point<int> at)
    {
        g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds()), at.x, at.y);
    }

    juce::Image finish()
    {
        newRow();
        return image.getClippedImage ({ 0, 0, image.getWidth(), juce::jmin (image.getHeight(), (int) (y + 10 * scale)) });
    }

    float scale;
    juce::Image image;
    juce::Graphics g;
    float x = 0, y = 0, rowHeight = 0;
};

int sz (float design, float s) { return (int) (design * s); }

void renderButtons (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Text buttons");

    struct State { const char* name; bool over, down, enabled, toggled; };
    const State states[] = { { "normal", false, false, true, false }, { "hover", true, false, true, false },
                             { "down", false, true, true, false }, { "hover+down", true, true, true, false },
                             { "disabled", false, false, false, false }, { "toggled on", false, false, true, true } };

    for (auto& st : states)
    {
        juce::TextButton button ("Delete");
        button.setLookAndFeel (&lf);
        button.setSize (sz (100.5f, s), sz (22.5f, s));
        button.setEnabled (st.enabled);
        button.setToggleState (st.toggled, juce::dontSendNotification);
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFB03000));

        auto at = sheet.cell (button.getWidth(), button.getHeight(), st.name);
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (button.getLocalBounds());
        lf.drawButtonBackground (sheet.g, button, {}, st.over, st.down);
        lf.drawButtonText (sheet.g, button, st.over, st.down);
        button.setLookAndFeel (nullptr);
    }

    {
        juce::TextButton button ("No face");
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setSize (sz (100.5f, s), sz (22.5f, s));
        auto at = sheet.cell (button.getWidth(), button.getHeight(), "transparent colour");
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (button.getLocalBounds());
        lf.drawButtonBackground (sheet.g, button, {}, false, false);
        lf.drawButtonText (sheet.g, button, false, false);
    }

    sheet.heading ("Toggle buttons and tick boxes");

    for (bool on : { false, true })
        for (bool enabled : { true, false })
            for (bool down : { false, true })
            {
                juce::ToggleButton toggle ("Check for updates");
                toggle.setSize (sz (160.5f, s), sz (22.5f, s));
                toggle.setToggleState (on, juce::dontSendNotification);
                toggle.setEnabled (enabled);
                auto at = sheet.cell (toggle.getWidth(), toggle.getHeight(),
                                      juce::String (on ? "on" : "off") + (enabled ? "" : " disabled") + (down ? " down" : ""));
                juce::Graphics::ScopedSaveState save (sheet.g);
                sheet.g.setOrigin (at);
                sheet.g.reduceClipRegion (toggle.getLocalBounds());
                lf.drawToggleButton (sheet.g, toggle, false, down);
            }

    sheet.newRow();
    juce::ToggleButton dummy;

    for (bool ticked : { false, true })
        for (bool highlighted : { false, true })
        {
            const float w = 15.0f * s;
            auto at = sheet.cell ((int) (w + 4 * s), (int) (w + 6 * s),
                                  juce::String (ticked ? "ticked" : "empty") + (highlighted ? " hl" : ""));
            juce::Graphics::ScopedSaveState save (sheet.g);
            sheet.g.setOrigin (at);
            lf.drawTickBox (sheet.g, dummy, 0, 2, w, w, ticked, true, highlighted, false);
        }
}

void renderAlert (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Alert boxes");

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        sheet.cell (sz (300, s), sz (20, s), "(no display: alert boxes need one)");
        return;
    }

    struct Case { const char* title; const char* message; int buttons; };
    const Case cases[] = {
        { "Delete local data", "Every user preset and setting of all plug-ins of this maker will be deleted.", 2 },
        { "Export", "The local data was exported.", 1 },
    };

    for (auto& c : cases)
    {
        std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow (c.title, c.message, c.buttons == 2 ? "Delete" : "OK",
                                                                        "Cancel", {}, juce::MessageBoxIconType::WarningIcon,
                                                                        c.buttons, nullptr));
        alert->setLookAndFeel (&lf);
        auto image = alert->createComponentSnapshot (alert->getLocalBounds());
        auto at = sheet.cell (image.getWidth(), image.getHeight(), juce::String (c.buttons) + " button(s)");
        sheet.g.drawImageAt (image, at.x, at.y);
        alert->setLookAndFeel (nullptr);
    }
}

void renderDialogTitle (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Dialog title bars");

    for (float barDesign : { 30.5f, 26.0f })
    {
        juce::DocumentWindow window (barDesign > 30 ? "Save preset" : "Settings", juce::Colour (0xFFEDEDED),
                                     juce::DocumentWindow::allButtons, false);
        window.setLookAndFeel (&lf);
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (sz (barDesign, s));
        window.setTitleBarTextCentred (true);
        window.setSize (sz (360.5f, s), sz (90.5f, s));
        auto at = sheet.cell (window.getWidth(), window.getHeight(),
                              juce::String ("title bar ") + juce::String (sz (barDesign, s)) + " px");
        sheet.drawComponent (window, at);
        window.setLookAndFeel (nullptr);
    }
}

void renderMenus (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Popup menus and combo boxes");

    struct Item { const char* text; bool separator, header, active, highlighted, ticked, subMenu; const char* shortcut; };
    const Item items[] = {
        { "Factory", false, true, true, false, false, false, "" },
        { "Default", false, false, true, false, true, false, "" },
        { "Gentle de-ess", false, false, true, true, false, false, "" },
        { "Unavailable", false, false, false, false, false, false, "" },
        { "", true, false, true, false, false, false, "" },
        { "Copy", false, false, true, false, false, false, "Ctrl+C" },
        { "More", false, false, true, false, false, true, "" },
    };

    int width = 0, height = 0;
    std::vector<int> heights;

    for (auto& item : items)
    {
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize (item.text, item.separator, -1, w, h);
        heights.push_back (h);
        width = juce::jmax (width, w + sz (40, s));
        height += h;
    }

    auto at = sheet.cell (width, height, "menu");
    {
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (0, 0, width, height);
        lf.drawPopupMenuBackground (sheet.g, width, height);
        int y = 0;

        for (size_t i = 0; i < std::size (items); ++i)
        {
            auto& item = items[i];
            const juce::Rectangle<int> area (0, y, width, heights[i]);

            if (item.header)
                lf.drawPopupMenuSectionHeader (sheet.g, area, item.text);
            else
            {
                juce::Graphics::ScopedSaveState itemSave (sheet.g);
                lf.juce::LookAndFeel_V4::drawPopupMenuItem (sheet.g, area, item.separator, item.active, item.highlighted,
                                                            item.ticked, item.subMenu, item.text, item.shortcut,
                                                            nullptr, nullptr);
            }

            y += heights[i];
        }
    }

    for (bool up : { true, false })
    {
        const int w = sz (120.5f, s), h = sz (20.5f, s);
        auto arrowAt = sheet.cell (w, h, up ? "scroll up" : "scroll down");
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (arrowAt);
        sheet.g.reduceClipRegion (0, 0, w, h);
        lf.drawPopupMenuBackground (sheet.g, w, h);
        lf.drawPopupMenuUpDownArrow (sheet.g, w, h, up);
    }

    sheet.newRow();

    for (int state = 0; state < 3; ++state)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.addItem ("Linked", 1);
        box.addItem ("Mid/Side", 2);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (sz (140.5f, s), sz (30.5f, s));
        box.setEnabled (state != 2);
        const char* names[] = { "combo", "combo pressed", "combo disabled" };
        auto comboAt = sheet.cell (box.getWidth(), box.getHeight(), names[state]);

        if (state == 1)
        {
            auto* label = box.getChildComponent (0);
            juce::Graphics::ScopedSaveState save (sheet.g);
            sheet.g.setOrigin (comboAt);
            sheet.g.reduceClipRegion (box.getLocalBounds());
            lf.drawComboBox (sheet.g, box.getWidth(), box.getHeight(), true, label->getRight(), 0,
                             box.getWidth() - label->getRight(), box.getHeight(), box);
            sheet.g.setOrigin (label->getPosition());
            label->paintEntireComponent (sheet.g, false);
        }
        else
        {
            sheet.drawComponent (box, comboAt);
        }

        box.setLookAndFeel (nullptr);
    }
}

void renderFields (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Labels, text fields, sliders, tooltips");

    for (bool enabled : { true, false })
    {
        juce::Label label ("label", "Preset name");
        label.setLookAndFeel (&lf);
        label.setEnabled (enabled);
        label.setSize (sz (120.5f, s), sz (22.5f, s));
        auto at = sheet.cell (label.getWidth(), label.getHeight(), enabled ? "label" : "label disabled");
        sheet.drawComponent (label, at);
        label.setLookAndFeel (nullptr);
    }

    for (bool enabled : { true, false })
    {
        juce::TextEditor editor;
        editor.setLookAndFeel (&lf);
        editor.setFont (FontManager::getInstance()->getRegularFont (14.0f * s, false));
        editor.setText ("My preset");
        editor.setEnabled (enabled);
        editor.setSize (sz (160.5f, s), sz (24.5f, s));
        auto at = sheet.cell (editor.getWidth(), editor.getHeight(), enabled ? "text field" : "text field disabled");
        sheet.drawComponent (editor, at);
        editor.setLookAndFeel (nullptr);
    }

    sheet.newRow();

    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearBar })
    {
        juce::Slider slider (style, juce::Slider::TextBoxRight);
        slider.setLookAndFeel (&lf);
        slider.setRange (0.0, 100.0, 1.0);
        slider.setValue (42.0);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
        slider.setSize (sz (200.5f, s), sz (24.5f, s));
        auto at = sheet.cell (slider.getWidth(), slider.getHeight(),
                              style == juce::Slider::LinearBar ? "slider (bar)" : "slider (linear)");
        sheet.drawComponent (slider, at);
        slider.setLookAndFeel (nullptr);
    }

    const juce::String tip ("Depth sets both the target distance and the maximum reduction; "
                            "higher values pull harsh edges further down.");
    auto bounds = lf.getTooltipBounds (tip, {}, { 0, 0, 4000, 4000 });
    auto at = sheet.cell (bounds.getWidth(), bounds.getHeight(), "tooltip");
    juce::Graphics::ScopedSaveState save (sheet.g);
    sheet.g.setOrigin (at);
    sheet.g.reduceClipRegion (bounds.withZeroOrigin());
    lf.drawTooltip (sheet.g, tip, bounds.getWidth(), bounds.getHeight());
}

void renderIcons (Sheet& sheet, float s)
{
    sheet.heading ("Icon glyphs");

    const std::pair<int, const char*> icons[] = { { 0xF00C, "F00C check" }, { 0xF060, "F060 left" }, { 0xF061, "F061 right" },
                                                  { 0xF062, "F062 up" }, { 0xF063, "F063 down" }, { 0xF0D7, "F0D7 caret dn" },
                                                  { 0xF0D8, "F0D8 caret up" }, { 0xF013, "F013 cog" }, { 0xF128, "F128 help" } };

    for (auto& [code, name] : icons)
    {
        const int box = sz (30.5f, s);
        auto at = sheet.cell (box, box, name);
        sheet.g.setColour (juce::Colours::white);
        sheet.g.fillRect (at.x, at.y, box, box);
        sheet.g.setColour (juce::Colour (0xFF222222));
        FontAwesomeIcons::drawIcon (sheet.g, code, 14.0f * s, juce::Rectangle<int> (at.x, at.y, box, box).toFloat());
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "gallery");
    folder.createDirectory();

    // As in the editor: the overlay look-and-feel is the default.
    LookAndFeelOverlay defaultLf;
    LookAndFeelOverlay::installAsDefault (&defaultLf);

    for (float s : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        LookAndFeelOverlay lf;
        lf.scale = s;
        defaultLf.scale = s;

        Sheet sheet (s);
        renderButtons (sheet, lf, s);
        renderAlert (sheet, lf, s);
        renderDialogTitle (sheet, lf, s);
        renderMenus (sheet, lf, s);
        renderFields (sheet, lf, s);
        renderIcons (sheet, s);

        const auto file = folder.getChildFile ("overlay_scale_" + juce::String (s).replaceCharacter ('.', '_') + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (sheet.finish(), out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    LookAndFeelOverlay::installAsDefault (nullptr);
    FontManager::deleteInstance();
    return 0;
}
