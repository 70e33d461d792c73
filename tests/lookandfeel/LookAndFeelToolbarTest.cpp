// The toolbar look-and-feel: colour table, layered button faces, button and
// label text, the preset box, its drop-down list and the tooltips.

#include "FontManager.h"
#include "LookAndFeelToolbar.h"
#include "LookAndFeelToolbarAB.h"
#include "LookAndFeelToolbarBA.h"
#include "LookAndFeelToolbarSymbol.h"
#include "TooltipPlacement.h"

#include "LookAndFeelChecks.h"

#include <array>

using namespace variants;

namespace
{
// The tests compare typefaces by pointer, so a check against this one passes only if the
// look-and-feel hands out the very object that FontManager returns here, not merely an equal font.
juce::Typeface::Ptr regularFace() { return FontManager::getInstance()->getRegularTypeFace (false); }

/** An image of w by h, transparent, with `paint` drawn onto it. */
juce::Image renderOnTransparent (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    // The last argument clears the pixels. Without it the areas a test expects to stay transparent
    // would start with undefined content. juce::Image is a handle to shared pixel data, so the
    // returned copy shows what the Graphics context painted.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** The six face colours for a base colour and state, as the toolbar defines them. */
std::array<juce::Colour, 6> faceColours (juce::Colour base, bool down, bool enabled)
{
    // The order is a contract with the callers: entry 2i is the top and entry 2i + 1 the bottom of
    // layer i, counted from the outer layer inwards. The middle layer therefore starts at the
    // unchanged base colour in c[2] and ends in c[3], and the inner layer uses c[4] and c[5].
    std::array<juce::Colour, 6> c { base.withMultipliedBrightness (0.52f), base.withMultipliedBrightness (0.34f), base,
                                    base.withMultipliedBrightness (0.7f),  base.withMultipliedBrightness (0.64f),
                                    base.withMultipliedBrightness (0.36f) };

    // Pressing darkens the six colours alike, before the disabled step, so a face that is both
    // down and disabled gets both factors. The middle layer's bottom is then 0.7 * 0.7 * 0.5 =
    // 0.245 of the base brightness, apart from rounding to 8 bits.
    for (auto& colour : c)
        if (down)
            colour = colour.withMultipliedBrightness (0.7f);

    // Disabling treats the colours unevenly: the outer layer's top is made half transparent and
    // keeps its brightness, while the other five stay opaque and lose half of theirs.
    if (! enabled)
    {
        c[0] = c[0].withMultipliedAlpha (0.5f);

        // Starts at 1 because c[0] has already been dimmed through its alpha. Including it would
        // darken the top of the outer layer as well as fade it.
        for (size_t i = 1; i < 6; ++i)
            c[i] = c[i].withMultipliedBrightness (0.5f);
    }

    return c;
}

/** The premultiplied pixel that a vertical gradient from `top` at y0 to `bottom`
    at y1 leaves on a transparent image in pixel row y (JUCE samples a gradient
    at the top of each row). */
juce::PixelARGB gradientPixel (juce::Colour top, float y0, juce::Colour bottom, float y1, int y)
{
    // The fraction is clamped, so rows outside y0 to y1 take the nearer end colour. For the outer
    // layer of a 20 pixel face, running from 1 to 19, row 10 gives 9 / 18 = 0.5 and row 19 gives
    // 1. y0 and y1 must differ, or this divides by zero.
    const float t = juce::jlimit (0.0f, 1.0f, ((float) y - y0) / (y1 - y0));
    // Mixing is done on premultiplied channels. This matters when the ends differ in alpha, as in
    // the outer layer of a disabled face, which goes from half transparent to opaque: mixing plain
    // colours would give other red, green and blue values between the ends.
    const auto a = top.getPixelARGB(), b = bottom.getPixelARGB();
    auto mix = [t] (juce::uint8 p, juce::uint8 q) { return (float) p + t * ((float) q - (float) p); };

    juce::PixelARGB result;
    // The channels are rounded rather than cut off, so the prediction has no bias towards darker
    // values and the small tolerance in pixelNear is enough.
    result.setARGB ((juce::uint8) juce::roundToInt (mix (a.getAlpha(), b.getAlpha())),
                    (juce::uint8) juce::roundToInt (mix (a.getRed(), b.getRed())),
                    (juce::uint8) juce::roundToInt (mix (a.getGreen(), b.getGreen())),
                    (juce::uint8) juce::roundToInt (mix (a.getBlue(), b.getBlue())));
    return result;
}

::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::PixelARGB expected, int tolerance = 4)
{
    // getPixelAt returns a plain colour, so it is premultiplied again to be comparable with the
    // result of gradientPixel. For nearly transparent pixels this also keeps large but invisible
    // colour differences from counting.
    const auto actual = image.getPixelAt (x, y).getPixelARGB();
    // The 8-bit channels are promoted to int before the subtraction, so a difference may be
    // negative and does not wrap around. The loop below then applies the tolerance to alpha, red,
    // green and blue separately.
    const int d[] = { actual.getAlpha() - expected.getAlpha(), actual.getRed() - expected.getRed(),
                      actual.getGreen() - expected.getGreen(), actual.getBlue() - expected.getBlue() };

    for (int v : d)
        if (std::abs (v) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                 << juce::String::toHexString ((int) actual.getNativeARGB())
                                                 << ", expected about "
                                                 << juce::String::toHexString ((int) expected.getNativeARGB());

    return ::testing::AssertionSuccess();
}

/** Expects the face on a 40 x 20 image to show each layer's gradient in the
    pixels where that layer is uncovered. */
void expectFacePixels (const juce::Image& image, const std::array<juce::Colour, 6>& c)
{
    // The sampled positions follow from the layer rectangles. At 40 x 20 the outer layer covers
    // columns 1 to 38 and rows 1 to 19, the middle one columns 1 to 36 and rows 1 to 18, and the
    // inner one columns 2 to 37 and rows 2 to 18. Moving a layer by one pixel changes which of
    // them shows at a rim.
    const int w = image.getWidth(), h = image.getHeight();
    const auto fh = (float) h;

    // Outer layer: its right column and bottom row show past the other two.
    EXPECT_TRUE (pixelNear (image, w - 2, h / 2, gradientPixel (c[0], 1.0f, c[1], fh - 1.0f, h / 2))) << "outer, right rim";
    // Row 19 of a 20 pixel face is where the outer gradient ends, so the expected pixel is exactly
    // the bottom colour c[1]. The middle and inner layers both stop at row 18.
    EXPECT_TRUE (pixelNear (image, w / 2, h - 1, gradientPixel (c[0], 1.0f, c[1], fh - 1.0f, h - 1))) << "outer, bottom rim";
    // Middle layer: a one-pixel rim along the top and the left.
    EXPECT_TRUE (pixelNear (image, w / 2, 1, gradientPixel (c[2], 1.0f, c[3], fh - 3.0f, 1))) << "middle, top rim";
    // Column 1 belongs to the middle layer because the inner one starts at column 2. Its gradient
    // ends at height - 3, so row 10 of 20 lies at 9 / 16 of the way, not half way as in the outer
    // layer.
    EXPECT_TRUE (pixelNear (image, 1, h / 2, gradientPixel (c[2], 1.0f, c[3], fh - 3.0f, h / 2))) << "middle, left rim";
    // Inner layer: everything else.
    EXPECT_TRUE (pixelNear (image, w / 2, h / 2, gradientPixel (c[4], 2.0f, c[5], fh - 3.0f, h / 2))) << "inner";
    // Row 17 of a 20 pixel face is the end of the inner gradient, (17 - 2) / (17 - 2) = 1, so this
    // sample pins the bottom colour c[5], while the sample before it checks the slope.
    EXPECT_TRUE (pixelNear (image, w / 4, h - 3, gradientPixel (c[4], 2.0f, c[5], fh - 3.0f, h - 3))) << "inner, low";
    // Row 0 and the last column stay clear.
    EXPECT_EQ (image.getPixelAt (w / 2, 0).getAlpha(), 0);
    // The outer layer is 38 wide from x = 1 and so ends before column 39. A face widened by one
    // pixel would fail here.
    EXPECT_EQ (image.getPixelAt (w - 1, h / 2).getAlpha(), 0);
}

// An opaque blue that differs from the table's grey 0xff666666 for button faces. A face that
// ignored the colour set on the component and used the table's would be noticed.
const juce::Colour faceBase (0xFF5C7FA8);
} // namespace

//==============================================================================
TEST (LookAndFeelToolbar, AppliesItsNinetyEightColoursInOrderOverTheDarkScheme)
{
    // Transcribed from the toolbar's design, Label twice as there.
    const std::pair<int, juce::uint32> table[] = {
        { juce::TextButton::buttonColourId, 0xff666666 }, { juce::TextButton::buttonOnColourId, 0xffffffff },
        { juce::TextButton::textColourOnId, 0xffffffff }, { juce::TextButton::textColourOffId, 0xffffffff },
        { juce::ToggleButton::textColourId, 0xffffffff },
        { juce::TextEditor::backgroundColourId, 0xffffffff }, { juce::TextEditor::textColourId, 0xff000000 },
        { juce::TextEditor::highlightColourId, 0xff000000 }, { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0x00000000 }, { juce::TextEditor::focusedOutlineColourId, 0xff666666 },
        { juce::TextEditor::shadowColourId, 0x38000000 },
        { juce::CaretComponent::caretColourId, 0xff000000 },
        { juce::Label::backgroundColourId, 0x00000000 }, { juce::Label::textColourId, 0xffffffff },
        { juce::Label::outlineColourId, 0x00000000 },
        { juce::ScrollBar::backgroundColourId, 0x00000000 }, { juce::ScrollBar::thumbColourId, 0xffffffff },
        { juce::TreeView::linesColourId, 0x4c000000 }, { juce::TreeView::backgroundColourId, 0x00000000 },
        { juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
        { juce::PopupMenu::backgroundColourId, 0xff323232 }, { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::headerTextColourId, 0x66ffffff }, { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x99222222 },
        { juce::ComboBox::buttonColourId, 0xffbbbbff }, { juce::ComboBox::outlineColourId, 0x99808080 },
        { juce::ComboBox::textColourId, 0xffffffff }, { juce::ComboBox::backgroundColourId, 0xff000000 },
        { juce::ComboBox::arrowColourId, 0x99000000 },
        { juce::TextPropertyComponent::backgroundColourId, 0xffffffff },
        { juce::TextPropertyComponent::textColourId, 0xff000000 },
        { juce::TextPropertyComponent::outlineColourId, 0x99808080 },
        { juce::ListBox::backgroundColourId, 0xffffffff }, { juce::ListBox::outlineColourId, 0x99808080 },
        { juce::ListBox::textColourId, 0xff000000 },
        { juce::Slider::backgroundColourId, 0x00000000 }, { juce::Slider::thumbColourId, 0xff666666 },
        { juce::Slider::trackColourId, 0x7fffffff }, { juce::Slider::rotarySliderFillColourId, 0x7f0000ff },
        { juce::Slider::rotarySliderOutlineColourId, 0x66000000 }, { juce::Slider::textBoxTextColourId, 0xff000000 },
        { juce::Slider::textBoxBackgroundColourId, 0xffffffff }, { juce::Slider::textBoxHighlightColourId, 0xff000000 },
        { juce::Slider::textBoxOutlineColourId, 0x99808080 },
        { juce::ResizableWindow::backgroundColourId, 0xff777777 },
        { juce::AlertWindow::backgroundColourId, 0xffededed }, { juce::AlertWindow::textColourId, 0xff000000 },
        { juce::AlertWindow::outlineColourId, 0xff666666 },
        { juce::ProgressBar::backgroundColourId, 0xffeeeeee }, { juce::ProgressBar::foregroundColourId, 0xffaaaaee },
        { juce::TooltipWindow::backgroundColourId, 0xffffffff }, { juce::TooltipWindow::textColourId, 0xff000000 },
        { juce::TooltipWindow::outlineColourId, 0x4c000000 },
        { juce::TabbedComponent::backgroundColourId, 0x00000000 }, { juce::TabbedComponent::outlineColourId, 0xff777777 },
        { juce::TabbedButtonBar::tabOutlineColourId, 0x80000000 }, { juce::TabbedButtonBar::frontOutlineColourId, 0x90000000 },
        { juce::Toolbar::backgroundColourId, 0xfff6f8f9 }, { juce::Toolbar::separatorColourId, 0x20000000 },
        { juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
        { juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
        { juce::Toolbar::labelTextColourId, 0xff000000 }, { juce::Toolbar::editingModeOutlineColourId, 0xffff0000 },
        { juce::DrawableButton::textColourId, 0xff000000 }, { juce::DrawableButton::textColourOnId, 0xff000000 },
        { juce::DrawableButton::backgroundColourId, 0x00000000 }, { juce::DrawableButton::backgroundOnColourId, 0xaabbbbff },
        { juce::HyperlinkButton::textColourId, 0xcc1111ee },
        { juce::GroupComponent::outlineColourId, 0x66000000 }, { juce::GroupComponent::textColourId, 0xff000000 },
        { juce::BubbleComponent::backgroundColourId, 0xeeeeeebb }, { juce::BubbleComponent::outlineColourId, 0x77000000 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff000000 },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
        { juce::Label::textWhenEditingColourId, 0xff000000 },
        { 0x1000440, 0x66dddddd }, { 0x1000441, 0x99111111 }, // lasso
        { 0x1005000, 0xffffffff }, { 0x1005001, 0xff000000 }, { 0x1005002, 0x66000000 }, { 0x1005003, 0x80ffff00 },
        { 0x1005004, 0xffb6b600 }, { 0x1005005, 0xff000000 }, { 0x1005006, 0xffd3d3d3 }, { 0x1005007, 0xff000000 },
        { 0x1004500, 0xffffffff }, { 0x1004502, 0xff000000 }, { 0x1004503, 0xff000000 }, { 0x1004504, 0x44999999 },
        { 0x1004505, 0x44000000 }, // code editor
        { 0x1007000, 0xffe5e5e5 }, { 0x1007001, 0xffffffff }, // colour selector
        { 0x100AD00, 0x00000000 }, { 0x100AD01, 0xff000000 }, // key mapping editor
        { 0x1004100, 0xffffffff }, { 0x1000850, 0xff000000 },
    };
    // Guards the transcription itself: a row dropped or added by mistake stops the test here,
    // before the comparison reports confusing differences further on.
    ASSERT_EQ (std::size (table), 98u);

    // The class applies exactly these pairs, in this order.
    checks::expectTableRows (LookAndFeelToolbar::standardColours, table);

    // The three derived classes are checked as well, because a constructor of theirs that changed
    // a colour, the scale or keptAlive would otherwise go unnoticed.
    LookAndFeelToolbar toolbar;
    LookAndFeelToolbarSymbol symbol;
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;

    // The casts give the braced list a single element type, without which the loop could not
    // deduce one.
    for (LookAndFeelToolbar* lf : { &toolbar, (LookAndFeelToolbar*) &symbol, (LookAndFeelToolbar*) &ab,
                                    (LookAndFeelToolbar*) &ba })
    {
        // A new object starts at scale 1 and holds nothing in keptAlive. Several tests below rely
        // on the starting scale and never set it.
        EXPECT_EQ (lf->scale, 1.0f);
        EXPECT_EQ (lf->keptAlive, nullptr);

        // Looks the colours up after the whole table has been applied. If an id were listed twice,
        // both rows would have to carry the same value, since the later one replaces the earlier.
        for (auto& [id, argb] : table)
            EXPECT_EQ (lf->findColour (id).getARGB(), argb) << std::hex << "id 0x" << id;

        // Ids outside the table keep the LookAndFeel_V4 dark scheme.
        checks::expectDarkSchemeFor (*lf, { (int) juce::ToggleButton::tickColourId, (int) juce::ScrollBar::trackColourId,
                                            (int) juce::ResizableWindow::backgroundColourId + 1 });
    }
}

TEST (LookAndFeelToolbar, FontsAreRegularWithOnlyTheButtonFontUnscaled)
{
    LookAndFeelToolbar lf;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;

        // These three fonts follow the scale with a height of 14 * s, so at scale 1.25 they are
        // 17.5 high. The comparison is exact because the expectation uses the same float product.
        for (auto& font : { lf.getComboBoxFont (box), lf.getLabelFont (label), lf.getPopupMenuFont() })
        {
            EXPECT_EQ (font.getTypefacePtr(), regularFace());
            EXPECT_EQ (font.getHeight(), 14.0f * s);
        }

        // The reported button font keeps its height at any scale, although drawButtonText draws at
        // 14 * s. Code that measures a button with getTextButtonFont therefore does not get the
        // height of the drawn text.
        EXPECT_EQ (lf.getTextButtonFont (button).getHeight(), 14.0f);
        // The request is bold, italic and 30 high to show that neither style nor size affects the
        // answer: the regular typeface comes back in any case.
        EXPECT_EQ (lf.getTypefaceForFont (juce::Font (30.0f, juce::Font::bold | juce::Font::italic)), regularFace());
    }
}

//==============================================================================
// The layered face

TEST (LookAndFeelToolbar, LayeredFacePixelsPerLayerStateAndScale)
{
    // The hovered row expects the same colours as the normal one, because faceColours takes no
    // hover argument. The last row sets hover, down and disabled together to cover the factors in
    // combination.
    struct State { const char* name; bool over, down, enabled; };
    const State states[] = {
        { "normal", false, false, true },   { "hovered", true, false, true },   { "down", false, true, true },
        { "disabled", false, false, false }, { "down disabled", true, true, false },
    };

    LookAndFeelToolbar lf;
    juce::TextButton button;
    button.setSize (40, 20);
    button.setColour (juce::TextButton::buttonColourId, faceBase);

    // One set of expected pixels serves for all scales, since the scale changes just the corner
    // radius of the layers and the samples lie away from the corners.
    for (float s : scales)
        for (auto& state : states)
        {
            SCOPED_TRACE (juce::String (state.name) + " at " + juce::String (s));
            lf.scale = s;
            button.setEnabled (state.enabled);

            // Red is passed as the background colour on purpose. The expected pixels come from
            // faceBase, so the test fails if the method uses this argument instead of the colour
            // set on the button.
            auto image = renderOnTransparent (40, 20, [&] (juce::Graphics& g)
                                              { lf.drawButtonBackground (g, button, juce::Colours::red, state.over, state.down); });
            expectFacePixels (image, faceColours (faceBase, state.down, state.enabled));
        }
}

TEST (LookAndFeelToolbar, LayeredFaceColoursAreExactAndHoverChangesNothing)
{
    LookAndFeelToolbar lf;

    for (float s : scales)
        for (bool down : { false, true })
            for (bool enabled : { true, false })
            {
                SCOPED_TRACE (juce::String (s) + (down ? " down" : "") + (enabled ? "" : " disabled"));
                lf.scale = s;
                const auto c = faceColours (faceBase, down, enabled);

                // Recording the drawing calls gives the exact colours, gradient points and paths,
                // which the pixel test can compare only within a tolerance. The face is drawn
                // directly here, without a button.
                auto rec = record (40, 20, [&] (juce::Graphics& g)
                                   { lf.drawAwesomeButtonBackground (g, 0, 0, 40, 20, false, down, enabled, faceBase); });
                auto ops = rec.getOps();
                // Exactly one fill per layer is expected. An extra outline or shadow would change
                // the count, and the loop below depends on the order outer, middle, inner.
                ASSERT_EQ (ops.size(), 3u);

                // Given as x, y, width, height for a 40 x 20 face. The middle layer is 2 narrower
                // and 1 lower than the outer one with the same corner, and the inner one starts
                // one pixel further in, which leaves the rims that expectFacePixels samples.
                const juce::Rectangle<float> shapes[] = { { 1, 1, 38, 19 }, { 1, 1, 36, 18 }, { 2, 2, 36, 17 } };
                // The gradients do not all run to the bottom of their shape. The middle and inner
                // layers reach down to 19 but their gradients end at 17, so their last two rows
                // keep the bottom colour.
                const float stops[][2] = { { 1, 19 }, { 1, 17 }, { 2, 17 } };

                for (size_t i = 0; i < 3; ++i)
                {
                    ASSERT_TRUE (ops[i].isGradient());
                    auto& gradient = *ops[i].fill.gradient;
                    // Layer i takes entries 2i and 2i + 1, so layer 1 must run from c[2] to c[3].
                    // Exact equality is possible because no rendering or blending lies between the
                    // look-and-feel and the recorder.
                    EXPECT_EQ (gradient.getColour (0), c[2 * i]) << "layer " << i;
                    EXPECT_EQ (gradient.getColour (1), c[2 * i + 1]) << "layer " << i;
                    // Both points have x = 0, so the gradient is strictly vertical, and only their
                    // heights differ between the layers.
                    EXPECT_EQ (gradient.point1, juce::Point<float> (0, stops[i][0]));
                    EXPECT_EQ (gradient.point2, juce::Point<float> (0, stops[i][1]));
                    EXPECT_TRUE (Rec::pathsMatch (ops[i].path, Rec::roundedRect (shapes[i], 3.0f * s))) << "layer " << i;
                }

                // The top colour of a disabled face keeps its brightness at half alpha.
                if (! enabled)
                {
                    // Takes the enabled face with the same down state for comparison, so the
                    // pressed factor is on both sides and only the effect of disabling remains.
                    const auto top = faceColours (faceBase, down, true)[0];
                    EXPECT_FLOAT_EQ (c[0].getBrightness(), top.getBrightness());
                    // Half of 255 is not a whole number, so the stored alpha is 127 or 128, that
                    // is 0.498 or 0.502. The margin of 0.01 admits both.
                    EXPECT_NEAR (c[0].getFloatAlpha(), 0.5f, 0.01f);
                }

                // The two images differ in the hover argument alone, so a single differing pixel
                // means that hovering affects the face.
                auto hovered = renderOnTransparent (40, 20, [&] (juce::Graphics& g)
                                                    { lf.drawAwesomeButtonBackground (g, 0, 0, 40, 20, true, down, enabled, faceBase); });
                auto idle = renderOnTransparent (40, 20, [&] (juce::Graphics& g)
                                                 { lf.drawAwesomeButtonBackground (g, 0, 0, 40, 20, false, down, enabled, faceBase); });

                // Uses ASSERT inside the loops so that the first difference ends the test, rather
                // than reporting up to 800 pixels.
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 40; ++x)
                        ASSERT_EQ (hovered.getPixelAt (x, y), idle.getPixelAt (x, y)) << x << ", " << y;
            }
}

TEST (LookAndFeelToolbar, OnlyThePlainToolbarDrawsAToggleThatIsOnPressed)
{
    LookAndFeelToolbar toolbar;
    LookAndFeelToolbarSymbol symbol;
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;

    // pressedWhenOn holds the one difference between the classes under test: whether a toggle that
    // is on, but not held down, gets the darker pressed face.
    struct Case { const char* name; LookAndFeelToolbar* lf; bool pressedWhenOn; };
    const Case cases[] = { { "toolbar", &toolbar, true }, { "symbol", &symbol, false }, { "A/B", &ab, false },
                           { "B/A", &ba, false } };

    for (float s : scales)
        for (auto& c : cases)
            for (bool on : { false, true })
                for (bool down : { false, true })
                {
                    SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (s) + (on ? " on" : " off")
                                  + (down ? " down" : ""));
                    c.lf->scale = s;
                    juce::ToggleButton toggle (juce::String::charToString ((juce::juce_wchar) 0xF060));
                    toggle.setSize (40, 20);
                    toggle.setColour (juce::TextButton::buttonColourId, faceBase);
                    // Both text colours are made transparent so that text drawn in them leaves the
                    // face alone. A dark copy of the text takes its colour from neither of them,
                    // as the button text test shows, so the samples below still keep to the rims.
                    toggle.setColour (juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
                    toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
                    toggle.setToggleState (on, juce::dontSendNotification);

                    auto image = renderOnTransparent (40, 20, [&] (juce::Graphics& g)
                                                      { c.lf->drawToggleButton (g, toggle, false, down); });
                    // Holding the button down gives the pressed face in all four classes. With
                    // down false and the toggle on, the plain toolbar expects the colours times
                    // 0.7, and the other three expect the same face as when off.
                    const auto pressed = down || (on && c.pressedWhenOn);
                    const auto colours = faceColours (faceBase, pressed, true);

                    // The rims carry no text in any of them.
                    EXPECT_TRUE (pixelNear (image, 20, 1, gradientPixel (colours[2], 1.0f, colours[3], 17.0f, 1)));
                    // Column 38 is the right rim of the outer layer, and row 10 lies half way
                    // along its gradient, so both c[0] and c[1] enter the expected pixel.
                    EXPECT_TRUE (pixelNear (image, 38, 10, gradientPixel (colours[0], 1.0f, colours[1], 19.0f, 10)));
                }
}

//==============================================================================
// Button and label text

TEST (LookAndFeelToolbar, ButtonTextHasADarkCopyOnePixelRightAndDown)
{
    struct Case { int height, yIndent; };
    // The indent is taken off at the top and the bottom. A 10 pixel button leaves a text box 10 -
    // 6 = 4 high, one of 24 leaves 16 and one of 40 leaves 32.
    const Case cases[] = { { 10, 3 }, { 24, 4 }, { 40, 4 } }; // the cap of 4 does not scale

    LookAndFeelToolbar lf;
    const int width = 90;

    for (float s : scales)
        for (auto& c : cases)
            for (bool on : { false, true })
                for (bool enabled : { true, false })
                {
                    SCOPED_TRACE (juce::String (c.height) + " high at " + juce::String (s) + (on ? " on" : "")
                                  + (enabled ? "" : " disabled"));
                    lf.scale = s;
                    juce::TextButton button ("Save");
                    button.setSize (width, c.height);
                    button.setToggleState (on, juce::dontSendNotification);
                    button.setEnabled (enabled);
                    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFF8000));
                    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF80C0FF));

                    auto rec = record (width, c.height, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, true, false); });
                    auto texts = rec.opsOfKind (Kind::text);
                    // The order matters: the dark copy must be drawn first, or it would lie over
                    // the coloured text.
                    ASSERT_EQ (texts.size(), 2u) << rec.allText();
                    auto& copy = texts[0];
                    auto& text = texts[1];

                    // A disabled button halves the alpha of the coloured text. The dark copy keeps
                    // its alpha of 0x55 in both states, unlike the copy drawn for a label.
                    const auto colour = juce::Colour (on ? 0xFFFF8000 : 0xFF80C0FF).withMultipliedAlpha (enabled ? 1.0f : 0.5f);
                    EXPECT_EQ (copy.colour().getARGB(), 0x55000000u);
                    EXPECT_EQ (text.colour(), colour);
                    EXPECT_EQ (text.font.getTypefacePtr(), regularFace());
                    EXPECT_EQ (text.font.getHeight(), 14.0f * s);

                    const float boxHeight = (float) (c.height - 2 * c.yIndent);
                    // The text is centred vertically in the box left by the indents, not placed at
                    // its top. That also holds for the 10 pixel button, whose box of 4 is lower
                    // than the font.
                    EXPECT_NEAR (text.start.y, centredBaseline (text.font, (float) c.yIndent, boxHeight), 0.01f);
                    EXPECT_NEAR (copy.start.y - text.start.y, 1.0f, 1.0e-4f);
                    EXPECT_NEAR (copy.start.x - text.start.x, 1.0f, 1.0e-4f);
                    // The text is centred in a box that starts at x = 1 and is 2 narrower than the
                    // button, 88 of 90 pixels here. The dark copy is the same text moved by one
                    // pixel, so it is not centred itself.
                    EXPECT_NEAR (text.start.x, centredStartX (text.font, "Save", 1.0f, (float) (width - 2)), 0.01f);
                }
}

TEST (LookAndFeelToolbar, ToggleTextKeepsTheContextTypefaceAtFourteenTimesScale)
{
    LookAndFeelToolbar lf;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        juce::ToggleButton toggle ("A > B");
        toggle.setSize (60, 24);
        // Bold and 30 high, so that it differs from the toolbar's own font in both typeface and
        // height. The test can then tell which of the two is kept and which is replaced.
        const auto bold = FontManager::getInstance()->getBoldFont (30.0f, false);

        auto rec = record (60, 24, [&] (juce::Graphics& g)
                           {
                               // The font must be set before the toggle is drawn, because
                               // drawToggleButton takes the typeface from the context and changes
                               // just the height.
                               g.setFont (bold);
                               lf.drawToggleButton (g, toggle, false, false);
                           });
        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 2u);
        EXPECT_EQ (texts[1].font.getTypefacePtr(), bold.getTypefacePtr());
        EXPECT_EQ (texts[1].font.getHeight(), 14.0f * s);
        EXPECT_EQ (texts[0].colour().getARGB(), 0x55000000u);
        EXPECT_EQ (texts[1].colour().getARGB(), 0xFFFFFFFFu); // the table's TextButton text colour
        // Three fills are the three layers of the face. A tick box or a tick would add further
        // paths.
        EXPECT_EQ (rec.opsOfKind (Kind::fillPath).size(), 3u); // the face, no tick box
    }
}

TEST (LookAndFeelToolbar, ToggleWidthIsMeasuredWithAThirteenPixelFontAtMost)
{
    struct Case { int height; float fontHeight; int tickWidth; };
    // The expected values fit a font of 0.6 of the height, capped at 13, and a tick column as wide
    // as the height, capped at 24. A height of 30 would give 18 and 30, so both caps apply; 20
    // gives 12 and 20, and 10 gives 6 and 10.
    const Case cases[] = { { 30, 13.0f, 24 }, { 20, 12.0f, 20 }, { 10, 6.0f, 10 } };

    LookAndFeelToolbar lf;
    // The scale is set to 2 so that a width which depended on it would miss the expected values
    // below.
    lf.scale = 2.0f; // plays no part

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        juce::ToggleButton toggle ("Copy A to B");
        // The starting width of 5 is too small for any of the results, so the check also shows
        // that the width was really changed.
        toggle.setSize (5, c.height);
        lf.changeToggleButtonWidthToFitText (toggle);
        // The width is the text measured in a plain juce::Font, plus the tick column and 8 pixels.
        // At a height of 20 that is the text width + 28.
        EXPECT_EQ (toggle.getWidth(), juce::Font (c.fontHeight).getStringWidth ("Copy A to B") + c.tickWidth + 8);
        EXPECT_EQ (toggle.getHeight(), c.height);
    }
}

TEST (LookAndFeelToolbar, LabelTextIsDrawnTwiceOnOneSpotAndDimmedWhenDisabled)
{
    LookAndFeelToolbar lf;

    for (float s : scales)
        for (bool enabled : { true, false })
        {
            SCOPED_TRACE (juce::String (s) + (enabled ? "" : " disabled"));
            lf.scale = s;
            juce::Label label ("preset", "Gentle de-ess");
            // A component without a colour of its own asks its look-and-feel, so the label has to
            // be attached for its text colour to come from the toolbar's table.
            label.setLookAndFeel (&lf);
            label.setSize (160, 40);
            label.setEnabled (enabled);
            label.setJustificationType (juce::Justification::centredLeft);
            label.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF202020));

            auto rec = record (160, 40, [&] (juce::Graphics& g) { lf.drawLabel (g, label); });
            auto ops = rec.getOps();
            // The background and two texts make three. More are allowed, because an outline may be
            // recorded even in a transparent colour.
            ASSERT_GE (ops.size(), 3u);
            EXPECT_EQ (ops[0].kind, Kind::fillRect);
            EXPECT_EQ (ops[0].colour().getARGB(), 0xFF202020u);

            auto texts = rec.opsOfKind (Kind::text);
            ASSERT_EQ (texts.size(), 2u);
            const float a = enabled ? 1.0f : 0.5f;
            // Here the dark copy is dimmed along with the text, while a disabled button leaves its
            // copy as it is.
            EXPECT_EQ (texts[0].colour(), juce::Colour (0x55000000).withMultipliedAlpha (a));
            EXPECT_EQ (texts[1].colour(), juce::Colours::white.withMultipliedAlpha (a));
            // Both texts start at the same point, so the copy does not show as an offset shadow as
            // it does on a button; it lies under the text.
            EXPECT_EQ (texts[0].start, texts[1].start);
            EXPECT_EQ (texts[1].font.getHeight(), 14.0f * s);
            // Left-justified text starts at the very edge of the label, so no horizontal inset may
            // be added when it is drawn.
            EXPECT_FLOAT_EQ (texts[1].start.x, 0.0f);

            // While the editor is open the label must paint its background and nothing else, or
            // the old text would show together with the one being typed.
            label.showEditor();
            auto editing = record (160, 40, [&] (juce::Graphics& g) { lf.drawLabel (g, label); });
            EXPECT_EQ (editing.getOps().size(), 1u);
            // Passing true discards the editor's content, so the label's text stays as it was. The
            // label is then detached, since JUCE expects no component to refer to a look-and-feel
            // that is being deleted.
            label.hideEditor (true);
            label.setLookAndFeel (nullptr);
        }
}

//==============================================================================
// The preset box

TEST (LookAndFeelToolbar, PresetBoxIsAnUnpressedFaceThatHandsItsMenuColourToTheList)
{
    LookAndFeelToolbar lf;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.setSize (40, 20);
        box.setColour (juce::TextButton::buttonColourId, faceBase);
        // Set on the box and not on the look-and-feel, so that the later lookup through lf shows
        // whether the colour was passed on.
        box.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF102030));

        for (bool enabled : { true, false })
        {
            box.setEnabled (enabled);
            // The first flag says that the button is down, yet the expected colours are those of
            // an unpressed face, so drawComboBox must disregard it.
            auto image = renderOnTransparent (40, 20, [&] (juce::Graphics& g)
                                              { lf.drawComboBox (g, 40, 20, true, 30, 0, 10, 20, box); });
            expectFacePixels (image, faceColours (faceBase, false, enabled));
        }

        // The lookup goes to the look-and-feel, not to the box: the box's menu colour has replaced
        // the table's 0xff323232 there. This is shared state, so boxes with different menu colours
        // on one look-and-feel overwrite each other's value.
        EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFF102030u);

        // The box's text label is its first child, created through the look-and-feel. The cast and
        // the check stop the test if that arrangement changes, before the pointer is used.
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        box.setSize (200, 30);
        lf.positionComboBoxText (box, *label);
        // The label keeps one pixel free above and below, 30 - 2 = 28, and scaled margins at the
        // sides. At scale 1 the fractions are cut off, which gives x = 8 and a width of 200 - 16 =
        // 184.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (trunc (8.5f, s), 1, 200 - trunc (16.5f, s), 28));
        EXPECT_EQ (label->getFont().getHeight(), 14.0f * s);

        // An item with id 3 is selected first, so that the 0 expected below shows a deliberate
        // choice: the list is not asked to bring the selected item into view.
        box.addItem ("Default", 3);
        box.setSelectedId (3, juce::dontSendNotification);
        auto options = lf.getOptionsForComboBoxPopupMenu (box, *label);
        EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
        // The list is at least as wide as the box, so it does not open narrower than the control
        // it belongs to.
        EXPECT_EQ (options.getMinimumWidth(), 200);
        box.setLookAndFeel (nullptr);

        // createComboBoxTextBox returns a new label that the caller owns, so the unique_ptr has to
        // delete it.
        std::unique_ptr<juce::Label> made (lf.createComboBoxTextBox (box));
        EXPECT_TRUE (made->getName().isEmpty() && made->getText().isEmpty());
    }
}

//==============================================================================
// The drop-down list

TEST (LookAndFeelToolbar, ItemSizesFollowTheScaledFontAndSeparatorsTheStandardHeight)
{
    LookAndFeelToolbar lf;
    const juce::String text ("Gentle de-ess");

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        // The row is 1.5 times the font height, rounded to the nearest pixel. Scale 1 gives 21.
        const int expectedHeight = juce::roundToInt (14.0f * s * 1.5f);

        // The heights cover no standard height (-1 and 0), values below the text row's own height
        // and one above it at small scales. Text rows must come out the same for all of them.
        for (int standard : { -1, 0, 10, 25, 60 })
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize (text, false, standard, w, h);
            EXPECT_EQ (h, expectedHeight) << "standard " << standard;
            // The width allows twice the row height beside the text, which is 42 pixels at scale
            // 1. It therefore grows with the scale even for an empty text.
            EXPECT_EQ (w, FontManager::getInstance()->getRegularFont (14.0f * s, false).getStringWidth (text) + 2 * h);

            // For a separator the text and the scale play no part. The height is half the standard
            // height in whole pixels, so 25 gives 12, and it falls back to 10 when the standard
            // height is zero or negative.
            lf.getIdealPopupMenuItemSize (text, true, standard, w, h);
            EXPECT_EQ (w, 50);
            EXPECT_EQ (h, standard > 0 ? standard / 2 : 10) << "standard " << standard;
        }
    }

    // A worked value next to the formula: 14 * 1.25 * 1.5 = 26.25, which rounds to 26.
    lf.scale = 1.25f;
    int w = 0, h = 0;
    lf.getIdealPopupMenuItemSize (text, false, 0, w, h);
    EXPECT_EQ (h, 26);
}

TEST (LookAndFeelToolbar, SeparatorIsADarkAndALightRowInsetByScaledMargins)
{
    const juce::Colour grey (0xFF808080);
    LookAndFeelToolbar lf;

    for (float s : scales)
        for (int height : { 10, 12, 25 })
        {
            SCOPED_TRACE (juce::String (height) + " high at " + juce::String (s));
            lf.scale = s;
            // The row starts at 7 rather than 0, so a separator placed relative to the image
            // instead of its own area would be found in the wrong row.
            const int width = 200, top = 7, m = trunc (15.5f, s);
            // The division is in whole pixels. A height of 10 puts the dark line in row 7 + 5 - 1
            // = 11, and 25 puts it in row 7 + 12 - 1 = 18.
            const int dark = top + height / 2 - 1;

            juce::Image image (juce::Image::ARGB, width, 50, true);
            {
                juce::Graphics g (image);
                // The middle grey lets both lines show: the translucent black one darkens it and
                // the translucent white one lightens it. On white or black one of the two would
                // disappear.
                g.fillAll (grey);
                lf.drawPopupMenuItem (g, { 0, top, width, height }, true, true, false, false, false, {}, {}, nullptr, nullptr);
            }

            // The last argument is the final column before the right margin. With a width of 200
            // and a margin of 15 at scale 1, the lines run from column 15 to 184, the same
            // distance from either side.
            checks::expectEtchedSeparator (image, grey, juce::Colour (0x33000000), juce::Colour (0x22FFFFFF), dark, m,
                                           width - m - 1);
        }

    // A row too low for the lines never draws above itself.
    checks::expectLowSeparatorRowsStayInside (lf);
}

TEST (LookAndFeelToolbar, ItemRowsHighlightTickArrowAndTextColumns)
{
    LookAndFeelToolbar lf;
    const juce::Colour custom (0xFF40C040);

    for (float s : scales)
        for (bool highlighted : { false, true })
            for (bool active : { true, false })
            {
                SCOPED_TRACE (juce::String (s) + (highlighted ? " highlighted" : "") + (active ? "" : " inactive"));
                lf.scale = s;
                const juce::Rectangle<int> area (0, 5, 240, 30);

                auto rec = record (240, 40, [&] (juce::Graphics& g)
                                   {
                                       // The row is ticked, has a sub-menu, a shortcut and its own
                                       // text colour, but no icon, so that the columns are filled
                                       // together and a shift in one shows against the others.
                                       lf.drawPopupMenuItem (g, area, false, active, highlighted, true, true, "Vocal air",
                                                             "Ctrl+V", nullptr, &custom);
                                   });

                // Measurements start from the area less one pixel on each side: (0, 5, 240, 30)
                // becomes (1, 6, 238, 28).
                const auto r = area.reduced (1);
                // Highlighting takes precedence over the item's own colour, so the custom green
                // shows just in rows that are not highlighted.
                auto textColour = highlighted ? juce::Colour (0xFFFFFFFF) : custom;

                // An inactive row has its text alpha set to 0.3, not multiplied by it. Tick and
                // text share this colour, so both fade together.
                if (! active)
                    textColour = textColour.withAlpha (0.3f); // as Graphics::setOpacity sets it
                auto fills = rec.opsOfKind (Kind::fillRect);

                // The highlight is the one filled rectangle of a row. It covers the reduced area,
                // which leaves a one pixel border, and its colour comes from the table.
                if (highlighted)
                {
                    ASSERT_EQ (fills.size(), 1u);
                    EXPECT_EQ (fills[0].bounds, r.toFloat());
                    EXPECT_EQ (fills[0].colour().getARGB(), 0x99222222u);
                }
                else
                {
                    EXPECT_TRUE (fills.empty());
                }

                auto paths = rec.opsOfKind (Kind::fillPath);
                ASSERT_EQ (paths.size(), 2u); // tick and sub-menu arrow

                // The tick fits the icon column (5/4 of the inner height) less trunc (4.5 s).
                const int iconWidth = (5 * r.getHeight()) / 4;
                // With an inner height of 28 the icon column is 5 * 28 / 4 = 35 wide. At scale 1
                // it is reduced by 4 on each side, which leaves a box of 27 x 20 at (5, 10).
                const auto iconBox = juce::Rectangle<int> (r.getX(), r.getY(), iconWidth, r.getHeight())
                                         .reduced (trunc (4.5f, s)).toFloat();
                EXPECT_TRUE (iconBox.expanded (0.01f).contains (paths[0].bounds)) << paths[0].bounds.toString();
                // The tick keeps its proportions, so it fills the box in one direction and may
                // fall short in the other. Accepting either width or height keeps the check
                // independent of the shape of the tick.
                EXPECT_TRUE (juce::approximatelyEqual (paths[0].bounds.getHeight(), iconBox.getHeight())
                             || juce::approximatelyEqual (paths[0].bounds.getWidth(), iconBox.getWidth()));
                EXPECT_EQ (paths[0].colour(), textColour);

                // The arrow: 0.6 of the font's ascent high, its column at the right.
                const float arrowH = 0.6f * lf.getPopupMenuFont().getAscent();
                // The column's position is a whole number, while the arrow itself keeps its
                // fractional height. With a height of 7.8, for example, the column would start at
                // 239 - 7 = 232.
                const int arrowX = r.getRight() - (int) arrowH;
                EXPECT_NEAR (paths[1].bounds.getX(), (float) arrowX, 1.0e-3f);
                EXPECT_NEAR (paths[1].bounds.getHeight(), arrowH, 1.0e-3f);
                EXPECT_NEAR (paths[1].bounds.getWidth(), 0.6f * arrowH, 1.0e-3f);
                EXPECT_NEAR (paths[1].bounds.getCentreY(), (float) (r.getY() + r.getHeight() / 2), 1.0e-3f);

                auto texts = rec.opsOfKind (Kind::text);
                ASSERT_EQ (texts.size(), 2u) << rec.allText();
                // The recorder returns "Vocal air" without its space, so the expected string has
                // none either.
                EXPECT_EQ (texts[0].text, "Vocalair");
                EXPECT_EQ (texts[0].colour(), textColour);
                EXPECT_EQ (texts[0].font.getHeight(), 14.0f * s);
                // The text starts where the icon column ends, at 1 + 35 = 36, whatever the scale,
                // because that column depends on the row height alone.
                EXPECT_NEAR (texts[0].start.x, (float) (r.getX() + iconWidth), 1.0e-3f);

                // The shortcut ends at the text column's right: the arrow column and trunc (3.5 s) before the edge.
                EXPECT_EQ (texts[1].text, "Ctrl+V");
                EXPECT_EQ (texts[1].font.getHeight(), 11.0f * s);
                // The shortcut is aligned to the right, so its end is checked: the start plus the
                // measured width. If the arrow column began at 232, it would end at 232 - 3 = 229
                // at scale 1.
                EXPECT_NEAR (texts[1].start.x + texts[1].font.getStringWidthFloat ("Ctrl+V"), (float) (arrowX - trunc (3.5f, s)), 0.5f);
            }
}

TEST (LookAndFeelToolbar, AnIconReplacesTheTickAtFullStrengthInsideTheIconColumn)
{
    LookAndFeelToolbar lf;
    juce::DrawableRectangle icon; // larger than the column: shrunk to fit, centred
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 80, 80)));
    icon.setFill (juce::Colours::red);

    for (float s : scales)
        for (bool active : { true, false })
        {
            SCOPED_TRACE (juce::String (s) + (active ? "" : " inactive"));
            lf.scale = s;
            const juce::Rectangle<int> area (0, 0, 200, 32);
            // The inner area is 30 high, so the icon column is 150 / 4 = 37 wide in whole pixels.
            // At scale 1 the reduction by 4 leaves 29 x 22, far less than the 80 x 80 icon.
            const auto r = area.reduced (1);
            const auto iconArea = juce::Rectangle<int> (r.getX(), r.getY(), (5 * r.getHeight()) / 4, r.getHeight())
                                      .reduced (trunc (4.5f, s)).toFloat();

            auto rec = record (200, 40, [&] (juce::Graphics& g)
                               { lf.drawPopupMenuItem (g, area, false, active, false, true, false, "Linked", {}, &icon, nullptr); });
            // Drawing at a lower opacity would open a transparency layer. None may be recorded, so
            // an inactive row fades its text but not its icon.
            EXPECT_TRUE (rec.opsOfKind (Kind::beginLayer).empty()); // drawn at opacity 1 in any row

            auto paths = rec.opsOfKind (Kind::fillPath);
            // The row is also marked as ticked, so a single path shows that the icon takes the
            // place of the tick rather than joining it.
            ASSERT_EQ (paths.size(), 1u); // the icon, no tick
            EXPECT_EQ (paths[0].colour(), juce::Colours::red);
            EXPECT_TRUE (iconArea.expanded (0.01f).contains (paths[0].bounds)) << paths[0].bounds.toString();
            EXPECT_NEAR (paths[0].bounds.getCentreX(), iconArea.getCentreX(), 0.01f);
            // The square icon is limited by the shorter side of its box: of 29 x 22 at scale 1 it
            // takes 22 and is centred across the rest.
            EXPECT_NEAR (paths[0].bounds.getHeight(), juce::jmin (iconArea.getWidth(), iconArea.getHeight()), 0.01f);
        }
}

TEST (LookAndFeelToolbar, ListBackgroundHeaderAndScrollArrows)
{
    LookAndFeelToolbar lf;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;

        // A dark fill with a faint frame, light along the top and left.
        auto image = renderOnTransparent (100, 60, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 100, 60); });
        const auto fill = juce::Colour (0xFF323232);
        EXPECT_EQ (image.getPixelAt (50, 30), fill);
        EXPECT_LT (image.getPixelAt (99, 30).getBrightness(), fill.getBrightness()); // black frame, right
        EXPECT_LT (image.getPixelAt (50, 59).getBrightness(), fill.getBrightness()); // black frame, bottom
        // Opposite edges are compared with each other instead of with fixed values, so the test
        // requires a lighter top and left without tying down the exact blend.
        EXPECT_GT (image.getPixelAt (50, 0).getBrightness(), image.getPixelAt (50, 59).getBrightness());
        EXPECT_GT (image.getPixelAt (0, 30).getBrightness(), image.getPixelAt (99, 30).getBrightness());

        // The header area starts at x = 10, so the text position below can show that the indent is
        // added to the area's own left edge.
        auto header = record (200, 30, [&] (juce::Graphics& g) { lf.drawPopupMenuSectionHeader (g, { 10, 0, 200, 30 }, "Factory"); });
        auto texts = header.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (texts[0].colour().getARGB(), 0xFFDDDDDDu);
        EXPECT_EQ (texts[0].font.getTypefacePtr(), FontManager::getInstance()->getBoldTypeFace (false));
        EXPECT_EQ (texts[0].font.getHeight(), 14.0f * s);
        EXPECT_FLOAT_EQ (texts[0].start.x, (float) (10 + trunc (4.0f, s)));
        // Baseline plus descent is the bottom of the text line. It is placed at three quarters of
        // the height, 0.75 * 30 = 22.5, cut to 22.
        EXPECT_NEAR (texts[0].start.y + texts[0].font.getDescent(), (float) (int) (0.75f * 30.0f), 0.5f);

        for (bool up : { true, false })
        {
            auto arrow = renderOnTransparent (100, 20, [&] (juce::Graphics& g) { lf.drawPopupMenuUpDownArrow (g, 100, 20, up); });
            // The band is solid half way down and fades toward the items.
            EXPECT_EQ (arrow.getPixelAt (5, up ? 8 : 12).getAlpha(), 255);
            // The fade runs away from the outer end of the list: an upward arrow is nearly clear
            // in its lower rows, a downward one in its upper rows.
            EXPECT_LT (arrow.getPixelAt (5, up ? 18 : 1).getAlpha(), 60);
            // The triangle: lighter than the band at its middle, pointing the right way.
            const auto band = arrow.getPixelAt (5, 9).getBrightness();
            // Column 5 shows the band alone and column 50 crosses the triangle, so comparing them
            // within one row cancels the band's own gradient.
            EXPECT_GT (arrow.getPixelAt (50, 9).getBrightness(), band + 0.2f);
            EXPECT_GT (arrow.getPixelAt (50, up ? 8 : 10).getBrightness(), band + 0.2f);
            // Five pixels left of the middle, on the side of the tip, the triangle has already
            // narrowed and the band must show. Together with the lighter middle this distinguishes
            // a triangle from a plain bar.
            EXPECT_NEAR (arrow.getPixelAt (45, up ? 8 : 10).getBrightness(), arrow.getPixelAt (5, up ? 8 : 10).getBrightness(), 0.02f);
        }
    }
}

//==============================================================================
// Text editors

TEST (LookAndFeelToolbar, TextEditorFaceAndOutlineByFocus)
{
    LookAndFeelToolbar lf;
    juce::TextEditor editor;
    editor.setLookAndFeel (&lf);
    editor.setSize (100, 20);

    auto face = record (100, 20, [&] (juce::Graphics& g) { lf.fillTextEditorBackground (g, 100, 20, editor); });
    // The background is one rounded rectangle and nothing else. Frame and bevel belong to
    // drawTextEditorOutline, which is recorded separately below.
    ASSERT_EQ (face.getOps().size(), 1u);
    EXPECT_TRUE (Rec::pathsMatch (face.getOps()[0].path, Rec::roundedRect ({ 0, 0, 100, 20 }, 2.0f)));
    EXPECT_EQ (face.getOps()[0].colour(), juce::Colours::white);

    // Without focus: a 1-px frame in the transparent outline colour and a 3-px bevel.
    auto outline = record (100, 20, [&] (juce::Graphics& g) { lf.drawTextEditorOutline (g, 100, 20, editor); });
    ASSERT_FALSE (outline.getOps().empty());
    EXPECT_EQ (outline.getOps()[0].colour().getARGB(), 0x00000000u);
    // The first recorded shape is the top edge of the frame, one pixel high over the full width.
    // It is recorded although its colour is fully transparent.
    EXPECT_EQ (outline.getOps()[0].bounds, juce::Rectangle<float> (0, 0, 100, 1));

    editor.setEnabled (false);
    // A disabled editor draws no outline at all, neither frame nor bevel.
    auto disabled = record (100, 20, [&] (juce::Graphics& g) { lf.drawTextEditorOutline (g, 100, 20, editor); });
    EXPECT_TRUE (disabled.getOps().empty());
    editor.setLookAndFeel (nullptr);
}

//==============================================================================
// Tooltips

TEST (LookAndFeelToolbar, TooltipBoxIsTheTruncatedLayoutPlusScaledPaddingBesideTheMouse)
{
    const juce::String tips[] = { "Undo", "Copy A to B",
                                  "Depth sets both the target distance and the maximum reduction of the band, "
                                  "so one control shapes how hard and how far the edges are pulled down." };
    LookAndFeelToolbar lf;
    // The screen is far larger than the box, so the position below is the plain offset from the
    // mouse, with no correction at an edge.
    const juce::Rectangle<int> screen (0, 0, 4000, 3000);

    for (float s : scales)
        for (auto& tip : tips)
        {
            SCOPED_TRACE (juce::String (s) + " " + tip.substring (0, 12));
            lf.scale = s;

            // The same layout built here with JUCE's text layout, not with the look-and-feel's.
            juce::AttributedString string;
            string.setJustification (juce::Justification::centred);
            string.append (tip, FontManager::getInstance()->getRegularFont (13.0f * s, false), juce::Colours::black);
            juce::TextLayout layout;
            // The width limit is in whole pixels, 360 at scale 1. Balanced line lengths make the
            // lines of a wrapped tip similar in width, so the box can be narrower than the limit.
            layout.createLayoutWithBalancedLineLengths (string, (float) trunc (360.5f, s));
            EXPECT_LE (layout.getWidth(), (float) trunc (360.5f, s));

            const juce::Point<int> mouse (300, 200);
            auto bounds = lf.getTooltipBounds (tip, mouse, screen);
            EXPECT_EQ (bounds.getPosition(), mouse + juce::Point<int> (trunc (10.5f, s), trunc (10.5f, s)));
            // The layout size is cut to whole pixels before the padding is added. A layout 71.6
            // wide gives 71 + 16 = 87 at scale 1; rounding the sum instead would give 88.
            EXPECT_EQ (bounds.getWidth(), (int) layout.getWidth() + trunc (16.5f, s));
            EXPECT_EQ (bounds.getHeight(), (int) layout.getHeight() + trunc (8.5f, s));

            // Makes sure that the long tip really wraps. If it fitted on one line, the test would
            // no longer cover the height of several lines.
            if (tip.length() > 50)
            {
                EXPECT_GT (layout.getNumLines(), 1);
            }
        }
}

TEST (LookAndFeelToolbar, TooltipNearTheScreenEdgeMovesInsideWithItsSize)
{
    LookAndFeelToolbar lf;
    const juce::String tip ("Copy B to A");

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        const juce::Rectangle<int> screen (0, 0, 1920, 1080);
        // Placed where there is room on every side, this box supplies the reference size. Near an
        // edge the box may move but must not shrink, which would cut off its text.
        const auto free = lf.getTooltipBounds (tip, { 500, 500 }, screen);

        struct Case { juce::Point<int> mouse; };
        // The mouse is placed at the right edge, at the bottom edge, in the last pixel of the
        // screen and near the top right corner. In the last pixel, moving the box inside in both
        // directions would put it under the pointer.
        const Case cases[] = { { { 1915, 500 } }, { { 500, 1075 } }, { { 1919, 1079 } }, { { 1900, 2 } } };

        for (auto& c : cases)
        {
            auto bounds = lf.getTooltipBounds (tip, c.mouse, screen);
            EXPECT_EQ (bounds.getWidth(), free.getWidth());
            EXPECT_EQ (bounds.getHeight(), free.getHeight());
            EXPECT_TRUE (screen.contains (bounds)) << bounds.toString();
            // The pointer must stay outside the box even after the box was moved, so clamping to
            // the screen alone is not enough.
            EXPECT_FALSE (bounds.contains (c.mouse)) << bounds.toString();
        }
    }
}

TEST (LookAndFeelToolbar, TooltipIsAFramedWhiteBoxWithItsTextInside)
{
    LookAndFeelToolbar lf;
    const juce::String tip ("Copy A to B");

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        // Only the size is used here, so an empty mouse position and an empty screen will do;
        // without an area the box is not moved.
        auto bounds = lf.getTooltipBounds (tip, {}, {});
        const int w = bounds.getWidth(), h = bounds.getHeight();

        auto image = renderOnTransparent (w, h, [&] (juce::Graphics& g) { lf.drawTooltip (g, tip, w, h); });
        // Black with an alpha of 0x4C over white gives 255 - 76 = 179 per channel, the grey
        // expected along the edges.
        const auto frame = juce::Colours::white.overlaidWith (juce::Colour (0x4C000000));
        EXPECT_TRUE (pixels::near (image.getPixelAt (0, h / 2), frame));
        EXPECT_TRUE (pixels::near (image.getPixelAt (w - 1, h / 2), frame));
        EXPECT_TRUE (pixels::near (image.getPixelAt (w / 2, 0), frame));
        // Two pixels in from the corner the box must be pure white, so the frame may not reach
        // that far or blur into the box.
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::white);

        // The ink is centred in the box, with the padding around it.
        auto ink = darkPixelBounds (image, 0.5f);
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_NEAR (ink.getCentreX(), w / 2, 2);
        // The vertical margin grows with the scale, since the inked part of a line need not be
        // centred in its line height, and that difference grows with the font.
        EXPECT_NEAR (ink.getCentreY(), h / 2, 2 * s + 1);
        // Half of the horizontal padding lies on either side. At scale 1 that is 16 / 2 = 8, and
        // one pixel less is allowed for smoothed glyph edges.
        EXPECT_GE (ink.getX(), trunc (16.5f, s) / 2 - 1);
    }
}

TEST (TooltipPlacement, KeepsTheOffsetWhereItFitsAndNeverShrinks)
{
    const juce::Rectangle<int> area (100, 50, 800, 600); // right 900, bottom 650

    // The expected rectangle is given in full, so a change of size counts as a failure just like a
    // wrong position.
    struct Case { const char* name; juce::Point<int> mouse; juce::Point<int> size; juce::Rectangle<int> expected; };
    // With an offset of 10, the right edge case starts at 860 and would end at 980, so it moves
    // back to 900 - 120 = 780. In the corner the box would move to (780, 610) and cover the
    // pointer at (890, 640), so it goes above it: 640 - 10 - 40 = 590. A box larger than the area
    // is aligned to its left or top and keeps its size.
    const Case cases[] = {
        { "room everywhere", { 300, 300 }, { 120, 40 }, { 310, 310, 120, 40 } },
        { "right edge", { 850, 300 }, { 120, 40 }, { 780, 310, 120, 40 } },
        { "bottom edge", { 300, 640 }, { 120, 40 }, { 310, 610, 120, 40 } },
        { "left of the area", { 20, 300 }, { 120, 40 }, { 100, 310, 120, 40 } },
        { "bottom right corner: above the pointer", { 890, 640 }, { 120, 40 }, { 780, 590, 120, 40 } },
        { "wider than the area", { 300, 300 }, { 1000, 40 }, { 100, 310, 1000, 40 } },
        { "taller than the area", { 300, 300 }, { 120, 900 }, { 310, 50, 120, 900 } },
        { "no area", { 5000, 5000 }, { 120, 40 }, { 5010, 5010, 120, 40 } },
    };

    for (auto& c : cases)
    {
        // An empty rectangle stands for having no area to stay in. The case is recognised by its
        // name, so changing that text in the table means changing it here too.
        const auto parent = juce::String (c.name) == "no area" ? juce::Rectangle<int>() : area;
        EXPECT_EQ (TooltipPlacement::besideMouse (c.mouse, 10, c.size, parent), c.expected) << c.name;
    }
}
