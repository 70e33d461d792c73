// Text-editor, check-box and combo-button look-and-feels: what each draws
// differently from LookAndFeelOverlay.

#include "FontAwesomeIcons.h"
#include "FontManager.h"
#include "LfBubbleTextEditor.h"
#include "LfColourComboButton.h"
#include "LfTextEditor.h"
#include "LookAndFeelOverlay.h"
#include "LookAndFeelOverlayButton.h"
#include "LookAndFeelOverlayCheckbox.h"
#include "LookAndFeelOverlayComboButton.h"

#include "VariantTestSupport.h"

#include <map>
#include <set>

using namespace variants;

namespace
{
// Tests compare this pointer with Font::getTypefacePtr(), so a font passes only if it holds this
// very typeface object; a face with the same name but another object would fail.
juce::Typeface::Ptr regularFace() { return FontManager::getInstance()->getRegularTypeFace (false); }

// Recorded text ops hold strings, so the icon's code point is turned into a one-character string
// once and compared whole.
const juce::String checkGlyph = juce::String::charToString ((juce::juce_wchar) FontAwesomeIcons::check);

/** Expects the four one-pixel bars of drawRect around (0, 0, w, h), in `colour`. */
void expectFrame (const std::vector<Rec::Op>& ops, int w, int h, juce::Colour colour)
{
    // ASSERT leaves only this helper, not the calling test, so the caller goes on after a wrong
    // count. Stopping here keeps the union below from being judged on too few or too many bars.
    ASSERT_EQ (ops.size(), 4u);
    juce::Rectangle<float> all;

    for (auto& op : ops)
    {
        EXPECT_EQ (op.kind, Kind::fillRect);
        EXPECT_EQ (op.colour(), colour);
        // A bar must be one pixel thick in at least one direction. Together with the union below
        // this tells a hollow frame from a filled block: a single 200 x 30 fill would have the
        // right union but fail here.
        EXPECT_TRUE (op.bounds.getWidth() == 1.0f || op.bounds.getHeight() == 1.0f) << op.bounds.toString();
        all = all.isEmpty() ? op.bounds : all.getUnion (op.bounds);
    }

    // The bars' order is left open; only their common bounds count. For a 200 x 30 label they must
    // span exactly (0, 0, 200, 30), so a missing or inset outer edge shows up as a smaller union.
    EXPECT_EQ (all, juce::Rectangle<float> ((float) w, (float) h));
}

// Copies the tail of the recording, in drawing order, so that a frame can be checked apart from
// what was drawn before it. With six ops and a count of 4, ops 2 to 5 come back.
std::vector<Rec::Op> lastOps (const Rec& rec, size_t count)
{
    auto& ops = rec.getOps();
    // The clamp keeps the start iterator inside the vector when fewer ops were recorded than asked
    // for. Three ops and a count of 4 give all three, and expectFrame then reports the wrong size.
    return { ops.end() - (std::ptrdiff_t) juce::jmin (count, ops.size()), ops.end() };
}
} // namespace

//==============================================================================
// Colour tables

TEST (OverlayVariantColours, TextEditorBubbleAndCheckBoxTablesDifferFromTheOverlayOnlyWhereTheySay)
{
    // There is no check-box column because that look-and-feel is expected to match the text-editor
    // one in all rows. The bubble column departs from textEditor in two rows, the TextEditor and
    // Label text colours, where it has pure black.
    struct Row { int id; juce::uint32 overlay, textEditor, bubble; };
    const Row rows[] = {
        { juce::TextButton::buttonColourId, 0xFF111111, 0xFFFFFFFF, 0xFFFFFFFF },
        { juce::TextButton::buttonOnColourId, 0xFF111111, 0xFFFFFFFF, 0xFFFFFFFF },
        { juce::TextEditor::backgroundColourId, 0xFFF2F2F2, 0xFFE3E3E3, 0xFFE3E3E3 },
        { juce::TextEditor::textColourId, 0xFF101010, 0xFF111111, 0xFF000000 },
        { juce::TextEditor::highlightedTextColourId, 0xFF000000, 0xFF111111, 0xFF111111 },
        { juce::TextEditor::shadowColourId, 0x30000000, 0x50000000, 0x50000000 },
        { juce::CaretComponent::caretColourId, 0xFF000000, 0xFF111111, 0xFF111111 },
        { juce::Label::textColourId, 0xFF000000, 0xFF111111, 0xFF000000 },
        { juce::PopupMenu::backgroundColourId, 0xFFF4F4F4, 0xFF383838, 0xFF383838 },
        { juce::PopupMenu::textColourId, 0xFF101010, 0xFFFFFFFF, 0xFFFFFFFF },
        { juce::PopupMenu::headerTextColourId, 0xFF000000, 0x66FFFFFF, 0x66FFFFFF },
        { juce::PopupMenu::highlightedTextColourId, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x30222222, 0x99222222, 0x99222222 },
        { juce::ComboBox::textColourId, 0xFF101010, 0xFFFFFFFF, 0xFFFFFFFF },
        { juce::ComboBox::backgroundColourId, 0xFFF0F0F0, 0xFF000000, 0xFF000000 },
        { juce::Slider::thumbColourId, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF },
        { juce::Slider::trackColourId, 0x00FFFFFF, 0x7FFFFFFF, 0x7FFFFFFF },
        { juce::Slider::rotarySliderOutlineColourId, 0x00000000, 0x66000000, 0x66000000 },
        { juce::Slider::textBoxHighlightColourId, 0x00000000, 0x20000000, 0x20000000 },
        { juce::AlertWindow::textColourId, 0xFF111111, 0xFF000000, 0xFF000000 },
        { juce::AlertWindow::outlineColourId, 0xFFFFFFFF, 0xFF666666, 0xFF666666 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xA0000000, 0x20000000, 0x20000000 },
    };

    // All four objects are read straight after construction, with no colour or scale set, so the
    // expectations describe the defaults that the constructors leave behind.
    LookAndFeelOverlay overlay;
    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;
    LookAndFeelOverlayCheckbox checkbox;

    // The casts give the braced list a single element type; pointers to three different classes
    // would not deduce to one initializer_list.
    for (auto* lf : { (juce::ScalableLookAndFeel*) &textEditor, (juce::ScalableLookAndFeel*) &bubble,
                      (juce::ScalableLookAndFeel*) &checkbox })
        EXPECT_EQ (lf->scale, 1.0f);

    // The values point into the local rows array, which outlives the map. Only the keys are used
    // later, to skip the ids that were already compared with explicit numbers.
    std::map<int, const Row*> changed;

    for (auto& row : rows)
    {
        changed[row.id] = &row;
        EXPECT_EQ (overlay.findColour (row.id).getARGB(), row.overlay) << std::hex << "id 0x" << row.id;
        EXPECT_EQ (textEditor.findColour (row.id).getARGB(), row.textEditor) << std::hex << "id 0x" << row.id;
        EXPECT_EQ (checkbox.findColour (row.id).getARGB(), row.textEditor) << std::hex << "id 0x" << row.id;
        EXPECT_EQ (bubble.findColour (row.id).getARGB(), row.bubble) << std::hex << "id 0x" << row.id;
    }

    // The overlay table's 98 ids are those of the overlay-button table; all but
    // the changed ones keep the overlay's values.
    size_t kept = 0;

    // Only the ids are taken from this table. The expected colour is asked of the overlay object
    // itself, so the loop checks inheritance of values without repeating them here.
    for (auto& idAndColour : LookAndFeelOverlayButton::standardColours)
    {
        const int id = (int) idAndColour[0];

        if (changed.count (id) != 0)
            continue;

        ++kept;
        const auto expected = overlay.findColour (id);
        EXPECT_EQ (textEditor.findColour (id), expected) << std::hex << "id 0x" << id;
        EXPECT_EQ (bubble.findColour (id), expected) << std::hex << "id 0x" << id;
        EXPECT_EQ (checkbox.findColour (id), expected) << std::hex << "id 0x" << id;
    }

    // 98 ids less the 22 rows above leaves 76. The count fails if the table gains or loses an id,
    // if a row names an id that is not in the table, or if two rows share one id, since the map
    // would then hold 21 keys and 77 would be kept.
    EXPECT_EQ (kept, 76u);
    EXPECT_EQ (checkbox.findColour (0x1000440).getARGB(), 0x66DDDDDDu); // lasso fill, not named by the table
}

//==============================================================================
// LfTextEditor and LfBubbleTextEditor

TEST (LfTextEditor, FieldsAreFilledFlatInEveryStateAndHaveNoOutline)
{
    LookAndFeelOverlay overlay;
    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;

    // One expected fill per look-and-feel serves all four cases, which is the point of the test:
    // neither the enabled state, the read-only flag nor colours set on the component may alter it.
    struct Case { const char* name; bool enabled, readOnly, ownColours; };
    const Case cases[] = { { "enabled", true, false, false }, { "disabled", false, false, false },
                           { "read-only", true, true, false }, { "own colours", true, false, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextEditor editor;
        editor.setSize (160, 24);
        editor.setEnabled (c.enabled);
        editor.setReadOnly (c.readOnly);

        // Strong colours that appear in none of the expectations: if a drawing method looked up
        // the editor's own background, the fill would come out red instead of the fixed value.
        if (c.ownColours)
        {
            editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
            editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::green);
            editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::blue);
        }

        // The fills are not the background entries of the colour tables. Both tables give
        // 0xFFE3E3E3 for the text-editor background, while the fields are painted 0xFFEEEEEE and
        // 0xFFFFFFFF.
        const std::pair<LookAndFeelOverlay*, juce::uint32> fills[] = { { &textEditor, 0xFFEEEEEE }, { &bubble, 0xFFFFFFFF } };

        for (const auto& [lookAndFeel, argb] : fills)
        {
            auto* lf = lookAndFeel; // a lambda may not capture a structured binding in C++17
            auto rec = record (160, 24, [&] (juce::Graphics& g) { lf->fillTextEditorBackground (g, 160, 24, editor); });
            // A single op is required before element 0 is read. It also rules out any bevel,
            // shadow or second layer over the flat fill.
            ASSERT_EQ (rec.getOps().size(), 1u);
            EXPECT_EQ (rec.getOps()[0].colour().getARGB(), argb);
            EXPECT_EQ (rec.getOps()[0].bounds, juce::Rectangle<float> (160, 24));

            auto outline = record (160, 24, [&] (juce::Graphics& g) { lf->drawTextEditorOutline (g, 160, 24, editor); });
            EXPECT_TRUE (outline.getOps().empty());
        }

        // The overlay itself shows a bevel on an enabled field and a transparent fill on a disabled one.
        auto parentOutline = record (160, 24, [&] (juce::Graphics& g) { overlay.drawTextEditorOutline (g, 160, 24, editor); });
        // Both sides are booleans: the overlay's outline must be empty exactly when the editor is
        // disabled. The read-only and own-colour editors are enabled, so they must show it too.
        EXPECT_EQ (parentOutline.getOps().empty(), ! c.enabled);
    }
}

// The label gets a bold 30 pixel font of its own to show that getLabelFont takes neither height
// nor style from it. At a scale of 1.5 the result must be regular and 22.5 high, against 21 from
// the overlay.
TEST (LfTextEditor, LabelFontIsRegularAtFifteenTimesScale)
{
    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;
    LookAndFeelOverlay overlay;
    juce::Label label ("label", "text");
    label.setFont (juce::Font (30.0f, juce::Font::bold));

    for (float s : scales)
    {
        // The three objects hold separate scale values, so all of them must be set before the
        // heights are compared; one left behind would be measured at the previous round's scale.
        textEditor.scale = bubble.scale = overlay.scale = s;

        for (auto* lf : { (LookAndFeelOverlay*) &textEditor, (LookAndFeelOverlay*) &bubble })
        {
            const auto font = lf->getLabelFont (label);
            EXPECT_EQ (font.getTypefacePtr(), regularFace());
            EXPECT_EQ (font.getHeight(), 15.0f * s);
            EXPECT_FALSE (font.isItalic());
        }

        EXPECT_EQ (overlay.getLabelFont (label).getHeight(), 14.0f * s);
    }
}

TEST (LfTextEditor, LabelTextSitsInAnOpaqueBlackFrameAndOnlyTheEditorLabelTakesItsColours)
{
    struct Case { bool enabled, ownColour; };
    const Case cases[] = { { true, false }, { false, false }, { true, true }, { false, true } };
    const int w = 200, h = 30;

    // Declared before the labels so that they are destroyed after them: a look-and-feel must
    // outlive the components that refer to it.
    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (s) + (c.enabled ? " enabled" : " disabled") + (c.ownColour ? " own colour" : ""));
            textEditor.scale = bubble.scale = s;
            juce::Label label ("label", "Code");
            // Colour lookups through the label end in the text editor's table, which gives
            // 0xFF111111. The same label is later drawn by the bubble, so its black text cannot
            // have come from that lookup.
            label.setLookAndFeel (&textEditor);
            label.setSize (w, h);
            label.setEnabled (c.enabled);
            // A translucent red is easy to tell from text and frame. It is expected unchanged at
            // 0x40 alpha for disabled labels as well, so disabling dims the text and leaves the
            // background alone.
            label.setColour (juce::Label::backgroundColourId, juce::Colour (0x40FF0000));

            if (c.ownColour)
                label.setColour (juce::Label::textColourId, juce::Colour (0xFF204060));

            const float alpha = c.enabled ? 1.0f : 0.5f;
            // The halving applies to whichever colour is in force, the table's 0xFF111111 or the
            // label's own 0xFF204060. It is done with withMultipliedAlpha so that the rounding
            // agrees with an exact comparison.
            const auto editorText = juce::Colour (c.ownColour ? 0xFF204060 : 0xFF111111).withMultipliedAlpha (alpha);

            // LfTextEditor: background, text, frame.
            auto rec = record (w, h, [&] (juce::Graphics& g) { textEditor.drawLabel (g, label); });
            // One background fill, one text op and four frame bars make six. The order matters to
            // the checks below, which read the background at index 0, the text at 1 and the frame
            // from the last four.
            ASSERT_EQ (rec.getOps().size(), 6u) << rec.allText();
            EXPECT_EQ (rec.getOps()[0].colour().getARGB(), 0x40FF0000u);
            EXPECT_EQ (rec.getOps()[1].kind, Kind::text);
            EXPECT_EQ (rec.getOps()[1].colour(), editorText);
            EXPECT_EQ (rec.getOps()[1].font.getHeight(), 15.0f * s);
            expectFrame (lastOps (rec, 4), w, h, juce::Colours::black); // not dimmed with the text

            // LfBubbleTextEditor: no background, black text whatever the label says.
            auto bubbleRec = record (w, h, [&] (juce::Graphics& g) { bubble.drawLabel (g, label); });
            // Without a background the text moves to index 0 and the total falls to five: one text
            // op and four bars.
            ASSERT_EQ (bubbleRec.getOps().size(), 5u) << bubbleRec.allText();
            EXPECT_EQ (bubbleRec.getOps()[0].kind, Kind::text);
            EXPECT_EQ (bubbleRec.getOps()[0].colour(), juce::Colours::black);
            EXPECT_EQ (bubbleRec.getOps()[0].font.getHeight(), 15.0f * s);
            expectFrame (lastOps (bubbleRec, 4), w, h, juce::Colours::black);
        }
}

TEST (LfTextEditor, LabelLinesFollowTheFifteenPixelFontAndTheLabelsOwnSqueeze)
{
    struct Case { float s; int height; size_t lines; };
    // The line count is the label height divided by the font height of 15 times the scale, cut to
    // a whole number but never below one. At scale 2 the font is 30 high, so 60 gives two lines,
    // while 29 is less than one line and still gives one. At scale 1, 45 gives three and 14 gives
    // one.
    const Case cases[] = { { 2.0f, 60, 2 }, { 2.0f, 29, 1 }, { 1.0f, 45, 3 }, { 1.0f, 14, 1 } };
    // Long enough to overflow a 120 pixel label in each case, so the number of lines is limited by
    // the height and not by the text running out.
    const juce::String longText ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron");

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " high at " + juce::String (c.s));
        LfTextEditor textEditor;
        LfBubbleTextEditor bubble;
        textEditor.scale = bubble.scale = c.s;
        juce::Label label ("label", longText);
        label.setSize (120, c.height);

        for (auto* lf : { (LookAndFeelOverlay*) &textEditor, (LookAndFeelOverlay*) &bubble })
        {
            auto rec = record (120, c.height, [&] (juce::Graphics& g) { lf->drawLabel (g, label); });
            // One line may be recorded as several text ops, so ops cannot be counted as lines.
            // Pieces of the same line share a baseline, and the set keeps each distinct y once.
            std::set<float> baselines;

            for (auto& t : rec.opsOfKind (Kind::text))
                baselines.insert (t.start.y);

            EXPECT_EQ (baselines.size(), c.lines);
        }
    }

    // A text a little too wide for one line: squeezed as far as the label allows,
    // where the overlay never squeezes.
    LfTextEditor textEditor;
    LookAndFeelOverlay overlay;
    juce::Label label;
    const juce::String text ("Highest quality rendering");
    // Fitting the text into 80 % of its natural width needs a horizontal scale of about 0.8. A
    // natural width of 160, for instance, gives 128. This also holds only if the text gets the
    // label's full width with no border taken off. The cast to int drops a fraction of a pixel,
    // hence the tolerance of 0.01 below.
    const int width = (int) (textEditor.getLabelFont (label).getStringWidthFloat (text) * 0.8f);
    label.setText (text, juce::dontSendNotification);
    label.setSize (width, 20);
    // The lower limit must lie under 0.8, or the text could not be squeezed far enough to show the
    // ratio. The height of 20 has room for just one 15 pixel line, so wrapping is no way out.
    label.setMinimumHorizontalScale (0.5f);

    auto squeezed = record (width, 20, [&] (juce::Graphics& g) { textEditor.drawLabel (g, label); }).opsOfKind (Kind::text);
    ASSERT_FALSE (squeezed.empty());
    EXPECT_NEAR (squeezed[0].font.getHorizontalScale(), 0.8f, 0.01f);

    // The same label, with the same permission to squeeze, goes through the overlay, so the
    // difference lies in the look-and-feel and not in the label's settings.
    auto kept = record (width, 20, [&] (juce::Graphics& g) { overlay.drawLabel (g, label); }).opsOfKind (Kind::text);
    ASSERT_FALSE (kept.empty());
    EXPECT_EQ (kept[0].font.getHorizontalScale(), 1.0f);
}

TEST (LfTextEditor, ALabelBeingEditedGetsOnlyItsFrameInTheOutlineColourEnabledOrNot)
{
    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;
    const int w = 150, h = 24;

    for (bool enabled : { true, false })
        for (bool ownOutline : { false, true })
        {
            SCOPED_TRACE (juce::String (enabled ? "enabled" : "disabled") + (ownOutline ? " own outline" : ""));
            juce::Label label ("label", "Code");
            label.setLookAndFeel (&textEditor);
            label.setSize (w, h);
            label.setColour (juce::Label::backgroundColourId, juce::Colour (0x40FF0000));

            if (ownOutline)
                label.setColour (juce::Label::outlineColourId, juce::Colour (0xFFCC3300));

            // The editor is opened while the label is still enabled and the label is disabled
            // afterwards, so that both states are drawn with an editor open. The assertion matters
            // because a label without an editor would take the text-drawing path instead.
            label.showEditor();
            ASSERT_TRUE (label.isBeingEdited());
            label.setEnabled (enabled);

            // Both tables leave the outline transparent: the frame is there but invisible.
            const auto outline = ownOutline ? juce::Colour (0xFFCC3300) : juce::Colour (0x00000000);

            // Whatever colour the caller left set must not leak into the frame.
            auto rec = record (w, h, [&] (juce::Graphics& g)
                               {
                                   g.setColour (juce::Colours::green);
                                   textEditor.drawLabel (g, label);
                               });
            // Background plus four bars and no text op: while the editor is open, drawLabel must
            // not draw the label's text underneath it.
            ASSERT_EQ (rec.getOps().size(), 5u);
            EXPECT_EQ (rec.getOps()[0].colour().getARGB(), 0x40FF0000u);
            // The same outline colour is expected for enabled and disabled labels, with no alpha
            // applied. Invisible bars are still recorded as ops, which is why the transparent case
            // can be checked at all.
            expectFrame (lastOps (rec, 4), w, h, outline);

            auto bubbleRec = record (w, h, [&] (juce::Graphics& g)
                                     {
                                         g.setColour (juce::Colours::green);
                                         bubble.drawLabel (g, label);
                                     });
            expectFrame (bubbleRec.getOps(), w, h, outline); // and no background

            // Passing true discards the editor's content. Closing it here ends the edit before the
            // label and the look-and-feels go out of scope.
            label.hideEditor (true);
        }
}

// These colours come from the popup entries of the table, so this test shows that the inherited
// menu drawing really uses them: 0xFF383838 behind the items where the overlay has 0xFFF4F4F4.
TEST (LfTextEditor, RightClickMenuIsDarkWithWhiteText)
{
    LfTextEditor textEditor;
    LookAndFeelOverlay overlay;

    auto background = record (200, 100, [&] (juce::Graphics& g) { textEditor.drawPopupMenuBackground (g, 200, 100); });
    ASSERT_FALSE (background.getOps().empty());
    EXPECT_EQ (background.getOps()[0].colour().getARGB(), 0xFF383838u);

    auto parentBackground = record (200, 100, [&] (juce::Graphics& g) { overlay.drawPopupMenuBackground (g, 200, 100); });
    EXPECT_EQ (parentBackground.getOps()[0].colour().getARGB(), 0xFFF4F4F4u);

    for (bool highlighted : { false, true })
    {
        auto rec = record (200, 24, [&] (juce::Graphics& g)
                           {
                               // The item is active, neither a separator nor ticked, and has no
                               // submenu, so the text is the one thing to be recorded as text. The
                               // last nullptr means that the item brings no colour of its own and
                               // the table's decides.
                               textEditor.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, highlighted, false, false,
                                                             "Copy", {}, nullptr, nullptr);
                           });
        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (texts[0].colour().getARGB(), 0xFFFFFFFFu);

        if (highlighted)
        {
            // Only the first rectangle is checked, since the highlight has to be painted before
            // anything that lies on it. The normal item is left out because it has no highlight to
            // look for.
            auto fills = rec.opsOfKind (Kind::fillRect);
            ASSERT_FALSE (fills.empty());
            EXPECT_EQ (fills[0].colour().getARGB(), 0x99222222u);
        }
    }
}

//==============================================================================
// LookAndFeelOverlayCheckbox

TEST (LookAndFeelOverlayCheckbox, TickBoxIsTheButtonFaceWithAFullStrengthCheckMark)
{
    LookAndFeelOverlayCheckbox lf;

    for (float s : scales)
        for (bool ticked : { false, true })
            for (bool down : { false, true })
                for (bool enabled : { true, false })
                {
                    SCOPED_TRACE (juce::String (s) + (ticked ? " ticked" : "") + (down ? " down" : "")
                                  + (enabled ? "" : " disabled"));
                    lf.scale = s;
                    juce::ToggleButton toggle ("Option");
                    toggle.setEnabled (enabled);
                    const float w = 15.0f * s;

                    // The isEnabled argument is not used: the component's state decides.
                    auto rec = record (300, 300, [&] (juce::Graphics& g)
                                       { lf.drawTickBox (g, toggle, 0.0f, 2.0f, w, w, ticked, ! enabled, true, down); });

                    // The face of an overlay button at (x, y + 3, w, h).
                    auto face = record (300, 300, [&] (juce::Graphics& g)
                                        { lf.drawAwesomeButtonBackground (g, 0.0f, 5.0f, w, w, true, down, enabled); });
                    const auto faceOps = face.getOps().size();
                    // A pressed face has one shape fewer than a raised one. The number is asserted
                    // first because it is also the index at which the check mark's ops begin.
                    ASSERT_EQ (faceOps, down ? 3u : 4u);
                    ASSERT_EQ (rec.getOps().size(), faceOps + (ticked ? 2u : 0u));

                    // Comparing the whole fill, not just a colour, covers gradients with their
                    // stops and end points too.
                    for (size_t i = 0; i < faceOps; ++i)
                    {
                        EXPECT_TRUE (Rec::pathsMatch (rec.getOps()[i].path, face.getOps()[i].path)) << i;
                        EXPECT_TRUE (rec.getOps()[i].fill == face.getOps()[i].fill) << i;
                    }

                    if (! ticked)
                        continue;

                    // The faint copy is drawn first and the mark over it, so the copy shows only
                    // where it sticks out at the right and bottom.
                    auto& copy = rec.getOps()[faceOps];
                    auto& mark = rec.getOps()[faceOps + 1];
                    EXPECT_EQ (mark.text, checkGlyph);
                    EXPECT_EQ (copy.text, checkGlyph);
                    EXPECT_EQ (copy.colour().getARGB(), 0x22000000u);
                    // Fully opaque black is expected for the disabled toggle too: the face under
                    // the mark dims, the mark does not.
                    EXPECT_EQ (mark.colour().getARGB(), 0xFF000000u);
                    EXPECT_EQ (mark.font.getTypefacePtr(), FontAwesomeIcons::getTypeface());
                    EXPECT_EQ (mark.font.getHeight(), 13.0f * s);

                    // Centred in the face grown by 10 s, moved by (1, -2); the copy one pixel right and down.
                    const float d = 10.0f * s;
                    // At scale 1 this is (-10, -5, 35, 35) with its centre at (7.5, 12.5), the
                    // centre of the 15 pixel face at (0, 5). Growing it leaves the centre where it
                    // is, and the fixed shift of (1, -2) then puts the mark at (8.5, 10.5).
                    const juce::Rectangle<float> area (-d, 5.0f - d, w + 2 * d, w + 2 * d);
                    EXPECT_NEAR (mark.start.x, centredStartX (mark.font, checkGlyph, area.getX() + 1.0f, area.getWidth()), 0.01f);
                    EXPECT_NEAR (mark.start.y, centredBaseline (mark.font, area.getY() - 2.0f, area.getHeight()), 0.01f);
                    EXPECT_NEAR (copy.start.x - mark.start.x, 1.0f, 1.0e-4f);
                    EXPECT_NEAR (copy.start.y - mark.start.y, 1.0f, 1.0e-4f);
                }

    // The worked example at scale 1: the mark's box is centred on (8.5, 10.5).
    lf.scale = 1.0f;
    juce::ToggleButton toggle;
    auto rec = record (300, 300, [&] (juce::Graphics& g) { lf.drawTickBox (g, toggle, 0, 2, 15, 15, true, true, true, false); });
    // The mark is the last thing drawn, so it is the last op. The reference points into rec, which
    // must stay alive while it is used.
    auto& mark = rec.getOps().back();
    EXPECT_NEAR (mark.start.x + mark.font.getStringWidthFloat (checkGlyph) * 0.5f, 8.5f, 0.01f);
    // start.y is the baseline. Taking off the ascent gives the top of the glyph's box, and half
    // the font height leads from there to its middle.
    EXPECT_NEAR (mark.start.y - mark.font.getAscent() + mark.font.getHeight() * 0.5f, 10.5f, 0.01f);
}

TEST (LookAndFeelOverlayCheckbox, ToggleButtonShowsTheHoveredFaceUnlessPressedBesideTheOverlayLabel)
{
    LookAndFeelOverlayCheckbox lf;
    LookAndFeelOverlay overlay;

    for (float s : scales)
        for (bool down : { false, true })
            for (bool enabled : { true, false })
            {
                SCOPED_TRACE (juce::String (s) + (down ? " down" : "") + (enabled ? "" : " disabled"));
                lf.scale = overlay.scale = s;
                juce::ToggleButton toggle ("Check for updates");
                toggle.setLookAndFeel (&lf);
                toggle.setSize (300, 30);
                toggle.setToggleState (true, juce::dontSendNotification);
                toggle.setEnabled (enabled);

                // The highlight argument is false, yet the expected face is the hovered one.
                // Passing true would hide whether the method really ignores it.
                auto rec = record (300, 30, [&] (juce::Graphics& g) { lf.drawToggleButton (g, toggle, false, down); });
                auto shapes = rec.opsOfKind (Kind::fillPath);
                ASSERT_EQ (shapes.size(), down ? 3u : 4u);

                const float w = 15.0f * s;
                // The box keeps its place at y = 5 for each scale, although the button is 30 high
                // throughout; it is not centred vertically. Only its side and its corner radius of
                // 3 follow the scale.
                EXPECT_TRUE (Rec::pathsMatch (shapes[0].path, Rec::roundedRect ({ 0.0f, 5.0f, w, w }, 3.0f * s)));
                const float alpha = enabled ? 1.0f : 0.4f;
                EXPECT_EQ (shapes[0].colour(), juce::Colour (0x33000000).withMultipliedAlpha (alpha));

                // Shapes are painted from the back to the front, so the face is the last path. Its
                // gradient must be confirmed before fill.gradient is dereferenced.
                auto& faceFill = shapes.back();
                ASSERT_TRUE (faceFill.isGradient());
                EXPECT_EQ (faceFill.fill.gradient->getColour (0),
                           juce::Colour (down ? 0xFFE7E7E7 : 0xFFF9F9F9).withMultipliedAlpha (alpha));
                // The gradient ends at the box side less a fixed 4 pixels, measured from zero and
                // not from the face's top at 5: 11 at scale 1 and 26 at scale 2.
                EXPECT_FLOAT_EQ (faceFill.fill.gradient->point2.y, w - 4.0f);

                // Mark, its copy and the label (white copy, text) follow in that order;
                // the label is the overlay's own.
                auto texts = rec.opsOfKind (Kind::text);
                ASSERT_EQ (texts.size(), 4u) << rec.allText();
                EXPECT_EQ (texts[1].colour().getARGB(), 0xFF000000u);
                // The overlay draws the same toggle but records no glyph for the tick, so its two
                // texts are the label's white copy and the label. They pair with indices 2 and 3
                // above, and comparing them also covers the dimmed colour of a disabled label.
                auto parentTexts = record (300, 30, [&] (juce::Graphics& g) { overlay.drawToggleButton (g, toggle, false, down); })
                                       .opsOfKind (Kind::text);
                ASSERT_EQ (parentTexts.size(), 2u);
                EXPECT_EQ (texts[2].start, parentTexts[0].start);
                EXPECT_EQ (texts[3].start, parentTexts[1].start);
                EXPECT_EQ (texts[3].colour(), parentTexts[1].colour());
            }
}

TEST (LookAndFeelOverlayCheckbox, CheckMarkInkLandsWhereTheGlyphIsPlaced)
{
    LookAndFeelOverlayCheckbox lf;
    juce::ToggleButton toggle;
    // The mark's layout area begins at negative coordinates, at (-9, -7) for scale 1. The margin
    // moves the box into the image so that ink outside the box's edges is not cut off and can be
    // measured.
    const int margin = 20;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        const float w = 15.0f * s;
        const int size = (int) (w + 2 * margin);

        auto ticked = renderOnWhite (size, size, [&] (juce::Graphics& g)
                                     {
                                         g.setOrigin ({ margin, margin });
                                         lf.drawTickBox (g, toggle, 0, 2, w, w, true, true, true, false);
                                     });

        // The same glyph alone, at the place the face centre and offsets give.
        const float d = 10.0f * s;
        // The same area as in the op-based test with the (1, -2) shift already added, so both
        // images use one coordinate system and the ink bounds can be compared directly.
        const juce::Rectangle<float> area (1.0f - d, 5.0f - d - 2.0f, w + 2 * d, w + 2 * d);
        auto reference = renderOnWhite (size, size, [&] (juce::Graphics& g)
                                        {
                                            g.setOrigin ({ margin, margin });
                                            g.setColour (juce::Colours::black);
                                            FontAwesomeIcons::drawIcon (g, FontAwesomeIcons::check, 13.0f * s, area);
                                        });

        const auto ink = darkPixelBounds (ticked), expected = darkPixelBounds (reference);
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_NEAR (ink.getX(), expected.getX(), 1);
        EXPECT_NEAR (ink.getY(), expected.getY(), 1);
        EXPECT_NEAR (ink.getRight(), expected.getRight(), 1);
        EXPECT_NEAR (ink.getBottom(), expected.getBottom(), 1);

        // The mark sits on the face, a little up and right of its centre.
        const juce::Point<float> faceCentre ((float) margin + w * 0.5f, (float) margin + 5.0f + w * 0.5f);
        // A glyph's ink is not exactly centred in its layout box, and the difference grows with
        // the font. The allowance therefore grows as well: 2.5 pixels at scale 1 and 3.5 at scale
        // 2.
        EXPECT_NEAR (ink.toFloat().getCentreX(), faceCentre.x + 1.0f, 1.5f + s);
        EXPECT_NEAR (ink.toFloat().getCentreY(), faceCentre.y - 2.0f, 1.5f + s);
        // Guards against a mark that lies in the right place but is far too small, which the
        // centre checks alone would accept. At scale 2 the ink must be more than 12 pixels high.
        EXPECT_GT (ink.getHeight(), (int) (6.0f * s));

        // Unticked: no dark ink at all.
        auto empty = renderOnWhite (size, size, [&] (juce::Graphics& g)
                                    {
                                        g.setOrigin ({ margin, margin });
                                        lf.drawTickBox (g, toggle, 0, 2, w, w, false, true, true, false);
                                    });
        EXPECT_TRUE (darkPixelBounds (empty).isEmpty());
    }
}

//==============================================================================
// LookAndFeelOverlayComboButton and LfColourComboButton

TEST (LookAndFeelOverlayComboButton, TextAtTheLeftAndATriangleAtTheRightInOneColourInEveryState)
{
    // The whole numbers agree with 8.5, 2.5 and 6.5 times the scale, cut down and not rounded. At
    // 1.25 these are 10.625, 3.125 and 8.125, giving 10, 3 and 8. The triangle's top is textY plus
    // 8 times the scale: 3 + 10 = 13.
    struct Row { float s; int textX, textY, heightLess; float top; };
    const Row rows[] = {
        { 1.0f, 8, 2, 6, 10.0f }, { 1.25f, 10, 3, 8, 13.0f }, { 1.5f, 12, 3, 9, 15.0f }, { 2.0f, 17, 5, 13, 21.0f },
    };
    struct State { const char* name; bool highlighted, down, toggled; };
    const State states[] = { { "normal", false, false, false }, { "hovered", true, false, false },
                             { "pressed", true, true, false }, { "toggled", false, false, true } };

    LookAndFeelOverlayComboButton lf;
    const int w = 160;

    for (auto& row : rows)
        for (int h : { 30, 48 })
            for (bool ownColour : { false, true })
            {
                SCOPED_TRACE (juce::String (h) + " high at " + juce::String (row.s) + (ownColour ? " own colour" : ""));
                lf.scale = row.s;
                const auto colour = ownColour ? juce::Colour (0xFF2255AA) : juce::Colour (0xFF101010);
                juce::TextButton button ("Linked");
                button.setLookAndFeel (&lf);
                button.setSize (w, h);

                // The colour is set under the ComboBox id although the component is a TextButton.
                // The button's own text colour ids play no part, and the triangle has to follow
                // the same colour as the text.
                if (ownColour)
                    button.setColour (juce::ComboBox::textColourId, colour);

                // Holds the text description from the first state. The later states must equal it,
                // so a shift or recolouring on hover, press or toggle is caught even where it
                // would slip through a tolerance above.
                std::vector<juce::String> reference;

                for (auto& state : states)
                {
                    SCOPED_TRACE (state.name);
                    button.setToggleState (state.toggled, juce::dontSendNotification);
                    auto rec = record (w, h, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, state.highlighted, state.down); });
                    ASSERT_EQ (rec.getOps().size(), 2u) << rec.allText();

                    auto& text = rec.getOps()[0];
                    EXPECT_EQ (text.kind, Kind::text);
                    EXPECT_EQ (text.text, "Linked");
                    EXPECT_EQ (text.colour(), colour);
                    EXPECT_EQ (text.font.getTypefacePtr(), regularFace());
                    EXPECT_EQ (text.font.getHeight(), 14.0f * row.s);
                    EXPECT_FLOAT_EQ (text.start.x, (float) row.textX);
                    EXPECT_NEAR (text.start.y, centredBaseline (text.font, (float) row.textY, (float) (h - row.heightLess)), 0.01f);

                    auto& arrow = rec.getOps()[1];
                    const float s = row.s;
                    juce::Path expected;
                    // The triangle points down and is placed from the right edge and the top, so
                    // the button's height does not move it. At 160 wide and scale 1 its corners
                    // are (148, 10), (154, 10) and (151, 15).
                    expected.addTriangle ((float) w - 12.0f * s, row.top, (float) w - 6.0f * s, row.top,
                                          (float) w - 9.0f * s, row.top + 5.0f * s);
                    EXPECT_EQ (arrow.kind, Kind::fillPath);
                    EXPECT_TRUE (Rec::pathsMatch (arrow.path, expected)) << arrow.bounds.toString();
                    EXPECT_EQ (arrow.colour(), colour);

                    if (reference.empty())
                        reference = describeTexts (rec);
                    else
                        EXPECT_EQ (describeTexts (rec), reference);
                }
            }
}

TEST (LookAndFeelOverlayComboButton, ALongTextStaysOnOneLineAtFullWidth)
{
    LookAndFeelOverlayComboButton lf;

    for (float s : scales)
    {
        lf.scale = s;
        juce::TextButton button ("A preset name far too long for this little button");
        button.setLookAndFeel (&lf);
        button.setSize (120, 30);
        auto texts = record (120, 30, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); })
                         .opsOfKind (Kind::text);
        ASSERT_FALSE (texts.empty());
        // The text may arrive in several pieces, so one line means one distinct baseline, not one
        // op. With the horizontal scale fixed at 1, the text is neither wrapped nor squeezed to
        // fit 120 pixels.
        std::set<float> baselines;

        for (auto& t : texts)
        {
            baselines.insert (t.start.y);
            EXPECT_EQ (t.font.getHorizontalScale(), 1.0f);
        }

        EXPECT_EQ (baselines.size(), 1u) << s;
    }
}

TEST (LookAndFeelOverlayComboButton, TrianglePixelsSitBelowTheTopAndInFromTheRightEdge)
{
    LookAndFeelOverlayComboButton lf;
    const int w = 120;

    for (float s : scales)
        for (int h : { 40, 60 })
        {
            SCOPED_TRACE (juce::String (h) + " high at " + juce::String (s));
            lf.scale = s;
            // The braces matter: with empty parentheses this would declare a function instead of a
            // button.
            juce::TextButton button (juce::String {}); // the triangle alone on the face
            button.setLookAndFeel (&lf);
            button.setSize (w, h);

            auto image = renderOnWhite (w, h, [&] (juce::Graphics& g)
                                        {
                                            lf.drawButtonBackground (g, button, {}, false, false);
                                            lf.drawButtonText (g, button, false, false);
                                        });

            // The first part is cut to a whole number before the scaled 8 is added, and the sum is
            // cut again. At 1.25 this is 3 + 10 = 13, and at 1.5 it is 3 + 12 = 15.
            const float top = (float) (int) ((float) trunc (2.5f, s) + 8.0f * s);
            const auto ink = darkPixelBounds (image, 0.5f).toFloat();
            ASSERT_FALSE (ink.isEmpty());
            EXPECT_NEAR (ink.getX(), (float) w - 12.0f * s, 1.0f);
            EXPECT_NEAR (ink.getRight(), (float) w - 6.0f * s, 1.0f);
            EXPECT_NEAR (ink.getY(), top, 1.0f);
            // The tolerance is wider than at the other edges because the tip narrows to a point
            // and its last row covers too little of a pixel to come out dark.
            EXPECT_NEAR (ink.getBottom(), top + 5.0f * s, 1.5f);

            // Dark in the middle of its upper half, light above and below it.
            const int cx = (int) ((float) w - 9.0f * s) - 1;
            EXPECT_LT (image.getPixelAt (cx, (int) top + trunc (1.5f, s)).getBrightness(), 0.3f);
            EXPECT_GT (image.getPixelAt (cx, (int) top - 2).getBrightness(), 0.7f);
            EXPECT_GT (image.getPixelAt (cx, (int) (top + 5.0f * s) + 2).getBrightness(), 0.7f);
        }
}

TEST (LfColourComboButton, SwatchInTheOnColourReplacesTheTextWhateverTheToggleState)
{
    LfColourComboButton lf;

    for (float s : scales)
        for (bool toggled : { false, true })
            for (bool ownColour : { false, true })
            {
                SCOPED_TRACE (juce::String (s) + (toggled ? " on" : " off") + (ownColour ? " own colour" : ""));
                lf.scale = s;
                juce::TextButton button ("Red");
                button.setLookAndFeel (&lf);
                button.setSize (80, 30);
                button.setToggleState (toggled, juce::dontSendNotification);
                const auto colour = ownColour ? juce::Colour (0xFFCC2200) : juce::Colour (0xFF111111);

                if (ownColour)
                    button.setColour (juce::TextButton::textColourOnId, colour);

                button.setColour (juce::TextButton::textColourOffId, juce::Colours::green); // never used

                // The highlight is always on and the pressed flag follows the toggle state, so
                // neither may change the swatch. The single op below also shows that the caption
                // is not drawn.
                auto rec = record (80, 30, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, true, toggled); });
                ASSERT_EQ (rec.getOps().size(), 1u) << rec.allText();
                auto& swatch = rec.getOps()[0];
                // The inset is taken off each side: at scale 1 an 80 x 30 button has a 68 x 18
                // swatch at (6, 6) with a corner radius of 4.
                EXPECT_TRUE (Rec::pathsMatch (swatch.path, Rec::roundedRect (juce::Rectangle<float> (80, 30).reduced (6.0f * s), 4.0f * s)));
                EXPECT_EQ (swatch.colour(), colour);
            }
}

TEST (LfColourComboButton, AButtonTooSmallForTheInsetKeepsOnlyItsFace)
{
    LfColourComboButton lf;

    for (float s : scales)
    {
        lf.scale = s;
        // An inset of 6 times the scale on both sides uses up 12 times the scale. At 1.25 that is
        // 15, so a button 15 pixels wide or high leaves the swatch no extent.
        const int small = trunc (12.0f, s);

        // One pair is too narrow and the other too low, so either dimension on its own has to be
        // enough to suppress the swatch.
        for (auto [w, h] : { std::pair { small, 40 }, std::pair { 60, small } })
        {
            juce::TextButton button ("Red");
            button.setSize (w, h);
            auto text = record (w, h, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); });
            EXPECT_TRUE (text.getOps().empty()) << w << "x" << h << " at " << s;

            auto face = record (w, h, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, {}, false, false); });
            EXPECT_EQ (face.getOps().size(), 4u);
        }
    }
}
