/*
 * Drives a SharePresetOverlay through its fields, its button handler and its scale, then reads
 * back what its child components show and what the recording services received. Each fixture test
 * starts from the same share code, loaded by reset(). A typed name reaches the code field through
 * a change notification, so typeName() pumps messages until the two fields agree before a test
 * looks at them. The static withPresetName() serves twice: it gives typeName() its expected text,
 * and it is tested on its own with a table of codes and names.
 */
#include "ExternalXml.h"
#include "PresetNameRules.h"
#include "SharePresetOverlay.h"
#include "support/RecordingEditorServices.h"

#include <gtest/gtest.h>
#include "support/MessagePump.h"

namespace
{
// Holds 11 attributes and no name; the first test relies on that count when it expects 12 after a
// name is added.
const juce::String shareCode ("<Solvrin active=\"1\" freq=\"6000\" q=\"1.5\" depth=\"6\" compensate=\"0\" "
                              "focus_listen=\"0\" ch_mode=\"0\" bypass_master=\"0\" oversampling=\"0\" delta=\"0\" "
                              "delta_include_compensate=\"0\"/>");

using MessagePump::pumpUntil;

class SharePresetOverlayTest : public ::testing::Test
{
protected:
    // Runs once both members below exist, so each test begins with the code shown and no name
    // typed.
    SharePresetOverlayTest() { overlay.reset (shareCode); }

    /** Replaces the name as typing would (the input rules apply), and waits
        for the field's change notification to reach the overlay. */
    void typeName (const juce::String& name)
    {
        // With everything selected, the insertion replaces the old name, and an empty string
        // simply clears the field.
        overlay.nameField.selectAll();
        overlay.nameField.insertTextAtCaret (name);
        // Built from what the field kept, not from the name passed in, so names that the input
        // rules shorten or strip can be awaited too.
        const auto expected = SharePresetOverlay::withPresetName (shareCode, overlay.nameField.getText());
        EXPECT_TRUE (pumpUntil ([&] { return overlay.codeField.getText() == expected; }));
    }

    static int count (const juce::String& text, const juce::String& part)
    {
        int n = 0;
        // Resumes one character after the last hit, so overlapping matches count as well; indexOf
        // gives -1 when there are no more, which ends the loop.
        for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
            ++n;
        return n;
    }

    // Declared before the overlay, so it is constructed first and outlives it.
    RecordingEditorServices services;
    SharePresetOverlay overlay { "SHARE PRESET" };
};
} // namespace

TEST_F (SharePresetOverlayTest, TypingChangingAndClearingTheNameKeepsOneFirstAttribute)
{
    EXPECT_EQ (overlay.codeField.getText(), shareCode);
    EXPECT_EQ (overlay.getPreset(), shareCode);

    // Each name replaces the one before it without a reset, so an attribute left over from an
    // earlier pass would make the count 2. The blanks after "Trailing" must survive into the
    // attribute.
    for (auto* name : { "My Preset", "Other (2)", "Trailing  ", "My Preset" })
    {
        typeName (name);
        const auto shown = overlay.codeField.getText();

        EXPECT_EQ (count (shown, "_preset_name"), 1) << name;
        EXPECT_EQ (overlay.getPreset(), shown) << name;

        // Still a document the paste reads, with the name first and untrimmed.
        const auto element = ExternalXml::parse (shown);
        // Fatal, because the checks below dereference the element.
        ASSERT_NE (element, nullptr) << name;
        EXPECT_EQ (element->getAttributeName (0), "_preset_name") << name;
        EXPECT_EQ (element->getStringAttribute ("_preset_name"), juce::String (name));
        EXPECT_EQ (element->getNumAttributes(), 12) << name;
    }

    // Clearing the name must give back the original code character for character, not an empty
    // attribute.
    typeName ({});
    EXPECT_EQ (overlay.codeField.getText(), shareCode);
    EXPECT_EQ (overlay.getPreset(), shareCode);
}

TEST_F (SharePresetOverlayTest, TheNameTakesOnlyItsCharactersAndLength)
{
    // The six characters between the letters, quotes, brackets, ampersand and slash, are dropped
    // and the letters close up.
    typeName ("a\"b<c>&d'e/f");
    EXPECT_EQ (overlay.nameField.getText(), "abcdef");

    // The input must be at least as long as maxLength, or its own length would be measured instead
    // of the limit.
    typeName (juce::String::repeatedString ("x", 40));
    EXPECT_EQ (overlay.nameField.getText().length(), PresetNameRules::maxLength);
}

TEST (SharePresetOverlayNames, ANameIsPutInPlaceOfAnEarlierOneWhateverTheCode)
{
    struct Case
    {
        const char* code;
        const char* name;
        const char* expected;
    };

    // The name goes directly after the element name, ahead of the other attributes. In the second
    // row "Old" disappears and "N" takes its place, so the attribute never occurs twice.
    for (auto& c : { Case { "<S a=\"1\"/>", "N", "<S _preset_name=\"N\" a=\"1\"/>" },
                     Case { "<S _preset_name=\"Old\" a=\"1\"/>", "N", "<S _preset_name=\"N\" a=\"1\"/>" },
                     Case { "<S _preset_name=\"Old\" a=\"1\"/>", "", "<S a=\"1\"/>" },
                     // Blanks only are no name: no attribute, an earlier one removed.
                     Case { "<S a=\"1\"/>", "   ", "<S a=\"1\"/>" },
                     Case { "<S _preset_name=\"Old\" a=\"1\"/>", " ", "<S a=\"1\"/>" },
                     // A bare element keeps its closing bracket after the name.
                     Case { "<S/>", "N", "<S _preset_name=\"N\"/>" },
                     Case { "<S/>", "", "<S/>" } })
        EXPECT_EQ (SharePresetOverlay::withPresetName (c.code, c.name), c.expected) << c.code << " + " << c.name;
}

TEST_F (SharePresetOverlayTest, ResetShowsTheNewCodeAndEmptiesTheName)
{
    typeName ("Kept");
    // No messages are pumped after this call: both fields must already be right when reset()
    // returns.
    overlay.reset ("<Solvrin a=\"2\"/>");

    EXPECT_EQ (overlay.nameField.getText(), "");
    EXPECT_EQ (overlay.codeField.getText(), "<Solvrin a=\"2\"/>");
}

TEST_F (SharePresetOverlayTest, CopyHighlightsTheWholeCodeAndCopiesWhatIsShown)
{
    typeName ("My Preset");

    // Calls the handler directly, so the result is there at once, with no mouse event or message
    // loop involved.
    overlay.buttonClicked (&overlay.copyButton);

    // Comparing the whole list also proves that the text was copied exactly once.
    EXPECT_EQ (services.clipboard.copies, juce::StringArray (overlay.codeField.getText()));
    EXPECT_EQ (overlay.codeField.getHighlightedRegion(), juce::Range<int> (0, overlay.codeField.getTotalNumChars()));
}

TEST_F (SharePresetOverlayTest, MailCarriesTheCodeBetweenTheSeparatorsInOneEncodedUrl)
{
    typeName ("My Preset");
    const auto code = overlay.getPreset();

    overlay.buttonClicked (&overlay.emailButton);

    ASSERT_EQ (services.launcher.urls.size(), 1);
    const auto raw = services.launcher.urls[0];
    EXPECT_TRUE (raw.startsWith ("mailto:?subject=")) << raw;

    // Everything that could end or split the URL is escaped.
    for (auto* c : { " ", "\n", "\r", "\"", "<", ">", "&body=&" })
        EXPECT_FALSE (raw.contains (c)) << "unescaped " << c;

    // juce::URL splits the query and unescapes each value, so the comparisons below see the text
    // as a mail program would.
    const juce::URL url (raw);
    const auto names = url.getParameterNames();
    const auto values = url.getParameterValues();
    // Exactly two parameters: a bare ampersand in the code would have produced a third.
    ASSERT_EQ (names, juce::StringArray ("subject", "body"));
    EXPECT_EQ (values[0], "Solvrin Preset");
    EXPECT_EQ (values[1], "This e-mail contains a Solvrin Preset. To load it, just copy and paste the code below into "
                          "a Solvrin instance.\r\n\r\n-------- copy code below this line --------\r\n\r\n"
                              + code + "\r\n\r\n-------- copy code above this line --------\r\n\r\n\r\n");
}

TEST_F (SharePresetOverlayTest, LayoutFollowsTheScale)
{
    struct Row
    {
        float scale;
        juce::Rectangle<int> panel, name, code, copy, email;
    };

    // The second row is not the first one doubled: 440 by 370 becomes 881 by 741, and a left edge
    // of 15 becomes 31. Multiplying already rounded rectangles would therefore fail here.
    for (auto& row : { Row { 1.0f, { 0, 0, 440, 370 }, { 15, 75, 410, 20 }, { 12, 104, 416, 215 }, { 15, 329, 197, 26 },
                             { 227, 329, 197, 26 } },
                       Row { 2.0f, { 0, 0, 881, 741 }, { 31, 151, 820, 41 }, { 25, 209, 832, 431 }, { 31, 658, 395, 53 },
                             { 457, 658, 395, 53 } } })
    {
        overlay.setScale (row.scale);

        EXPECT_EQ (overlay.getLocalBounds(), row.panel) << row.scale;
        EXPECT_EQ (overlay.nameField.getBounds(), row.name) << row.scale;
        EXPECT_EQ (overlay.codeField.getBounds(), row.code) << row.scale;
        EXPECT_EQ (overlay.copyButton.getBounds(), row.copy) << row.scale;
        EXPECT_EQ (overlay.emailButton.getBounds(), row.email) << row.scale;
        // TextEditor keeps the thickness in its viewport.
        for (auto* child : overlay.codeField.getChildren())
        {
            if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            {
                // The cast truncates: 8.5 gives 8 at scale 1, and 17 at scale 2.
                EXPECT_EQ (viewport->getScrollBarThickness(), (int)(8.5f * row.scale));
            }
        }
    }
}

/** The panel at scales 1 and 2, named and unnamed, for a person to look at. */
TEST_F (SharePresetOverlayTest, PanelIsDrawnAtEachScale)
{
    for (float s : { 1.0f, 2.0f })
    {
        overlay.setScale (s);
        typeName (s == 1.0f ? "" : "My Preset");

        // A snapshot factor of 1 keeps image pixels equal to component pixels, so the overlay's
        // own size can address them. The pixel read next lies below both buttons: at scale 1 it is
        // at y 365, and they end at 355.
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
        // The light panel shows through where nothing is drawn.
        EXPECT_EQ (image.getPixelAt (overlay.getWidth() / 2, overlay.getHeight() - 5), juce::Colour (0xffeeeeee));

        const juce::File folder (SOLVRIN_FRAMEWORK_SCREEN_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile ("share_overlay_x" + juce::String ((int)s) + ".png");
        // A FileOutputStream appends to an existing file, so a picture from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
