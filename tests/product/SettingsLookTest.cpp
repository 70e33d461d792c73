/*
 * Checks how the settings dialog's look-and-feel draws its controls by painting them into a
 * recording graphics context and reading back the drawing operations, which gives exact colours,
 * bounds and fonts where pixels would be blurred by antialiasing. The operations come back in
 * paint order, so a test can tell a background fill from the outline over it. The remaining tests
 * cover the button styling helper, the markup of the instructions text, and what the slider value
 * boxes accept when text is pasted.
 */
#include "BD_Fonts.h"
#include "BD_InstructionsText.h"
#include "BD_SettingsLF.h"
#include "BD_SettingsStyling.h"
#include "BD_LookAndFeel.h"
#include "LookAndFeelOverlay.h"
#include "support/BadUtf8.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

namespace
{
using Kind = RecordingGraphicsContext::Kind;

/** What a component paints through the settings look-and-feel at scale s. */
struct Recorded
{
    // The scale is set before painting because the look reads it while drawing. The look belongs
    // to this object and the components outlive it, so it is detached again at the end; otherwise
    // the component would be left with a look that is gone.
    Recorded (juce::Component& c, float s)
    {
        lf.scale = s;
        c.setLookAndFeel (&lf);
        juce::Graphics g (recorder);
        c.paintEntireComponent (g, false);
        c.setLookAndFeel (nullptr);
    }

    std::vector<RecordingGraphicsContext::Op> fills() const { return recorder.opsOfKind (Kind::fillPath); }
    std::vector<RecordingGraphicsContext::Op> texts() const { return recorder.opsOfKind (Kind::text); }

    BD_SettingsLF lf;
    RecordingGraphicsContext recorder;
};
} // namespace

TEST (BD_SettingsLF, TextButtonsAreOutlinedDimWhenIdleAndDisabledAndAccentWithAFaintFillWhenOn)
{
    const BD_SettingsTheme theme;
    struct Case
    {
        bool enabled, on;
        int shapes;
        juce::Colour outline, text;
    };
    // The last case is both disabled and on: disabled wins, so there is no accent and no faint
    // fill, just a dimmed outline.
    const Case cases[] = {
        {true, false, 1, theme.dimText, theme.text},
        {true, true, 2, theme.accent, theme.accent},
        {false, true, 1, theme.dimText.withAlpha (0.35f), theme.dimText.withAlpha (0.4f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.enabled ? "enabled" : "disabled") + (c.on ? " on" : " off"));
        juce::TextButton button ("Export Zip");
        button.setBounds (0, 0, 120, 22);
        button.setEnabled (c.enabled);
        button.setToggleState (c.on, juce::dontSendNotification);
        Recorded r (button, 1.0f);

        const auto fills = r.fills();
        ASSERT_EQ ((int)fills.size(), c.shapes);
        if (c.shapes == 2)
        {
            EXPECT_EQ (fills[0].colour(), theme.accent.withAlpha (0.15f));
        }
        // The outline is painted last, so back() finds it with or without a fill beneath.
        EXPECT_EQ (fills.back().colour(), c.outline);
        // The outline sits 1.5 in from the edges, 1.5 thick.
        EXPECT_NEAR (fills.back().bounds.getX(), 0.75f, 0.01f);
        // Half the stroke lies outside its centre line: 120 - 1.5 + 0.75 = 119.25.
        EXPECT_NEAR (fills.back().bounds.getRight(), 119.25f, 0.01f);
        ASSERT_EQ (r.texts().size(), 1u);
        EXPECT_EQ (r.texts()[0].colour(), c.text);
    }
}

TEST (BD_SettingsLF, AnIconGlyphIsDrawnInTheIconFontAtMostSixTenthsOfTheButtonHigh)
{
    const juce::String gear = juce::String::charToString ((juce::juce_wchar)0xF013);
    // Six tenths of the height, up to a cap that grows with the scale. 30 high would give 18 but
    // is capped at 16; 22 gives 13.2; 40 at scale 2 gives 24, above the cap of scale one.
    const std::tuple<int, float, float> cases[] = {{30, 1.0f, 16.0f}, {22, 1.0f, 13.2f}, {40, 2.0f, 24.0f}};
    for (const auto& [height, s, fontHeight] : cases)
    {
        juce::TextButton button (gear);
        button.setBounds (0, 0, 28, height);
        Recorded r (button, s);
        ASSERT_EQ (r.texts().size(), 1u);
        EXPECT_NE (r.texts()[0].font.getTypefaceName(), BD_Fonts::getRegular (14).getTypefaceName());
        EXPECT_NEAR (r.texts()[0].font.getHeight(), fontHeight, 0.01f) << height << " at " << s;
    }

    juce::TextButton plain ("Support");
    plain.setBounds (0, 0, 100, 22);
    Recorded r (plain, 1.25f);
    EXPECT_EQ (r.texts()[0].font.getTypefaceName(), BD_Fonts::getRegular (14).getTypefaceName());
    // Ordinary text takes 14 x 1.25 = 17.5 whatever the button's height; six tenths of 22 would be
    // 13.2.
    EXPECT_NEAR (r.texts()[0].font.getHeight(), 17.5f, 0.01f);
}

TEST (BD_SettingsLF, CheckBoxAtOneAndAQuarterIsSeventeenSquareWithTheTextAtTwentySeven)
{
    juce::ToggleButton toggle ("Swap");
    toggle.setBounds (0, 0, 200, 28);
    toggle.setToggleState (true, juce::dontSendNotification);
    Recorded r (toggle, 1.25f);

    // A stroke reaches half its thickness beyond the square on both sides, so the outline's bounds
    // are 17 + 1.875 = 18.875 wide.
    const auto fills = r.fills();
    ASSERT_EQ (fills.size(), 2u);
    // Outline of the 17-pixel square at x = 1.875, then the inner fill.
    EXPECT_NEAR (fills[0].bounds.getWidth(), 17.0f + 1.875f, 0.01f);
    EXPECT_EQ (fills[0].colour(), BD_SettingsTheme().accent);
    // The inner fill starts 2.5 inside the square's left edge, at 4.375.
    EXPECT_NEAR (fills[1].bounds.getX(), 1.875f + 2.5f, 0.01f);
    ASSERT_EQ (r.texts().size(), 1u);
    EXPECT_GE (r.texts()[0].start.x, 27.0f);
    // The two pixels of play leave room for the space a glyph has on its left.
    EXPECT_LT (r.texts()[0].start.x, 29.0f);
}

TEST (BD_SettingsLF, RadioCircleStyleWinsOverTheRadioGroupBox)
{
    juce::ToggleButton both ("150%"), grouped ("Linear");
    for (auto* t : {&both, &grouped})
    {
        t->setBounds (0, 0, 100, 22);
        t->setRadioGroupId (22);
    }
    // Both buttons are in a radio group, which alone gives the box; this property is the one
    // difference between them.
    both.getProperties().set ("bd_style", "radio_circle");

    Recorded circle (both, 1.0f), box (grouped, 1.0f);
    // A 14-pixel circle at the left against a box over the whole button.
    EXPECT_LT (circle.fills()[0].bounds.getWidth(), 16.0f);
    EXPECT_GT (box.fills()[0].bounds.getWidth(), 98.0f);
    EXPECT_GE (circle.texts()[0].start.x, 22.0f);
    EXPECT_GT (box.texts()[0].start.x, 30.0f); // centred
}

TEST (BD_SettingsLF, ScrollBarsDrawOnlyTheirThumbInTheAccent)
{
    BD_SettingsLF lf;
    juce::ScrollBar bar (true);
    RecordingGraphicsContext recorder;
    juce::Graphics g (recorder);
    // Called directly, with a thumb 60 long starting at 40 on a bar 8 wide. One pixel comes off
    // each side, which gives (1, 41, 6, 58), and the single operation shows that no track is
    // painted.
    lf.drawScrollbar (g, bar, 0, 0, 8, 200, true, 40, 60, false, false);

    ASSERT_EQ (recorder.getOps().size(), 1u);
    EXPECT_EQ (recorder.getOps()[0].colour(), BD_SettingsTheme().accent.withAlpha (0.6f));
    EXPECT_EQ (recorder.getOps()[0].bounds, juce::Rectangle<float> (1, 41, 6, 58));
}

TEST (BD_SettingsStyling, HoverReachesDirectButtonChildrenOnly)
{
    juce::Component parent, middle;
    juce::TextButton direct ("direct"), nested ("nested");
    parent.addAndMakeVisible (direct);
    parent.addAndMakeVisible (middle);
    middle.addAndMakeVisible (nested);

    bd_enableHoverOnButtons (parent);
    EXPECT_FALSE (direct.getWantsKeyboardFocus());
    EXPECT_FALSE (direct.getMouseClickGrabsKeyboardFocus());
    // A button grabs the focus on a click by default, so this unchanged flag shows the helper did
    // not descend into the middle component. A nested container needs a call of its own.
    EXPECT_TRUE (nested.getMouseClickGrabsKeyboardFocus());
}

TEST (BD_InstructionsText, HeadingsAndBoldRunsLoseTheirMarkers)
{
    BD_InstructionsText text;
    text.text = "### Credits\nplain **bold** tail\nopen **never closed";
    const auto s = text.buildAttributedString();

    // Runs of equal attributes merge; the line breaks are body text.
    juce::StringArray runs;
    for (int i = 0; i < s.getNumAttributes(); ++i)
    {
        const auto& a = s.getAttribute (i);
        const auto run = s.getText().substring (a.range.getStart(), a.range.getEnd());
        // Names each run by its font, heading, bold or body, so that one string can show both the
        // split and the styles.
        const auto font = a.font == text.headingFont ? "H" : a.font == text.boldFont ? "B" : "b";
        runs.add (juce::String (font) + ":" + run.replace ("\n", "/"));
    }
    // The line break after the heading already belongs to the body run. The last "**" has no
    // partner, so it stays in the text as typed and the run goes on unbroken.
    EXPECT_EQ (runs.joinIntoString ("|"), "H:Credits|b:/plain |B:bold|b: tail/open **never closed");
}

TEST (SliderValueBoxes, EveryLookRefusesPastedBytesThatAreNotUtf8)
{
    BD_SettingsLF settings;
    BD_LookAndFeel brand;
    LookAndFeelOverlay overlay;
    const std::pair<const char*, juce::LookAndFeel*> looks[] = {
        {"settings dialog", &settings}, {"brand knobs", &brand}, {"framework overlays", &overlay}};

    for (const auto& [what, look] : looks)
    {
        SCOPED_TRACE (what);
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
        // The look is set before the box is searched for, because a slider builds its value box
        // through its look and replaces it when the look changes.
        slider.setLookAndFeel (look);
        slider.setTextBoxIsEditable (true);
        slider.setBounds (0, 0, 200, 60);

        juce::Label* box = nullptr;
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr);

        box->showEditor();
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText ("12", false);
        // With the caret at the end, accepted text is appended, so "12" would visibly grow.
        editor->moveCaretToEnd();

        // A paste hands the clipboard's bytes to insertTextAtCaret as they came.
        for (const auto& row : BadUtf8::rows())
        {
            if (row.holdsZero) // a String made of them ends at the zero: nothing left to refuse
                continue;
            SCOPED_TRACE (row.what);
            // A valid digit comes before the bad bytes: the whole paste has to be refused, and
            // keeping just the good part would show as "123".
            editor->insertTextAtCaret (BadUtf8::asString ("3" + row.bytes));
            EXPECT_EQ (editor->getText(), "12");
        }
        // Shows that the box still takes good text, since one that refused everything would pass
        // the loop above.
        editor->insertTextAtCaret ("3");
        EXPECT_EQ (editor->getText(), "123");

        // true discards the edited text, so the 123 never becomes the slider's value.
        box->hideEditor (true);
        slider.setLookAndFeel (nullptr);
    }
}
