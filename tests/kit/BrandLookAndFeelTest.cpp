/*
 * Checks how the brand look-and-feel paints sliders, menus and value labels, and which colours and
 * defaults it starts with. Three kinds of evidence are used: pixels of a slider rendered into an
 * image, the bounds and opacity an asset holds after a painter has run, and the text operations
 * caught by a recording graphics context. The slider tests share one helper that pairs a slider
 * with its look-and-feel, and a table that gives the expected asset rectangle and opacity for each
 * linear mode at five positions.
 */
#include "BD_LookAndFeel.h"
#include "FontManager.h"
#include "KitFixtures.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace KitFixtures;

namespace
{
/** A slider of range 0..1 painted by its own brand look-and-feel. */
struct PaintedSlider
{
    PaintedSlider (juce::Slider::SliderStyle style, int w, int h)
    {
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 54, 18);
        slider.setRange (0.0, 1.0, 0.0);
        slider.setLookAndFeel (&lf);
        slider.setSize (w, h);
    }
    // The look-and-feel is not owned by the slider, so the slider lets go of it before either
    // member is destroyed.
    ~PaintedSlider() { slider.setLookAndFeel (nullptr); }

    // Renders the slider through its normal paint path without a window. The image starts
    // transparent, so pixels that nothing painted stay at zero alpha.
    juce::Image snapshot()
    {
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g (image);
        slider.paintEntireComponent (g, true);
        return image;
    }

    // Declared before the slider so that it is destroyed after it.
    BD_LookAndFeel lf;
    juce::Slider slider;
};

/** Counts the asset's repaint notices. */
struct NoticeCounter : BD_Asset::Listener
{
    // Counts every notice, whichever asset sent it, so a counter should listen to one asset only.
    void assetNeedsRepaint (BD_Asset*) override { ++notices; }
    int notices = 0;
};

// One linear mode with its five expected results. Moving modes share out the width the asset
// leaves free: 200 - 100 = 100, so moveRight at 0.25 has x = 10 + 25 = 35. Growing modes scale one
// side and keep an edge or the centre: growUp at 0.25 is 25 high with its bottom still at 120, so
// y = 95, while growVertically centres the same height on 70, so y = 57.5.
struct ModeRow
{
    int mode;
    struct Cell
    {
        juce::Rectangle<float> r;
        float opacity; // -1: the asset keeps its opacity
    } cells[5];
};

// Drawing area (10, 20, 200, 100), asset width 100, at p = 0, .25, .5, .75, 1.
const ModeRow modeTable[] = {
    {BD_LookAndFeel::fixed,
     {{{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::moveRight,
     {{{10.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{35.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{60.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{85.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{110.0f, 20.0f, 100.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::moveLeft,
     {{{110.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{85.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{60.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{35.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 100.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::growDown,
     {{{10.0f, 20.0f, 200.0f, 0.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 25.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 50.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 75.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::growUp,
     {{{10.0f, 120.0f, 200.0f, 0.0f}, -1.0f},
      {{10.0f, 95.0f, 200.0f, 25.0f}, -1.0f},
      {{10.0f, 70.0f, 200.0f, 50.0f}, -1.0f},
      {{10.0f, 45.0f, 200.0f, 75.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::growRight,
     {{{10.0f, 20.0f, 0.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 50.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 150.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::growLeft,
     {{{210.0f, 20.0f, 0.0f, 100.0f}, -1.0f},
      {{160.0f, 20.0f, 50.0f, 100.0f}, -1.0f},
      {{110.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{60.0f, 20.0f, 150.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::growHorizontally,
     {{{110.0f, 20.0f, 0.0f, 100.0f}, -1.0f},
      {{85.0f, 20.0f, 50.0f, 100.0f}, -1.0f},
      {{60.0f, 20.0f, 100.0f, 100.0f}, -1.0f},
      {{35.0f, 20.0f, 150.0f, 100.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::growVertically,
     {{{10.0f, 70.0f, 200.0f, 0.0f}, -1.0f},
      {{10.0f, 57.5f, 200.0f, 25.0f}, -1.0f},
      {{10.0f, 45.0f, 200.0f, 50.0f}, -1.0f},
      {{10.0f, 32.5f, 200.0f, 75.0f}, -1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, -1.0f}}},
    {BD_LookAndFeel::fadeIn,
     {{{10.0f, 20.0f, 200.0f, 100.0f}, 0.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.25f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.5f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.75f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f}}},
    {BD_LookAndFeel::fadeOut,
     {{{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.75f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.5f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.25f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.0f}}},
    {BD_LookAndFeel::fadeInFirstHalf,
     {{{10.0f, 20.0f, 200.0f, 100.0f}, 0.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.5f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f}}},
    {BD_LookAndFeel::fadeOutSecondHalf,
     {{{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 1.0f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.5f},
      {{10.0f, 20.0f, 200.0f, 100.0f}, 0.0f}}},
};
} // namespace

TEST (BD_LookAndFeel, RotaryAngleFollowsTheProportionalPositionSkewIncluded)
{
    RestoreClassic restore;
    const auto pointer = COLORS.getColor (COL_FREQ_POINTER_FILL);
    struct Case
    {
        // The proportion is the normalized value raised to the skew: 0.25 to the power 0.5 is 0.5,
        // half of the sweep from -90 to +90, so the pointer stands at the top just as for 0.5
        // without skew.
        double skew, value;
        juce::Point<int> pointerPixel; // at scale 2: pixels are design units
    };
    const Case cases[] = {
        {1.0, 0.0, {20, 100}},  // -90 degrees: pointer on the left
        {1.0, 0.5, {100, 20}},  // 0: at the top
        {1.0, 1.0, {180, 100}}, // +90: on the right
        {0.5, 0.25, {100, 20}}, // skewed: 0.25 sits half way along the sweep
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.skew) + " " + juce::String (c.value));
        // The slider is square with its centre at (100, 100), and the probed pixels lie 80 from
        // it, left, above and right.
        PaintedSlider knob (juce::Slider::RotaryVerticalDrag, 200, 200);
        auto asset = makeKnob ("rotary_probe");
        knob.lf.setAsset (asset, 0);
        knob.lf.setRotaryParameters (-90.0f, 90.0f, true);
        knob.lf.setScale (2.0f);
        knob.slider.setSkewFactor (c.skew);
        knob.slider.setValue (c.value, juce::dontSendNotification);

        // A full paint is used here, so the angle has to come through the slider's own call to the
        // painter with its proportional position.
        const auto image = knob.snapshot();
        EXPECT_EQ (image.getPixelAt (c.pointerPixel.x, c.pointerPixel.y), pointer);
    }
}

TEST (BD_LookAndFeel, LinearModesPlaceAndFadeTheAssetByTheirTable)
{
    PaintedSlider bar (juce::Slider::LinearBarVertical, 220, 140);
    auto asset = makeKnob ("linear_probe"); // 100 pixels wide at scale 1
    bar.lf.setAsset (asset, 0);
    bar.lf.setScale (1.0f);
    // Padding is given as fractions of the slider's size: 10 of 220 at the left and right and 20
    // of 140 at the top and bottom leave the area (10, 20, 200, 100) on which the table is built.
    bar.lf.setPadding (10.0f / 220.0f, 10.0f / 220.0f, 20.0f / 140.0f, 20.0f / 140.0f);
    const float ps[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

    juce::Image image (juce::Image::ARGB, 220, 140, true);
    juce::Graphics g (image);
    for (auto& row : modeTable)
    {
        bar.lf.setLinearDirection (row.mode);
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE ("mode " + juce::String (row.mode) + " at p " + juce::String (ps[i]));
            // Set afresh before each paint, as a fading mode leaves its own opacity behind. 0.42
            // occurs nowhere in the table, so finding it afterwards shows that the mode did not
            // touch the opacity.
            asset->setAlphaSilently (0.42f);
            bar.slider.setValue (ps[i], juce::dontSendNotification);
            // The three position arguments are all 0 while the slider's value changes, so the
            // expected results can only be met by a painter that works from the slider itself.
            bar.lf.drawLinearSlider (g, 0, 0, 220, 140, 0.0f, 0.0f, 0.0f, juce::Slider::LinearBarVertical, bar.slider);

            // The painter stores the rectangle it chose in the asset, so the placement can be read
            // back without looking at pixels.
            const auto r = asset->stacks[0]->bounds;
            const auto& want = row.cells[i];
            EXPECT_NEAR (r.getX(), want.r.getX(), 1.0e-3f);
            EXPECT_NEAR (r.getY(), want.r.getY(), 1.0e-3f);
            EXPECT_NEAR (r.getWidth(), want.r.getWidth(), 1.0e-3f);
            EXPECT_NEAR (r.getHeight(), want.r.getHeight(), 1.0e-3f);
            // A negative table entry stands for an untouched opacity and is compared with the 0.42
            // set above.
            EXPECT_NEAR (asset->alpha, want.opacity < 0.0f ? 0.42f : want.opacity, 1.0e-6f);
        }
    }
}

TEST (BD_LookAndFeel, LinearPositionIsMappedOntoMinMaxAndOtherModesAreFixed)
{
    PaintedSlider bar (juce::Slider::LinearBarVertical, 100, 100);
    auto asset = makeKnob ("mapped_probe");
    bar.lf.setAsset (asset, 0);
    // Position 0 must land on 0.2 and position 1 on 0.8. With fadeIn the opacity equals the mapped
    // position, which makes the mapping directly readable.
    bar.lf.setMinMaxVal (0.2f, 0.8f);
    bar.lf.setLinearDirection (BD_LookAndFeel::fadeIn);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);

    for (auto [value, opacity] : {std::pair{0.0, 0.2f}, {1.0, 0.8f}})
    {
        bar.slider.setValue (value, juce::dontSendNotification);
        bar.lf.drawLinearSlider (g, 0, 0, 100, 100, 0, 0, 0, juce::Slider::LinearBarVertical, bar.slider);
        EXPECT_NEAR (asset->alpha, opacity, 1.0e-6f);
    }

    // A mode outside 0..12 behaves as fixed: the whole area, opacity untouched.
    bar.lf.setMinMaxVal (0.0f, 1.0f);
    bar.lf.setLinearDirection (13);
    // The last fade left 0.8 here, so a different value is set to show that fixed does not alter
    // it.
    asset->setAlphaSilently (0.5f);
    bar.lf.drawLinearSlider (g, 0, 0, 100, 100, 0, 0, 0, juce::Slider::LinearBarVertical, bar.slider);
    // No padding was set, so the area is the whole slider.
    EXPECT_EQ (asset->stacks[0]->bounds, juce::Rectangle<float> (0, 0, 100, 100));
    EXPECT_EQ (asset->alpha, 0.5f);
}

TEST (BD_LookAndFeel, FadingModesPaintWithoutAskingForAnotherPaint)
{
    // Setting the opacity with a repaint notice from inside the painter would
    // make the slider repaint for ever.
    PaintedSlider bar (juce::Slider::LinearBarVertical, 100, 100);
    auto asset = makeKnob ("quiet_probe");
    NoticeCounter counter;
    asset->addListener (&counter);
    bar.lf.setAsset (asset, 0);
    bar.slider.setValue (0.5, juce::dontSendNotification);

    for (int mode : {BD_LookAndFeel::fadeIn, BD_LookAndFeel::fadeOut, BD_LookAndFeel::fadeInFirstHalf,
                     BD_LookAndFeel::fadeOutSecondHalf})
    {
        // At 0.5 the first two modes give opacity 0.5 and the last two give 1, so the opacity
        // really changes between these paints and a notice would have had a cause.
        bar.lf.setLinearDirection (mode);
        bar.snapshot();
    }
    EXPECT_EQ (counter.notices, 0);
    // The counter is declared after the asset and so is destroyed first; it has to be taken off
    // the list before that.
    asset->removeListener (&counter);
}

TEST (BD_LookAndFeel, ASliderWithAnEmptyRangeGetsNoNaNPosition)
{
    PaintedSlider bar (juce::Slider::LinearBarVertical, 100, 100);
    auto asset = makeKnob ("empty_range_probe");
    bar.lf.setAsset (asset, 0);
    bar.slider.setRange (0.5, 0.5, 0.0); // max = min: (value - min) / (max - min) is 0 / 0
    // An empty range counts as position 0, and the same value then feeds every mode below.
    EXPECT_EQ (bar.lf.mappedLinearPosition (bar.slider), 0.0f);

    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    // Runs all thirteen modes, because a NaN position could surface in the bounds for some and in
    // the opacity for others.
    for (int mode = 0; mode <= 12; ++mode)
    {
        bar.lf.setLinearDirection (mode);
        bar.lf.drawLinearSlider (g, 0, 0, 100, 100, 0, 0, 0, juce::Slider::LinearBarVertical, bar.slider);
        const auto r = asset->stacks[0]->bounds;
        EXPECT_TRUE (std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth())
                     && std::isfinite (r.getHeight()) && std::isfinite (asset->alpha))
            << "mode " << mode;
    }
}

TEST (BD_LookAndFeel, MenuSizesFollowTheScale)
{
    struct Case
    {
        float scale;
        int itemHeight, separatorWidth, separatorHeight;
    };
    // Sizes are the scale-1 sizes 22, 50 and 10 times the scale, with the fraction cut off: at
    // 1.25 they are 27.5, 62.5 and 12.5, giving 27, 62 and 12.
    for (auto c : {Case{1.0f, 22, 50, 10}, Case{1.25f, 27, 62, 12}, Case{1.5f, 33, 75, 15}, Case{2.0f, 44, 100, 20}})
    {
        BD_LookAndFeel lf;
        lf.setScale (c.scale);
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize ("Classic", false, 0, w, h);
        EXPECT_EQ (h, c.itemHeight);
        // The width is the text in the 14-pixel font at this scale plus one item height on either
        // side, so it depends on the truncated height checked just before.
        EXPECT_EQ (w, FontManager::getInstance()->getRegularFont (14.0f * c.scale, false).getStringWidth ("Classic")
                          + 2 * c.itemHeight);
        lf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
        EXPECT_EQ (w, c.separatorWidth);
        EXPECT_EQ (h, c.separatorHeight);
        lf.getIdealPopupMenuItemSize ({}, true, 31, w, h); // a menu's own item height halves
        // 31 / 2 in whole numbers is 15. The result is the same in all four rows, so a height that
        // is passed in is not scaled again.
        EXPECT_EQ (h, 15);
    }
}

// JUCE enlarges a menu by its target's transform, which carries the host's
// factor: the painter's sizes and fonts, headers and rows alike, stay at the scale.
TEST (BD_LookAndFeel, MenusIgnoreTheHostFactor)
{
    BD_LookAndFeel lf;
    lf.setScale (1.5f);
    lf.setSecondScaleFactor (2.0f);

    int w = 0, h = 0;
    lf.getIdealPopupMenuItemSize ("Classic", false, 0, w, h);
    // 22 x 1.5 = 33; with the host's factor of 2 applied as well it would be 66.
    EXPECT_EQ (h, 33);
    lf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (w, 75);
    EXPECT_EQ (h, 15);
    juce::PopupMenu menu;
    // 14 x 1.5 = 21, the height that both the header and the row must show in the recording below.
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont (menu).getHeight(), 21.0f);

    RecordingGraphicsContext recorder;
    {
        // The inner scope ends the Graphics object before the recording is read.
        juce::Graphics g (recorder);
        lf.drawPopupMenuSectionHeader (g, {0, 0, 200, 50}, "Color Themes");
        lf.drawPopupMenuItem (g, {0, 50, 200, 33}, false, true, false, false, false, "Classic", {}, nullptr, nullptr);
    }
    const auto text = recorder.opsOfKind (RecordingGraphicsContext::Kind::text);
    ASSERT_EQ (text.size(), 2u) << recorder.allText();
    // A space leaves no glyph to record, so the two words appear joined. Comparing the full text
    // would also expose an ellipsis.
    EXPECT_EQ (text[0].text, "ColorThemes") << "the whole header, not shortened";
    for (auto& op : text)
        EXPECT_FLOAT_EQ (op.font.getHeight(), 21.0f) << op.text;
    EXPECT_NEAR (text[0].start.x, 7.0f, 1.0f) << "indent of 5 x 1.5";
}

TEST (BD_LookAndFeel, ValueBoxOutlineIsOneOrTwoPixels)
{
    const auto fill = juce::Colour (0xFF00FF00), outline = juce::Colour (0xFFFF0000);
    // The outline is the whole part of the scale, so 1.5 still gives one pixel and only 2 gives
    // two.
    for (auto [scale, outlinePixels] : {std::pair{1.0f, 1}, {1.25f, 1}, {1.5f, 1}, {2.0f, 2}})
    {
        SCOPED_TRACE (scale);
        BD_LookAndFeel lf;
        lf.setScale (scale);
        // The colours are set on the look-and-feel and not on the label. Both are opaque and far
        // apart, so a pixel is clearly one or the other.
        lf.setColour (juce::Label::backgroundColourId, fill);
        lf.setColour (juce::Label::outlineColourId, outline);
        juce::Label label;
        label.setSize (60, 30);
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        lf.drawLabel (g, label);

        // Probes the first three columns at mid-height, away from the top and bottom outline. The
        // third column must be fill at every scale, which catches an outline that is too thick.
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ (image.getPixelAt (x, 15), x < outlinePixels ? outline : fill) << "x " << x;
    }
}

TEST (BD_LookAndFeel, ValueBoxTextIsSemiBoldWithALargerInfinitySign)
{
    BD_LookAndFeel lf;
    lf.setScale (1.5f);
    juce::Label label;
    label.setSize (120, 30);
    // 16 x 1.5 = 24 is the expected text height at this scale.
    const auto semiBold = FontManager::getInstance()->getSemiBoldFont (24.0f, false);

    label.setText ("12.5 dB", juce::dontSendNotification);
    RecordingGraphicsContext plain;
    {
        juce::Graphics g (plain);
        lf.drawLabel (g, label);
    }
    const auto plainText = plain.opsOfKind (RecordingGraphicsContext::Kind::text);
    ASSERT_FALSE (plainText.empty());
    for (auto& op : plainText)
    {
        EXPECT_FLOAT_EQ (op.font.getHeight(), 24.0f);
        // Height alone would not tell the weights apart, so the typeface object itself is compared
        // with that of the semi-bold font.
        EXPECT_EQ (op.font.getTypefacePtr(), semiBold.getTypefacePtr());
    }

    label.setText (juce::String::charToString (0x221E) + " dB", juce::dontSendNotification);
    RecordingGraphicsContext infinity;
    {
        juce::Graphics g (infinity);
        lf.drawLabel (g, label);
    }
    const auto ops = infinity.opsOfKind (RecordingGraphicsContext::Kind::text);
    ASSERT_EQ (ops.size(), 2u); // the sign, then "dB" (the recorder joins glyphs on one baseline)
    EXPECT_EQ (ops[0].text, juce::String::charToString (0x221E));
    // The sign alone is enlarged, to 1.7 x 24 = 40.8; the unit after it keeps 24.
    EXPECT_FLOAT_EQ (ops[0].font.getHeight(), 1.7f * 24.0f);
    EXPECT_EQ (ops[1].text, "dB");
    EXPECT_FLOAT_EQ (ops[1].font.getHeight(), 24.0f);

    // Centred by the summed widths of the characters in their own fonts.
    const auto big = FontManager::getInstance()->getSemiBoldFont (1.7f * 24.0f, false);
    // Each character is measured on its own, since string widths come back as whole numbers and
    // the sum can differ from the width of the joined text. The space counts here although it
    // leaves no recorded glyph.
    const int total = big.getStringWidth (juce::String::charToString (0x221E)) + semiBold.getStringWidth (" ")
                      + semiBold.getStringWidth ("d") + semiBold.getStringWidth ("B");
    // The space left over is halved and cut to a whole pixel; the tolerance of 1 allows for where
    // the glyph starts inside its box.
    EXPECT_NEAR (ops[0].start.x, (float) (int) ((120 - total) * 0.5f), 1.0f);
}

TEST (BD_LookAndFeel, AppliesItsColourTableOverTheDefaultScheme)
{
    BD_LookAndFeel lf;
    std::set<juce::uint32> ids;
    // Each entry is a pair of colour id and ARGB value. If an id were listed twice with different
    // colours, only one could be in force and the other entry would fail here.
    for (auto& entry : BD_LookAndFeel::standardColours)
    {
        ids.insert (entry[0]);
        EXPECT_EQ (lf.findColour ((int) entry[0]).getARGB(), entry[1]) << std::hex << entry[0];
    }
    // A set keeps each id once, so a repeated id or a dropped entry changes this count.
    EXPECT_EQ (ids.size(), 98u);

    // The loop compares the table with what was loaded from it and would not notice an edited
    // entry; these literal colours would.
    EXPECT_EQ (lf.findColour (juce::Label::textColourId), juce::Colour (0xffd9d8d9));
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff151515));
    EXPECT_EQ (lf.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0xb2808080));
    EXPECT_EQ (lf.findColour (0x1004000), juce::Colour (0xffd3d3d3)); // keyboard up/down buttons
    // The menu colours are members of their own, derived from the brand background, and are
    // checked apart from the table.
    EXPECT_EQ (lf.menuBackgroundColour, BD::BG.colour());
    EXPECT_EQ (lf.menuHighlightColour, BD::BG.brighter (0.25f));
    EXPECT_EQ (lf.getSliderThumbRadius (*std::make_unique<juce::Slider>()), 8);

    // Geometry that no setter has given yet starts defined: fixed, 0 degrees.
    EXPECT_EQ (lf.direction, BD_LookAndFeel::fixed);
    EXPECT_EQ (lf.assetIndex, 0);
    EXPECT_EQ (lf.rotaryStart, 0.0f);
    EXPECT_EQ (lf.rotaryEnd, 0.0f);
    // -1 is what the scale reads before any setter has run, which keeps an unset scale distinct
    // from a real one.
    EXPECT_EQ (lf.getScale(), -1.0f);
    EXPECT_FALSE (lf.hasAsset());
}
