// Overlay-button, big-label, dark overlay-button and symbol look-and-feels:
// what each draws differently from the look-and-feel it derives from.

#include "FontAwesomeIcons.h"
#include "FontManager.h"
#include "LookAndFeelBigLabel.h"
#include "LookAndFeelOverlay.h"
#include "LookAndFeelOverlayButton.h"
#include "LookAndFeelOverlayButtonDark.h"
#include "LookAndFeelOverlaySymbol.h"

#include "VariantTestSupport.h"

#include <set>

using namespace variants;

namespace
{
// The tests compare this pointer with the typeface of a drawn font, so they check for the very
// same typeface object and not just for an equal name.
juce::Typeface::Ptr boldFace() { return FontManager::getInstance()->getBoldTypeFace (false); }

juce::String glyph (int code) { return juce::String::charToString ((juce::juce_wchar) code); }

// The four flags reach the code under test by two routes: toggled and enabled are set on the
// button by applyState, while highlighted and down are passed as arguments to the draw calls.
struct ButtonState
{
    const char* name;
    bool highlighted, down, toggled, enabled;
};

// Pressed also sets highlighted, as a button held down has the mouse over it. The order matters a
// little: the first row supplies the reference that later states are compared with.
const ButtonState buttonStates[] = {
    { "normal", false, false, false, true }, { "hovered", true, false, false, true },
    { "pressed", true, true, false, true },   { "toggled", false, false, true, true },
    { "disabled", false, false, false, false },
};

// Leaves the mouse flags alone, so a caller must still pass highlighted and down to the draw call.
// It serves both TextButton and ToggleButton.
template <typename ButtonType>
void applyState (ButtonType& button, const ButtonState& state)
{
    button.setToggleState (state.toggled, juce::dontSendNotification);
    button.setEnabled (state.enabled);
}
} // namespace

//==============================================================================
// Colour tables

TEST (LookAndFeelOverlayButton, AppliesItsTableOverTheDarkSchemeAndTheDarkSiblingChangesOnlyTheCaptionColours)
{
    LookAndFeelOverlayButton lf;
    LookAndFeelOverlayButtonDark dark;
    LookAndFeelBigLabel big;
    juce::LookAndFeel_V4 v4;
    EXPECT_EQ (lf.scale, 1.0f);
    EXPECT_EQ (dark.scale, 1.0f);
    EXPECT_EQ (big.scale, 1.0f);

    const juce::uint32 onId = juce::TextButton::textColourOnId, offId = juce::TextButton::textColourOffId;
    // Collects the ids seen so far. A second insert of the same id reports false, which catches a
    // table row that would silently override an earlier one.
    std::set<juce::uint32> ids;

    for (auto& row : LookAndFeelOverlayButton::standardColours)
    {
        EXPECT_TRUE (ids.insert (row[0]).second) << std::hex << "id twice: 0x" << row[0];
        EXPECT_EQ (lf.findColour ((int) row[0]).getARGB(), row[1]) << std::hex << "id 0x" << row[0];

        // The two caption colours are where the dark look-and-feel departs from the table, so they
        // are skipped here and checked against literal values further down.
        if (row[0] != onId && row[0] != offId)
        {
            EXPECT_EQ (dark.findColour ((int) row[0]).getARGB(), row[1]) << std::hex << "id 0x" << row[0];
        }

        // The big label sets no colours at all.
        if (v4.isColourSpecified ((int) row[0]))
            EXPECT_EQ (big.findColour ((int) row[0]), v4.findColour ((int) row[0])) << std::hex << row[0];
        else
            EXPECT_FALSE (big.isColourSpecified ((int) row[0])) << std::hex << row[0];
    }

    // With duplicates ruled out in the loop, this also fixes the number of rows: adding or
    // removing one must change this count.
    EXPECT_EQ (ids.size(), 98u);

    // Values that set the table apart from the overlay look-and-feel's.
    const std::pair<int, juce::uint32> expected[] = {
        { juce::TextButton::buttonColourId, 0xFFFFFFFF },        { juce::TextButton::textColourOnId, 0xFFFFFFFF },
        { juce::TextButton::textColourOffId, 0xFFFFFFFF },       { juce::TextEditor::focusedOutlineColourId, 0xFFFFFFFF },
        { juce::TextEditor::shadowColourId, 0x38000000 },        { juce::PopupMenu::backgroundColourId, 0xFF383838 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x99222222 }, { juce::ComboBox::textColourId, 0xFFFFFFFF },
        { juce::Slider::thumbColourId, 0xFFFFFFFF },              { juce::AlertWindow::outlineColourId, 0xFF666666 },
        { 0x1004502, 0xFF000000 },                                 { 0x1005007, 0xFF000000 },
    };

    // The loop above takes its expected values from the table itself, so it cannot notice a wrong
    // entry. These literals can.
    for (auto& [id, argb] : expected)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << "id 0x" << id;

    // On is opaque black, while off is black with alpha 0xAA, so the off caption lets some of what
    // lies beneath show through.
    EXPECT_EQ (dark.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF000000u);
    EXPECT_EQ (dark.findColour (juce::TextButton::textColourOffId).getARGB(), 0xAA000000u);

    // An id outside the table keeps the dark scheme.
    EXPECT_EQ (lf.findColour (juce::ToggleButton::tickColourId), v4.findColour (juce::ToggleButton::tickColourId));
}

//==============================================================================
// LookAndFeelOverlayButton

TEST (LookAndFeelOverlayButton, TextButtonIsBoldTextOverAWhiteCopyWithTheSameLookInEveryState)
{
    struct Case { int height; int inset; };
    // The insets agree with the smaller of 4 and 0.3 times the height, rounded: 10 high gives 3,
    // while 20 high would give 6 and is held at 4.
    const Case cases[] = { { 20, 4 }, { 10, 3 }, { 30, 4 }, { 60, 4 } }; // the cap of 4 does not scale

    LookAndFeelOverlayButton lf;
    const int width = 160;

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.height) + " high at " + juce::String (s));
            lf.scale = s;
            juce::TextButton button ("Save");
            button.setSize (width, c.height);
            // The button's colours are never read.
            button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
            button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);

            // Starts empty for each scale and height, so the first state fills it and the
            // remaining states must describe the same texts.
            std::vector<juce::String> reference;

            for (auto& state : buttonStates)
            {
                SCOPED_TRACE (state.name);
                applyState (button, state);

                // The background call must leave no trace, even though it is handed a blue fill
                // colour and the state's mouse flags.
                auto background = record (width, c.height, [&] (juce::Graphics& g)
                                          { lf.drawButtonBackground (g, button, juce::Colours::blue, state.highlighted, state.down); });
                EXPECT_TRUE (background.getOps().empty());

                auto rec = record (width, c.height, [&] (juce::Graphics& g)
                                   { lf.drawButtonText (g, button, state.highlighted, state.down); });
                // Two operations in total and two texts among them means that nothing but text was
                // drawn. The white copy comes first so that the caption lies on top of it.
                EXPECT_EQ (rec.getOps().size(), 2u);
                auto texts = rec.opsOfKind (Kind::text);
                ASSERT_EQ (texts.size(), 2u) << rec.allText();
                auto& copy = texts[0];
                auto& caption = texts[1];

                EXPECT_EQ (copy.colour(), juce::Colours::white);
                EXPECT_EQ (caption.colour().getARGB(), 0xFF111111u);
                EXPECT_EQ (caption.font.getTypefacePtr(), boldFace());
                // The font follows the scale alone: it is 14 at scale 1 for a button 10 high as
                // well as for one 60 high.
                EXPECT_EQ (caption.font.getHeight(), 14.0f * s);
                EXPECT_EQ (caption.font, lf.getTextButtonFont (button));
                // The copy sits one pixel below the caption at each scale tested, so this offset
                // is not multiplied by the scale.
                EXPECT_NEAR (copy.start.y - caption.start.y, 1.0f, 1.0e-4f);
                EXPECT_NEAR (caption.start.y,
                             centredBaseline (caption.font, (float) c.inset, (float) (c.height - 2 * c.inset)), 0.01f);
                // The text box leaves one pixel free on each side, so it starts at x 1 and is 158
                // wide on this 160-pixel button.
                EXPECT_NEAR (caption.start.x, centredStartX (caption.font, "Save", 1.0f, (float) (width - 2)), 0.01f);

                if (reference.empty())
                    reference = describeTexts (rec);
                else
                    EXPECT_EQ (describeTexts (rec), reference);
            }
        }
}

TEST (LookAndFeelOverlayButton, ToggleButtonIsGreyTextUntilHoveredOrOnAndHasNoTickBox)
{
    struct Case { bool on, highlighted; juce::uint32 colour; };
    // Being on or being hovered is enough for black, and both together change nothing more. Down
    // and disabled have no column because the loops below vary them and expect the same colour.
    const Case cases[] = {
        { false, false, 0xFF999999 }, { false, true, 0xFF000000 }, { true, false, 0xFF000000 }, { true, true, 0xFF000000 },
    };

    LookAndFeelOverlayButton lf;

    for (float s : scales)
        for (auto& c : cases)
            for (bool down : { false, true })
                for (bool enabled : { true, false })
                {
                    SCOPED_TRACE (juce::String (s) + (c.on ? " on" : " off") + (c.highlighted ? " hovered" : "")
                                  + (down ? " down" : "") + (enabled ? "" : " disabled"));
                    lf.scale = s;
                    juce::ToggleButton button ("General");
                    button.setSize (200, 30);
                    button.setToggleState (c.on, juce::dontSendNotification);
                    button.setEnabled (enabled);
                    button.setColour (juce::ToggleButton::textColourId, juce::Colours::red); // not read

                    auto rec = record (200, 30, [&] (juce::Graphics& g) { lf.drawToggleButton (g, button, c.highlighted, down); });
                    EXPECT_EQ (rec.getOps().size(), 2u); // no tick box, no background

                    auto texts = rec.opsOfKind (Kind::text);
                    ASSERT_EQ (texts.size(), 2u);
                    EXPECT_EQ (texts[0].colour(), juce::Colours::white);
                    EXPECT_EQ (texts[1].colour().getARGB(), c.colour);
                    EXPECT_EQ (texts[1].font.getTypefacePtr(), boldFace());
                    EXPECT_EQ (texts[1].font.getHeight(), 16.0f * s);
                    // Text begins at the very left edge, so no room is kept for a tick box.
                    EXPECT_FLOAT_EQ (texts[1].start.x, 0.0f);
                    // The box is the button's full height with no inset, unlike the text button's
                    // caption.
                    EXPECT_NEAR (texts[1].start.y, centredBaseline (texts[1].font, 0.0f, 30.0f), 0.01f);
                    EXPECT_NEAR (texts[0].start.y - texts[1].start.y, 1.0f, 1.0e-4f);
                }
}

TEST (LookAndFeelOverlayButton, LabelsStartAtTheLeftAndTopBordersAndOnlyTheOverlayButtonDimsADisabledOne)
{
    struct Case { int top, left; bool enabled; };
    // The border pairs are tried both enabled and disabled, because the two look-and-feels below
    // differ in how they treat a disabled label.
    const Case cases[] = { { 1, 5, true }, { 1, 5, false }, { 0, 0, true }, { 0, 0, false } };
    const int w = 220, h = 30;

    LookAndFeelOverlayButton buttonLf;
    LookAndFeelBigLabel bigLf;

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (s) + " border " + juce::String (c.left) + "," + juce::String (c.top)
                          + (c.enabled ? "" : " disabled"));
            buttonLf.scale = bigLf.scale = s;
            juce::Label label ("label", "Scale");
            label.setSize (w, h);
            // BorderSize takes top, left, bottom, right, so 3 is the bottom and 7 the right
            // border. Their odd values would shift the text if the drawing code used them.
            label.setBorderSize ({ c.top, c.left, 3, 7 }); // right and bottom play no part
            label.setJustificationType (juce::Justification::centredLeft);
            label.setEnabled (c.enabled);
            label.setColour (juce::Label::backgroundColourId, juce::Colour (0x40FF0000));
            label.setColour (juce::Label::textColourId, juce::Colour (0xFF204060));

            // The overlay button keeps the label's own text colour and halves its alpha when
            // disabled. The big label ignores both the colour and the enablement and uses a larger
            // font, 24 instead of 16 at scale 1.
            struct Expected { juce::LookAndFeel* lf; float fontHeight; juce::Colour colour; };
            const Expected expected[] = {
                { &buttonLf, 16.0f * s, juce::Colour (0xFF204060).withMultipliedAlpha (c.enabled ? 1.0f : 0.5f) },
                { &bigLf, 24.0f * s, juce::Colour (0xFF111111) },
            };

            for (auto& e : expected)
            {
                auto rec = record (w, h, [&] (juce::Graphics& g) { e.lf->drawLabel (g, label); });
                // The three operations are the background, the white copy and the text, in that
                // order. The assertion also guards the indexing that follows.
                ASSERT_EQ (rec.getOps().size(), 3u) << rec.allText();
                EXPECT_EQ (rec.getOps()[0].kind, Kind::fillRect);
                // The expected fill is the same for enabled and disabled labels, so the background
                // is not dimmed either.
                EXPECT_EQ (rec.getOps()[0].colour().getARGB(), 0x40FF0000u);

                auto texts = rec.opsOfKind (Kind::text);
                ASSERT_EQ (texts.size(), 2u);
                EXPECT_EQ (texts[0].colour(), juce::Colours::white); // never dimmed
                EXPECT_EQ (texts[1].colour(), e.colour);
                EXPECT_EQ (texts[1].font.getTypefacePtr(), boldFace());
                EXPECT_EQ (texts[1].font.getHeight(), e.fontHeight);
                EXPECT_FLOAT_EQ (texts[1].start.x, (float) c.left);
                // The box is (left, top, w, h): the label's full height below its top border.
                EXPECT_NEAR (texts[1].start.y, centredBaseline (texts[1].font, (float) c.top, (float) h), 0.01f);
                EXPECT_NEAR (texts[0].start.y - texts[1].start.y, 1.0f, 1.0e-4f);
                EXPECT_FLOAT_EQ (texts[0].start.x, texts[1].start.x);
            }
        }
}

TEST (LookAndFeelOverlayButton, ALabelBeingEditedGetsOnlyItsBackground)
{
    LookAndFeelOverlayButton buttonLf;
    LookAndFeelBigLabel bigLf;
    juce::Label label ("label", "Product");
    label.setSize (200, 30);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x40FF0000));
    // A strong outline colour is set on purpose: if the outline were drawn, it would show up as a
    // second operation below.
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);
    label.showEditor();
    // Without an open editor the label would draw its text, and the count of one below would test
    // the wrong branch.
    ASSERT_TRUE (label.isBeingEdited());

    // The casts give both list elements one type, which the braced list needs before its element
    // type can be deduced.
    for (juce::LookAndFeel* lf : { (juce::LookAndFeel*) &buttonLf, (juce::LookAndFeel*) &bigLf })
    {
        auto rec = record (200, 30, [&] (juce::Graphics& g) { lf->drawLabel (g, label); });
        ASSERT_EQ (rec.getOps().size(), 1u);
        EXPECT_EQ (rec.getOps()[0].colour().getARGB(), 0x40FF0000u);
    }

    // Passing true discards the editor's content, so the label keeps its text.
    label.hideEditor (true);
}

//==============================================================================
// LookAndFeelOverlayButtonDark

TEST (LookAndFeelOverlayButtonDark, CaptionIsDrawnOnceInAnInsetWhoseCapFollowsTheScale)
{
    struct Case { float s; int height; int inset; int siblingInset; };
    // The dark inset is capped at 4, 5, 6 and 9 for scales 1, 1.25, 1.5 and 2, so the cap at 2 is
    // more than twice the one at 1. The rows 10 and 20 high stay below their cap and get 3 and 6
    // from the height. The sibling's cap stays at 4 throughout.
    const Case cases[] = {
        { 1.0f, 30, 4, 4 },  { 2.0f, 60, 9, 4 },  { 1.0f, 10, 3, 3 },  { 1.25f, 40, 5, 4 },
        { 1.5f, 40, 6, 4 },  { 2.0f, 20, 6, 4 },  { 1.25f, 10, 3, 3 },
    };

    LookAndFeelOverlayButtonDark dark;
    LookAndFeelOverlayButton sibling;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " high at " + juce::String (c.s));
        dark.scale = sibling.scale = c.s;

        // One line: centred in the box (1, inset, w - 2, h - 2 inset).
        const int width = 150;
        juce::TextButton button ("Apply");
        button.setSize (width, c.height);

        // Both calls write into one recorder, so a single operation at the end shows that the
        // background drew nothing and the caption was drawn just once.
        auto rec = record (width, c.height, [&] (juce::Graphics& g)
                           {
                               dark.drawButtonBackground (g, button, juce::Colours::blue, true, true);
                               dark.drawButtonText (g, button, true, true);
                           });
        ASSERT_EQ (rec.getOps().size(), 1u) << rec.allText(); // no background, no white copy
        auto& caption = rec.getOps()[0];
        EXPECT_EQ (caption.text, "Apply");
        EXPECT_EQ (caption.font.getTypefacePtr(), boldFace());
        EXPECT_EQ (caption.font.getHeight(), 14.0f * c.s); // the button's height plays no part
        EXPECT_EQ (caption.font, dark.getTextButtonFont (button));
        EXPECT_NEAR (caption.start.y, centredBaseline (caption.font, (float) c.inset, (float) (c.height - 2 * c.inset)), 0.01f);
        EXPECT_NEAR (caption.start.x, centredStartX (caption.font, "Apply", 1.0f, (float) (width - 2)), 0.01f);

        // A caption that needs two lines shows the inset: the lines share the
        // box's height, so the text shrinks to half of it (not below 8 px), and
        // the sibling's box, capped at 4 at every scale, is taller.
        juce::TextButton longButton ("Remove all user presets");
        longButton.setSize (80, c.height);

        // Takes the last text because the sibling draws its white copy first and its caption
        // afterwards. If no text was drawn it returns 0, which fails the comparison instead of
        // reading past the end.
        auto lineHeight = [&] (juce::LookAndFeel& lf)
        {
            auto texts = record (80, c.height, [&] (juce::Graphics& g) { lf.drawButtonText (g, longButton, false, false); })
                             .opsOfKind (Kind::text);
            return texts.empty() ? 0.0f : texts.back().font.getHeight();
        };

        // At scale 2 and 60 high, inset 9 gives (60 - 18) / 2 = 21 and the sibling's inset 4 gives
        // 26, both below the full 28. At scale 1 and 10 high, (10 - 6) / 2 = 2 is raised to 8.
        auto expectedHeight = [&] (int inset)
        {
            return juce::jmax (8.0f, juce::jmin (14.0f * c.s, (float) (c.height - 2 * inset) / 2.0f));
        };

        EXPECT_FLOAT_EQ (lineHeight (dark), expectedHeight (c.inset));
        EXPECT_FLOAT_EQ (lineHeight (sibling), expectedHeight (c.siblingInset));
    }
}

TEST (LookAndFeelOverlayButtonDark, CaptionColourFollowsToggleStateAndDimsWhenDisabled)
{
    struct Case { bool on, enabled; bool ownColours; juce::Colour expected; };
    // The off colour is already half transparent, so its disabled row shows that dimming
    // multiplies the existing alpha instead of replacing it.
    const juce::Colour ownOn (0xFF336699), ownOff (0x80996633);
    // Disabled captions keep 0.7 of their alpha, so the table's 0xAA (170) becomes 119, or 0x77.
    // The hover flag has no column because it must not change the result.
    const Case cases[] = {
        { true, true, false, juce::Colour (0xFF000000) },
        { false, true, false, juce::Colour (0xAA000000) },
        { true, false, false, juce::Colour (0xFF000000).withMultipliedAlpha (0.7f) },
        { false, false, false, juce::Colour (0xAA000000).withMultipliedAlpha (0.7f) },
        { true, true, true, ownOn },
        { false, false, true, ownOff.withMultipliedAlpha (0.7f) },
    };

    LookAndFeelOverlayButtonDark dark;

    for (float s : scales)
        for (auto& c : cases)
            for (bool highlighted : { false, true })
            {
                SCOPED_TRACE (juce::String (s) + (c.on ? " on" : " off") + (c.enabled ? "" : " disabled")
                              + (c.ownColours ? " own colours" : "") + (highlighted ? " hovered" : ""));
                dark.scale = s;
                juce::TextButton button ("Apply");
                // Colours not set on the button itself are looked up in this look-and-feel, which
                // is how the rows without own colours get the dark table's values. It is declared
                // outside the loops and so outlives each button.
                button.setLookAndFeel (&dark);
                button.setSize (120, 30);
                button.setToggleState (c.on, juce::dontSendNotification);
                button.setEnabled (c.enabled);

                // Colours set on the component win over those of its look-and-feel.
                if (c.ownColours)
                {
                    button.setColour (juce::TextButton::textColourOnId, ownOn);
                    button.setColour (juce::TextButton::textColourOffId, ownOff);
                }

                auto rec = record (120, 30, [&] (juce::Graphics& g)
                                   {
                                       dark.drawButtonBackground (g, button, juce::Colours::blue, highlighted, highlighted);
                                       dark.drawButtonText (g, button, highlighted, highlighted);
                                   });
                ASSERT_EQ (rec.getOps().size(), 1u);
                EXPECT_EQ (rec.getOps()[0].colour(), c.expected);
            }
}

//==============================================================================
// LookAndFeelOverlaySymbol

TEST (LookAndFeelOverlaySymbol, TextButtonDrawsItsGlyphWhereTheOverlayDrawsItsCaption)
{
    struct Case { int height; };
    // The heights cover both sides of the inset's cap: 10 gives 3, while 22, 28 and 56 are all
    // held at 4.
    const Case cases[] = { { 28 }, { 56 }, { 10 }, { 22 } };
    const int width = 40;

    LookAndFeelOverlaySymbol symbol;
    LookAndFeelOverlay overlay;
    const auto cross = glyph (0xF00D);

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.height) + " high at " + juce::String (s));
            symbol.scale = overlay.scale = s;
            juce::TextButton button (cross);
            // The overlay draws this same button further down, so a colour looked up through the
            // button resolves against the symbol look-and-feel in both recordings.
            button.setLookAndFeel (&symbol);
            button.setSize (width, c.height);

            const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) c.height));
            // The downward shift is 1.5 times the scale with the fraction dropped: 1 at scale 1
            // and 3 at scale 2.
            const int dy = trunc (1.5f, s);
            const float boxHeight = (float) (c.height - 2 * yIndent);

            auto rec = record (width, c.height, [&] (juce::Graphics& g) { symbol.drawButtonText (g, button, false, false); });
            auto texts = rec.opsOfKind (Kind::text);
            ASSERT_EQ (texts.size(), 2u);
            auto& copy = texts[0];
            auto& mark = texts[1];
            EXPECT_EQ (mark.text, cross);
            EXPECT_EQ (copy.colour(), juce::Colours::white);
            EXPECT_EQ (mark.colour().getARGB(), 0xFF111111u);
            EXPECT_EQ (mark.font.getTypefacePtr(), FontAwesomeIcons::getTypeface());
            EXPECT_EQ (mark.font.getHeight(), 14.0f * s);
            EXPECT_NEAR (copy.start.y, centredBaseline (copy.font, (float) (yIndent + dy), boxHeight), 0.01f);
            // The glyph's box lies one pixel above the copy's at each scale, so the white edge
            // shows below it. At scale 1 and 28 high the tops are 4 and 5.
            EXPECT_NEAR (mark.start.y, centredBaseline (mark.font, (float) (yIndent + dy - 1), boxHeight), 0.01f);
            EXPECT_NEAR (mark.start.x, centredStartX (mark.font, cross, 1.0f, (float) (width - 2)), 0.01f);

            // The overlay's caption: same colours and boxes, its regular text font.
            auto parent = record (width, c.height, [&] (juce::Graphics& g) { overlay.drawButtonText (g, button, false, false); });
            auto parentTexts = parent.opsOfKind (Kind::text);
            ASSERT_EQ (parentTexts.size(), 2u);
            EXPECT_EQ (parentTexts[0].colour(), copy.colour());
            EXPECT_EQ (parentTexts[1].colour(), mark.colour());
            // The typeface is the one thing that must differ; otherwise the glyph would be looked
            // up in the text font.
            EXPECT_NE (parentTexts[1].font.getTypefacePtr(), mark.font.getTypefacePtr());
            EXPECT_NEAR (parentTexts[1].start.y,
                         centredBaseline (parentTexts[1].font, (float) (yIndent + dy - 1), boxHeight), 0.01f);
        }

    // The worked examples: 28 high at scale 1 and 56 high at scale 2.
    for (auto [s, height, copyTop, markTop] : { std::tuple { 1.0f, 28, 5, 4 }, std::tuple { 2.0f, 56, 7, 6 } })
    {
        symbol.scale = s;
        juce::TextButton button (cross);
        button.setSize (width, height);
        auto texts = record (width, height, [&] (juce::Graphics& g) { symbol.drawButtonText (g, button, false, false); })
                         .opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 2u);
        // These tops are written out by hand to check the formula above: 4 + 1 = 5 at scale 1 and
        // 4 + 3 = 7 at scale 2. Both heights reach the inset of 4, so the box is the height less
        // 8.
        EXPECT_NEAR (texts[0].start.y, centredBaseline (texts[0].font, (float) copyTop, (float) (height - 8)), 0.01f);
        EXPECT_NEAR (texts[1].start.y, centredBaseline (texts[1].font, (float) markTop, (float) (height - 8)), 0.01f);
    }
}

TEST (LookAndFeelOverlaySymbol, GlyphColourFollowsToggleStateAndEnablementButNotTheMouse)
{
    const juce::Colour off (0xFF224466), on (0xFF884422);
    LookAndFeelOverlaySymbol symbol;

    for (float s : scales)
        for (auto& state : buttonStates)
        {
            SCOPED_TRACE (juce::String (s) + " " + state.name);
            symbol.scale = s;
            // Toggling picks the colour and disabling halves its alpha. The mouse flags do not
            // enter, so hovered and pressed must match normal.
            const auto expected = (state.toggled ? on : off).withMultipliedAlpha (state.enabled ? 1.0f : 0.5f);

            juce::TextButton button (glyph (0xF1F8));
            button.setSize (40, 28);
            button.setColour (juce::TextButton::textColourOffId, off);
            button.setColour (juce::TextButton::textColourOnId, on);
            applyState (button, state);

            auto texts = record (40, 28, [&] (juce::Graphics& g) { symbol.drawButtonText (g, button, state.highlighted, state.down); })
                             .opsOfKind (Kind::text);
            ASSERT_EQ (texts.size(), 2u);
            EXPECT_EQ (texts[0].colour(), juce::Colours::white); // the copy is never dimmed
            EXPECT_EQ (texts[1].colour(), expected);

            juce::ToggleButton toggle (glyph (0xF00D));
            toggle.setSize (20, 20);
            // The toggle button's glyph is coloured through TextButton's ids, so setting
            // ToggleButton's text colour instead would not prepare this check.
            toggle.setColour (juce::TextButton::textColourOffId, off);
            toggle.setColour (juce::TextButton::textColourOnId, on);
            applyState (toggle, state);

            auto toggleTexts = record (20, 20, [&] (juce::Graphics& g) { symbol.drawToggleButton (g, toggle, state.highlighted, state.down); })
                                   .opsOfKind (Kind::text);
            // Unlike the text button above, the toggle draws no white copy, so its glyph is the
            // first and only text.
            ASSERT_EQ (toggleTexts.size(), 1u);
            EXPECT_EQ (toggleTexts[0].colour(), expected);
        }

    // With the overlay's table both caption colours are 0xFF111111.
    juce::ToggleButton plain (glyph (0xF00D));
    // No colours are set on this button, so they come from the look-and-feel's own table.
    plain.setLookAndFeel (&symbol);
    plain.setSize (20, 20);

    for (bool toggled : { false, true })
    {
        plain.setToggleState (toggled, juce::dontSendNotification);
        auto texts = record (20, 20, [&] (juce::Graphics& g) { symbol.drawToggleButton (g, plain, false, false); })
                         .opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (texts[0].colour().getARGB(), 0xFF111111u);
    }
}

TEST (LookAndFeelOverlaySymbol, ToggleButtonIsOnlyItsGlyphSizedByWhichGlyphItIs)
{
    struct Case { juce::String text; float designHeight; };
    // Five single glyphs get 10 and the rest get 11, even close neighbours: 0xF0D8 is in the
    // smaller group and 0xF0D7 is not. The last row shows that the whole text is compared, not
    // just its first character.
    const Case cases[] = {
        { glyph (0xF060), 10.0f }, { glyph (0xF061), 10.0f }, { glyph (0xF062), 10.0f }, { glyph (0xF063), 10.0f },
        { glyph (0xF0D8), 10.0f }, { glyph (0xF00D), 11.0f }, { glyph (0xF0D7), 11.0f },
        { glyph (0xF060) + glyph (0xF061), 11.0f }, // two glyphs match no row
    };

    LookAndFeelOverlaySymbol symbol;
    const int w = 60, h = 18;

    for (float s : scales)
        for (auto& c : cases)
        {
            // Only the first character is named, so the two-glyph row is traced as f060, just like
            // the first row.
            SCOPED_TRACE (juce::String::toHexString ((int) c.text[0]) + " at " + juce::String (s));
            symbol.scale = s;
            juce::ToggleButton button (c.text);
            button.setSize (w, h);

            auto rec = record (w, h, [&] (juce::Graphics& g) { symbol.drawToggleButton (g, button, false, false); });
            // Unlike the overlay's toggle: no tick box, no face, no white copy.
            ASSERT_EQ (rec.getOps().size(), 1u) << rec.allText();
            auto& mark = rec.getOps()[0];
            EXPECT_EQ (mark.kind, Kind::text);
            EXPECT_EQ (mark.font.getTypefacePtr(), FontAwesomeIcons::getTypeface());
            // The design height is multiplied by the scale: a glyph of the smaller group is 20
            // high at scale 2. The button's height of 18 does not limit it.
            EXPECT_EQ (mark.font.getHeight(), c.designHeight * s);

            // For a height of 18, 0.3 * 18 = 5.4 rounds to 5 and is capped at 4, so the box starts
            // at y 4 and is 10 high. The text button's downward shift is not applied here.
            const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) h));
            EXPECT_NEAR (mark.start.y, centredBaseline (mark.font, (float) yIndent, (float) (h - 2 * yIndent)), 0.01f);
        }
}
