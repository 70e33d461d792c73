/*
 * Checks the geometry, colours, fonts and draw order that LookAndFeelOverlay produces for windows,
 * menus, combo boxes, labels, text editors, sliders and tooltips. Painting tests wrap a
 * RecordingGraphicsContext in a juce::Graphics, call one drawing method, then inspect the recorded
 * operations by kind and index, so the order of drawing is part of what is fixed. Layout tests
 * compare returned or assigned sizes with tables of expected numbers. The public scale member of
 * the look-and-feel is the shared input: where a test varies it, it must be set before the call
 * being measured.
 */
#include "FontManager.h"
#include "LookAndFeelOverlay.h"

#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

using Kind = RecordingGraphicsContext::Kind;
using Rec = RecordingGraphicsContext;

namespace
{
// Includes the fractional scales 1.25 and 1.5, where truncating and rounding give different
// pixels; whole scales alone would hide the difference for many sizes.
const float scales[] = { 1.0f, 1.25f, 1.5f, 2.0f };

// The cast drops the fraction rather than rounding: 32.5 at scale 1.25 is 40.625 and gives 40.
// Expectations that do not use this helper are either exact floats or already worked out in a
// table.
int trunc (float design, float s) { return (int) (design * s); }

} // namespace

//==============================================================================
// Document windows

TEST (LookAndFeelOverlayWindow, CloseButtonOnlyAndPlacedFromTheTitleBarHeight)
{
    LookAndFeelOverlay lf;
    EXPECT_EQ (lf.createDocumentWindowButton (juce::DocumentWindow::minimiseButton), nullptr);
    EXPECT_EQ (lf.createDocumentWindowButton (juce::DocumentWindow::maximiseButton), nullptr);

    // The factory returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<juce::Button> close (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "close");
    EXPECT_NE (dynamic_cast<juce::ShapeButton*> (close.get()), nullptr);

    // The last argument keeps the window off the desktop; it is only needed as an argument for the
    // positioning call.
    juce::DocumentWindow window ("Dialog", juce::Colours::grey, juce::DocumentWindow::allButtons, false);

    // The expected widths equal the bar height less an eighth of it, in integer division, and the
    // gap on the right is a quarter of that width plus 3 at scale 1 or 7 at scale 2. For a bar of
    // 30: 30 - 3 = 27 wide, gap 6 + 3 = 9, so x is 400 - 9 - 27 = 364. The bar of 7 covers the
    // case where the eighth truncates to zero and the width stays 7.
    struct Case { float s; int barWidth, barHeight; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { 1.0f, 400, 30, { 400 - 9 - 27, 10, 27, 11 } },
        { 1.0f, 400, 26, { 400 - 8 - 23, 9, 23, 10 } },
        { 2.0f, 400, 61, { 400 - 54 - 13 - 7, 22, 54, 23 } },
        { 1.0f, 100, 7, { 100 - 7 - 1 - 3, 1, 7, 2 } },
    };

    for (auto& c : cases)
    {
        lf.scale = c.s;
        // The final true asks for buttons on the left, yet the expected bounds are all measured
        // from the right edge, so this also fixes that the flag has no effect. Null minimise and
        // maximise buttons must be accepted, since the factory never creates them.
        lf.positionDocumentWindowButtons (window, 0, 0, c.barWidth, c.barHeight, nullptr, nullptr, close.get(), true);
        EXPECT_EQ (close->getBounds(), c.expected) << c.barHeight;
    }

    // No close button: nothing to do, nothing to crash on.
    lf.positionDocumentWindowButtons (window, 0, 0, 100, 30, nullptr, nullptr, nullptr, false);

    // A near-black cross, the same whether the mouse is over it or pressing it.
    close->setSize (20, 20);
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        close->setState (state);
        Rec rec;
        juce::Graphics g (rec);
        close->paintEntireComponent (g, false);
        auto shapes = rec.opsOfKind (Kind::fillPath);
        // Without this check an empty recording would skip the colour loop and pass.
        ASSERT_FALSE (shapes.empty()) << "state " << (int) state;
        for (auto& shape : shapes)
            EXPECT_EQ (shape.colour().getARGB(), 0xFF050505u) << "state " << (int) state;
    }
}

// Fixes the title bar's layers by their index: gradient, flat band, then the white copy of the
// title and the dark title on top of it. Swapping the two text calls would put the white copy over
// the title.
TEST (LookAndFeelOverlayWindow, TitleBarIsALeftAlignedBoldTitleWithAWhiteCopyBelow)
{
    LookAndFeelOverlay lf;
    juce::DocumentWindow window ("Settings", juce::Colours::grey, juce::DocumentWindow::closeButton, false);

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        Rec rec;
        juce::Graphics g (rec);
        const int titleSpaceX = 5;
        // The final false asks for a title that is not left-aligned; the x position expected below
        // shows that the title is placed on the left regardless.
        lf.drawDocumentWindowTitleBar (window, g, 400, trunc (26.0f, s), titleSpaceX, 100, nullptr, false);

        auto shapes = rec.opsOfKind (Kind::fillPath);
        ASSERT_GE (shapes.size(), 1u);
        ASSERT_TRUE (shapes[0].isGradient());
        EXPECT_EQ (shapes[0].fill.gradient->getColour (0).getARGB(), 0xFFFFFFFFu);
        EXPECT_EQ (shapes[0].fill.gradient->getColour (1).getARGB(), 0xFFD1D1D1u);
        // Gradient ends are truncated to whole pixels: at scale 1.25 they are 8 (from 8.125) and
        // 40 (from 40.625).
        EXPECT_EQ (shapes[0].fill.gradient->point1.y, (float) trunc (6.5f, s));
        EXPECT_EQ (shapes[0].fill.gradient->point2.y, (float) trunc (32.5f, s));
        // Below the gradient, a flat light band starts at 33 design pixels.
        ASSERT_GE (shapes.size(), 2u);
        EXPECT_EQ (shapes[1].colour().getARGB(), 0xFFEEEEEEu);
        // Unlike the gradient ends, this edge is not truncated: at scale 1.25 it is 41.25 + 0.5 =
        // 41.75. The half pixel is added after scaling, so it stays 0.5 at every scale.
        EXPECT_FLOAT_EQ (shapes[1].bounds.getY(), 33.0f * s + 0.5f);
        EXPECT_FLOAT_EQ (shapes[1].bounds.getX(), 0.5f);

        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 2u) << rec.allText();
        EXPECT_EQ (texts[0].text, "Settings");
        EXPECT_EQ (texts[0].colour().getARGB(), 0xFFFFFFFFu);
        EXPECT_EQ (texts[1].colour().getARGB(), 0xFF111111u);
        // The white copy, drawn first, sits exactly one physical pixel lower; this offset does not
        // grow with the scale.
        EXPECT_FLOAT_EQ (texts[0].start.y - texts[1].start.y, 1.0f);
        // Only the inset is scaled, not the title space passed in: at scale 1.25 this is 5 + 13 =
        // 18.
        EXPECT_FLOAT_EQ (texts[1].start.x, (float) (titleSpaceX + trunc (10.5f, s)));
        EXPECT_EQ (texts[1].font.getTypefacePtr(), FontManager::getInstance()->getBoldTypeFace (false));
        EXPECT_EQ (texts[1].font.getHeight(), 16.0f * s);
    }
}

//==============================================================================
// Popup menus and combo boxes

TEST (LookAndFeelOverlayMenu, IdealItemSizes)
{
    LookAndFeelOverlay lf;
    const juce::String text ("Load preset");

    struct Case { float s; bool separator; int standard; int width; int height; };
    // Expected width of a text item: the string measured in the regular font, plus one item height
    // on either side. Measuring with the same font source keeps the test independent of the font's
    // actual metrics.
    auto widthAt = [&] (float fontHeight, int itemHeight)
    {
        return FontManager::getInstance()->getRegularFont (fontHeight, false).getStringWidth (text) + 2 * itemHeight;
    };

    // Separator widths match 50.5 times the scale, truncated: 50, 63, 101. Their height is half
    // the standard height, so 25 gives 12 and 1 gives 0, or 10 when no standard height is given.
    // Text items without a standard height use a font of 14 times the scale and 1.3 times that as
    // height, so 18.2 becomes 18. With a standard height of 20 the font is capped at 20 / 1.3,
    // about 15.4: 14 fits at scale 1, but 28 at scale 2 is reduced.
    const Case cases[] = {
        { 1.0f,  true,  0,  50,  10 },
        { 1.25f, true,  0,  63,  10 },
        { 2.0f,  true,  0,  101, 10 },
        { 1.0f,  true,  25, 50,  12 },
        { 1.0f,  true,  1,  50,  0 },
        { 1.0f,  false, 0,  widthAt (14.0f, 18), 18 },
        { 2.0f,  false, 0,  widthAt (28.0f, 36), 36 },
        { 1.0f,  false, 20, widthAt (14.0f, 20), 20 },
        { 2.0f,  false, 20, widthAt (20.0f / 1.3f, 20), 20 },
    };

    for (auto& c : cases)
    {
        lf.scale = c.s;
        // Starting at -1, which no case expects, makes an output that was never written fail.
        int w = -1, h = -1;
        lf.getIdealPopupMenuItemSize (text, c.separator, c.standard, w, h);
        EXPECT_EQ (w, c.width) << c.s << " " << c.separator << " " << c.standard;
        EXPECT_EQ (h, c.height) << c.s << " " << c.separator << " " << c.standard;
    }
}

// The two strips mirror each other vertically, so one loop covers both and flips the gradient's
// end and the triangle with the flag.
TEST (LookAndFeelOverlayMenu, ScrollStripsFadeTowardTheItemsAndPointTheirWay)
{
    LookAndFeelOverlay lf;

    for (bool up : { true, false })
    {
        Rec rec;
        juce::Graphics g (rec);
        lf.drawPopupMenuUpDownArrow (g, 100, 20, up);
        auto ops = rec.getOps();
        ASSERT_EQ (ops.size(), 2u);

        ASSERT_TRUE (ops[0].isGradient());
        EXPECT_EQ (ops[0].bounds, juce::Rectangle<float> (1, 1, 98, 18));
        auto& gradient = *ops[0].fill.gradient;
        EXPECT_EQ (gradient.point1.y, 10.0f);
        // The opaque colour starts at mid-height and fades to transparent at the edge next to the
        // items: the bottom of the upper strip, y 20, and the top of the lower one, y 0.
        EXPECT_EQ (gradient.point2.y, up ? 20.0f : 0.0f);
        EXPECT_EQ (gradient.getColour (0).getARGB(), 0xFFF4F4F4u);
        EXPECT_EQ (gradient.getColour (1).getAlpha(), 0);

        juce::Path triangle;
        // For up, the base lies at y 12 and the tip at y 6; for down they trade places. The x
        // values stay centred on 50, half the width of 100.
        triangle.addTriangle (44, up ? 12.0f : 6.0f, 56, up ? 12.0f : 6.0f, 50, up ? 6.0f : 12.0f);
        EXPECT_TRUE (Rec::pathsMatch (ops[1].path, triangle, 0.01f)) << up;
        EXPECT_EQ (ops[1].colour(), juce::Colour (0xFF101010).withAlpha (0.5f));
    }
}

TEST (LookAndFeelOverlayMenu, BackgroundAndSectionHeader)
{
    LookAndFeelOverlay lf;

    for (float s : scales)
    {
        lf.scale = s;
        Rec rec ({ 0, 0, 150, 300 });
        juce::Graphics g (rec);
        lf.drawPopupMenuBackground (g, 150, 300);
        ASSERT_EQ (rec.getOps().size(), 1u);
        EXPECT_EQ (rec.getOps()[0].bounds, juce::Rectangle<float> (0, 0, 150, 300));
        EXPECT_EQ (rec.getOps()[0].colour().getARGB(), 0xFFF4F4F4u);

        // Dropping the background operation leaves only the header's own drawing to inspect; the
        // same Graphics keeps writing to this recorder.
        rec.clear();
        lf.drawPopupMenuSectionHeader (g, { 10, 40, 200, 30 }, "Factory");
        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (texts[0].text, "Factory");
        EXPECT_FLOAT_EQ (texts[0].start.x, 22.0f); // 12 px in, at every scale
        EXPECT_EQ (texts[0].font.getTypefacePtr(), FontManager::getInstance()->getBoldTypeFace (false));
        EXPECT_EQ (texts[0].font.getHeight(), 14.0f * s);
        EXPECT_EQ (texts[0].colour().getARGB(), 0xFF000000u);
        // Bottom-aligned in the top 80 % of the area (when the text fits).
        if (texts[0].font.getHeight() <= 24.0f)
        {
            // 80 % of the height of 30 is 24, so the text's bottom is at y 64 and the baseline
            // lies one descent above it. Scale 1.5 (font 21) is still checked, while scale 2 (font
            // 28) does not fit and is skipped.
            EXPECT_NEAR (texts[0].start.y, 40.0f + 24.0f - texts[0].font.getDescent(), 0.01f);
        }
    }
}

// A separator must ignore its text entirely, whereas a normal item draws its name and its shortcut
// as two texts in the same colour and opacity.
TEST (LookAndFeelOverlayMenu, ItemPainterDrawsSeparatorsAsTwoLinesAndDimsInactiveItems)
{
    LookAndFeelOverlay lf;

    {
        Rec rec;
        juce::Graphics g (rec);
        lf.drawPopupMenuItem (g, 200, 10, true, true, false, false, false, "ignored", {}, nullptr, nullptr);
        auto lines = rec.opsOfKind (Kind::drawLine);
        ASSERT_EQ (lines.size(), 2u);
        // Counting all operations, not just lines, proves that the text "ignored" and any
        // background are left out.
        EXPECT_EQ (rec.getOps().size(), 2u) << rec.allText();
        EXPECT_EQ (lines[0].colour().getARGB(), 0x55000000u);
        EXPECT_EQ (lines[1].colour().getARGB(), 0x22FFFFFFu);
        // The dark line lies at half the height of 10 and the light one a pixel below, both inset
        // by 5 from the sides of the 200-wide item.
        EXPECT_EQ (lines[0].line, juce::Line<float> (5.0f, 5.0f, 195.0f, 5.0f));
        EXPECT_EQ (lines[1].line, juce::Line<float> (5.0f, 6.0f, 195.0f, 6.0f));
    }

    const juce::Colour own (0xFF123456);
    for (bool active : { true, false })
    {
        Rec rec;
        juce::Graphics g (rec);
        // The last argument is a pointer to a colour for this one item; it must be used for the
        // shortcut as well as the name.
        lf.drawPopupMenuItem (g, 200, 24, false, active, false, false, false, "Undo", "Ctrl+Z", nullptr, &own);
        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 2u) << rec.allText();
        for (auto& t : texts)
        {
            // Colour and opacity are compared apart, because an inactive item keeps its own colour
            // and only its alpha falls to about 0.3.
            EXPECT_EQ (t.colour().getARGB() & 0xFFFFFFu, 0x123456u) << t.text;
            EXPECT_NEAR (t.colour().getFloatAlpha(), active ? 1.0f : 0.3f, 0.01f) << t.text;
        }
    }
}

// Runs the real layout path and then the painter, so that the label bounds and the arrow are
// checked against each other at each scale.
TEST (LookAndFeelOverlayMenu, ComboBoxGeometryPerScale)
{
    struct Case { float s; juce::Rectangle<int> label; int buttonWidth, arrowLeft, arrowWidth, arrowTop, arrowHeight; };
    const int W = 200, H = 60;
    // Label offsets are truncated products: x is 8.5 and y is 2.5 times the scale, so 1.25 gives
    // 10 and 3. The arrow has equal space above and below, which is why its height is H less twice
    // its top. Its width is not proportional to the scale: 8 at scale 1 but 14 at scale 2.
    const Case cases[] = {
        { 1.0f,  { 8, 2, W - 24, H - 4 },  16, W - 14, 8,  10, H - 20 },
        { 1.25f, { 10, 3, W - 30, H - 5 }, 20, W - 18, 10, 13, H - 26 },
        { 1.5f,  { 12, 3, W - 36, H - 6 }, 24, W - 21, 12, 15, H - 30 },
        { 2.0f,  { 17, 5, W - 49, H - 9 }, 32, W - 28, 14, 21, H - 42 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.s);
        LookAndFeelOverlay lf;
        lf.scale = c.s;
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.setSize (W, H);
        // ComboBox::resized asks the look-and-feel to position the label, so the look-and-feel,
        // its scale and a non-empty size must all be in place first.
        box.resized();

        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), c.label);
        // The label's own font stays at 14 at every scale; the enlargement happens in drawLabel,
        // which uses 14 times the scale whatever font the label holds.
        EXPECT_EQ (label->getFont().getHeight(), 14.0f);
        // The space right of the label is the button area, and the same difference is handed to
        // drawComboBox below.
        EXPECT_EQ (W - label->getRight(), c.buttonWidth);

        Rec rec;
        juce::Graphics g (rec);
        lf.drawComboBox (g, W, H, false, label->getRight(), 0, W - label->getRight(), H, box);
        auto shapes = rec.opsOfKind (Kind::fillPath);
        // The later checks pick shapes by position: 3 is the face, 4 the light copy of the arrow
        // and 5 the arrow itself. Adding or removing a layer shifts these indices.
        ASSERT_EQ (shapes.size(), 6u);

        // The face never shows the hover state.
        EXPECT_EQ (shapes[3].fill.gradient->getColour (0).getARGB(), 0xFFEAEAEAu);

        auto& copy = shapes[4];
        auto& arrow = shapes[5];
        EXPECT_EQ (arrow.colour().getARGB(), 0xFF808080u);
        EXPECT_EQ (copy.colour().getARGB(), 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ (arrow.bounds.getX(), (float) c.arrowLeft);
        EXPECT_FLOAT_EQ (arrow.bounds.getWidth(), (float) c.arrowWidth);
        EXPECT_FLOAT_EQ (arrow.bounds.getY(), (float) c.arrowTop);
        EXPECT_FLOAT_EQ (arrow.bounds.getHeight(), (float) c.arrowHeight);
        // Here the light copy's offset does grow with the scale, unlike the one-pixel offset of
        // the window title.
        EXPECT_FLOAT_EQ (copy.bounds.getY() - arrow.bounds.getY(), c.s);

        // Detaches the look-and-feel before both objects go out of scope. It is also declared
        // before the box, so it outlives the box if an assertion leaves early.
        box.setLookAndFeel (nullptr);
    }
}

//==============================================================================
// Labels, text editors, sliders, tooltips

TEST (LookAndFeelOverlayFields, LabelLinesAlphaAndFont)
{
    // The line count is the height divided by the line height of 14 times the scale, rounded down,
    // but at least 1. At scale 2 a line is 28 high, so 56 gives 2 and 55 gives 1; at 1.25 it is
    // 17.5, so 60 gives 3; a height of 10 still gets one line.
    struct Case { float s; int height; bool enabled; size_t lines; };
    const Case cases[] = {
        { 1.0f, 40, true, 2 }, { 1.0f, 10, true, 1 }, { 2.0f, 56, true, 2 }, { 2.0f, 55, false, 1 }, { 1.25f, 60, true, 3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.s) + " " + juce::String (c.height));
        LookAndFeelOverlay lf;
        lf.scale = c.s;
        juce::Label label ("l", "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda");
        // A large bold font and a low minimum scale are set on purpose: the painter must use
        // neither, as the height and horizontal scale checks below show.
        label.setFont (juce::Font (30.0f, juce::Font::bold));
        label.setMinimumHorizontalScale (0.1f);
        label.setSize (90, c.height);
        label.setEnabled (c.enabled);
        label.setColour (juce::Label::textColourId, juce::Colour (0xFF204060));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0x40FF0000));

        Rec rec ({ 0, 0, 90, c.height });
        juce::Graphics g (rec);
        lf.drawLabel (g, label);

        ASSERT_FALSE (rec.getOps().empty());
        // The background comes first and keeps its colour even when the label is disabled; only
        // the text is dimmed.
        EXPECT_EQ (rec.getOps()[0].colour().getARGB(), 0x40FF0000u);
        EXPECT_EQ (rec.getOps()[0].bounds, juce::Rectangle<float> (0, 0, 90, (float) c.height));

        auto texts = rec.opsOfKind (Kind::text);
        // One line of text may be recorded as several operations, so distinct baselines are
        // counted instead of operations.
        std::set<float> baselines;

        for (auto& t : texts)
        {
            baselines.insert (t.start.y);
            EXPECT_EQ (t.font.getHeight(), 14.0f * c.s);
            EXPECT_EQ (t.colour(), juce::Colour (0xFF204060).withMultipliedAlpha (c.enabled ? 1.0f : 0.5f));
            EXPECT_EQ (t.font.getHorizontalScale(), 1.0f); // never squeezed sideways
        }

        EXPECT_EQ (baselines.size(), c.lines);
    }
}

// Covers three states: editable without focus, read-only, and disabled. The first two must look
// the same, while a disabled editor gets a transparent fill and no outline.
TEST (LookAndFeelOverlayFields, TextEditorFaceAndOutline)
{
    LookAndFeelOverlay lf;
    juce::TextEditor editor;
    editor.setSize (120, 24);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF00FF00));

    for (bool readOnly : { false, true })
    {
        editor.setReadOnly (readOnly);
        Rec rec;
        juce::Graphics g (rec);
        lf.fillTextEditorBackground (g, 120, 24, editor);
        ASSERT_EQ (rec.getOps().size(), 1u);
        EXPECT_EQ (rec.getOps()[0].colour().getARGB(), 0xFFFFFFFFu); // its own background is not used

        rec.clear();
        lf.drawTextEditorOutline (g, 120, 24, editor);
        // Unfocused (or read-only): the frame in the outline colour at 75 %, then
        // the bevel in the shadow colour.
        const auto frame = juce::Colour (0xFF00FF00).withMultipliedAlpha (0.75f);
        // Counts the leading run of operations in the frame colour. It must be exactly the four
        // sides, so a bevel operation drawn between them would break the count.
        size_t frameOps = 0;

        while (frameOps < rec.getOps().size() && rec.getOps()[frameOps].colour() == frame)
            ++frameOps;

        EXPECT_EQ (frameOps, 4u);
        EXPECT_GT (rec.getOps().size(), frameOps);

        // Only the colour is compared with black, as the bevel operations may differ in alpha.
        for (size_t i = frameOps; i < rec.getOps().size(); ++i)
            EXPECT_EQ (rec.getOps()[i].colour().getARGB() & 0xFFFFFFu, 0u) << "bevel op " << i;
    }

    editor.setEnabled (false);
    Rec rec;
    juce::Graphics g (rec);
    lf.fillTextEditorBackground (g, 120, 24, editor);
    ASSERT_EQ (rec.getOps().size(), 1u);
    EXPECT_TRUE (rec.getOps()[0].colour().isTransparent());
    rec.clear();
    lf.drawTextEditorOutline (g, 120, 24, editor);
    EXPECT_TRUE (rec.getOps().empty());
}

// The value is tried at both ends and in the middle, since a track or thumb would show up as an
// operation in some other colour.
TEST (LookAndFeelOverlayFields, LinearSliderIsABevelledBoxWithoutTrackOrThumb)
{
    LookAndFeelOverlay lf;

    for (double value : { 0.0, 0.5, 1.0 })
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setValue (value);
        slider.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF0000FF));

        Rec rec;
        juce::Graphics g (rec);
        // The position follows the value from 0 to 100, yet the same checks must hold for all
        // three values.
        lf.drawLinearSlider (g, 5, 5, 100, 20, (float) value * 100.0f, 0, 100, slider.getSliderStyle(), slider);

        int frameOps = 0, bevelOps = 0;
        for (auto& op : rec.getOps())
        {
            const bool frame = op.colour() == juce::Colour (0xFF0000FF);
            // Accepts black with an alpha of at most 0x24; a stronger black fails as neither frame
            // nor bevel.
            const bool bevel = (op.colour().getARGB() & 0xFFFFFFu) == 0 && op.colour().getAlpha() <= 0x24;
            EXPECT_TRUE (frame || bevel) << std::hex << op.colour().getARGB();
            EXPECT_GE (op.bounds.getX(), 0.0f);
            // The call passes x 5 and width 100, so a full-width box drawn at that x would end at
            // 105 and fail here.
            EXPECT_LE (op.bounds.getRight(), 100.0f);
            frameOps += frame ? 1 : 0;
            bevelOps += bevel ? 1 : 0;
        }
        EXPECT_EQ (frameOps, 4) << "the frame's four sides";
        EXPECT_GT (bevelOps, 0);
    }
}

// Each source colour on the slider is different, so a colour copied from the wrong id cannot pass.
// Only the horizontal bar gets the see-through label and the 0.7 alpha for editing; the vertical
// bar is treated like a rotary slider.
TEST (LookAndFeelOverlayFields, SliderTextBoxColoursByStyle)
{
    struct Case { juce::Slider::SliderStyle style; bool transparentLabel; float editAlpha; };
    const Case cases[] = {
        { juce::Slider::LinearBar, true, 0.7f },
        { juce::Slider::LinearBarVertical, false, 1.0f },
        { juce::Slider::RotaryVerticalDrag, false, 1.0f },
    };

    LookAndFeelOverlay lf;
    // At scale 2 the font height of 14 and the size of 50 by 20 must still come out unscaled.
    lf.scale = 2.0f;

    for (auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::TextBoxBelow);
        slider.setColour (juce::Label::textColourId, juce::Colour (0xFF112233));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF445566));
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFFAABBCC));

        // The caller owns the returned label, as with the window button.
        std::unique_ptr<juce::Label> label (lf.createSliderTextBox (slider));
        EXPECT_EQ (label->getFont().getHeight(), 14.0f);
        EXPECT_EQ (label->getWidth(), 50);
        EXPECT_EQ (label->getHeight(), 20);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFF112233));
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId),
                   c.transparentLabel ? juce::Colours::transparentBlack : juce::Colour (0xFFAABBCC));
        EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), juce::Colour (0xFF445566));
        EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xFFAABBCC).withAlpha (c.editAlpha));
        EXPECT_EQ (label->findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (label->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    }
}

// Ties three methods together: the layout fixes the size, getTooltipBounds returns it without
// margins, and drawTooltip paints into exactly that size.
TEST (LookAndFeelOverlayFields, TooltipIsExactlyItsBalancedTextInAFramedBox)
{
    const juce::String tip ("Depth sets both the target distance and the maximum reduction of the band, "
                            "so one control shapes how hard and how far the edges are pulled down.");
    LookAndFeelOverlay lf;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        auto layout = lf.layoutTooltipText (tip, juce::Colours::black);
        // The width limit is truncated after scaling: 300, 375, 450 and 601 for the four scales.
        EXPECT_LE (layout.getWidth(), (float) trunc (300.5f, s));
        EXPECT_GT (layout.getNumLines(), 1);

        const juce::Rectangle<int> parent (0, 0, 2000, 1500);
        auto bounds = lf.getTooltipBounds (tip, { 100, 100 }, parent);
        // The layout's fractional size is cut down to whole pixels, not rounded up.
        EXPECT_EQ (bounds.getWidth(), (int) layout.getWidth());
        EXPECT_EQ (bounds.getHeight(), (int) layout.getHeight());
        EXPECT_TRUE (parent.contains (bounds));

        Rec rec;
        juce::Graphics g (rec);
        lf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        auto ops = rec.getOps();
        ASSERT_GT (ops.size(), 2u);
        EXPECT_EQ (ops[0].colour().getARGB(), 0xFFFFFFFFu);
        EXPECT_EQ (ops[1].colour().getARGB(), 0x4C000000u);

        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_FALSE (texts.empty());
        // With no margin in the bounds, the text has to start at the left edge, within one pixel.
        EXPECT_NEAR (texts[0].bounds.getX(), 0.0f, 1.0f);
        EXPECT_EQ (texts[0].font.getHeight(), 14.0f * s);
    }
}

// The box may be moved to stay inside the parent area but never shrunk, so each case compares the
// size with the layout as well as the containment.
TEST (LookAndFeelOverlayFields, TooltipKeepsItsTextSizeAndMovesIntoTheParentArea)
{
    LookAndFeelOverlay lf;
    const juce::String tip ("Depth sets the target distance");
    const auto layout = lf.layoutTooltipText (tip, juce::Colours::black);
    const juce::Rectangle<int> textSize (0, 0, (int) layout.getWidth(), (int) layout.getHeight());
    // These minimums make sure the text really is larger than the 100 by 10 area used at the end,
    // so that the last check tests the overflow case.
    ASSERT_GT (textSize.getWidth(), 100);
    ASSERT_GT (textSize.getHeight(), 10);

    struct Case
    {
        juce::Rectangle<int> parent;
        juce::Point<int> mouse;
    };

    const Case cases[] = {
        { { 0, 0, 1000, 800 }, { 100, 100 } },   // fits beside the mouse
        { { 0, 0, 1000, 800 }, { 990, 790 } },   // near the far corner
        { { 0, 0, 1000, 800 }, { 5000, -300 } }, // mouse outside the area
        { { 300, 200, 400, 300 }, { 0, 0 } },    // area away from the origin
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parent.toString() + " mouse " + c.mouse.toString());
        const auto bounds = lf.getTooltipBounds (tip, c.mouse, c.parent);
        EXPECT_EQ (bounds.getWidth(), textSize.getWidth());
        EXPECT_EQ (bounds.getHeight(), textSize.getHeight());
        EXPECT_TRUE (c.parent.contains (bounds)) << bounds.toString();
    }

    // An area smaller than the text: the box keeps its size, from the area's corner.
    const juce::Rectangle<int> small (10, 20, 100, 10);
    const auto bounds = lf.getTooltipBounds (tip, { 50, 30 }, small);
    // When the box cannot fit, the area's top-left corner wins over the mouse at (50, 30), and the
    // box runs out past the right and bottom edges.
    EXPECT_EQ (bounds, textSize.withPosition (10, 20));
}
