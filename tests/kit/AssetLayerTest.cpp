/*
 * Checks how a BD_AssetLayer takes its content, recolours it, turns it, fades it and paints it,
 * for SVG, path and image content alike. Tests either read the layer's public state directly or
 * paint it into a transparent image and compare single pixels. Fades are stepped by calling the
 * timer callback by hand, so the results do not depend on real time. The theme test writes to the
 * shared COLORS, which outlives a single test.
 */
#include "KitFixtures.h"

#include <gtest/gtest.h>

using namespace KitFixtures;

namespace
{
struct CountingLayerListener : BD_AssetLayer::Listener
{
    void layerNeedsRepaint (BD_AssetLayer*) override { ++notices; }
    int notices = 0;
};

/** Paints the layer alone into a transparent image and returns it. */
juce::Image paintLayer (BD_AssetLayer& layer, int w, int h, float parentAlpha = 1.0f)
{
    // The image starts cleared, so a pixel the layer does not touch reads back as 0.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    layer.paint (g, parentAlpha);
    return image;
}

juce::uint32 pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}
} // namespace

TEST (BD_AssetLayer, SvgSetsItsNaturalSizeFromTheRootAndIgnoresTextThatIsNotXml)
{
    BD_AssetLayer layer;
    EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::empty);

    layer.setSvg (KitFixtureData::knob_face_svg, false, 0.25f); // width="200px"
    EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::svg);
    EXPECT_EQ (layer.naturalWidth, 200.0f);
    EXPECT_EQ (layer.naturalHeight, 200.0f);
    EXPECT_FALSE (layer.rotate);
    EXPECT_EQ (layer.bypassAlpha, 0.25f);
    // Kept to compare addresses: the same pointer after the next call shows that the old drawing
    // stayed in place.
    auto* before = layer.drawable.get();
    ASSERT_NE (before, nullptr);

    layer.setSvg ("this is not <xml", true, 0.5f);
    EXPECT_EQ (layer.drawable.get(), before);
    EXPECT_EQ (layer.naturalWidth, 200.0f);
    EXPECT_TRUE (layer.rotate); // stored before parsing
    EXPECT_EQ (layer.bypassAlpha, 0.5f);

    // The root has no width, so the natural width becomes 0; it is neither taken from the 5-pixel
    // rectangle nor left at the earlier 200.
    layer.setSvg (R"(<svg xmlns="http://www.w3.org/2000/svg" height="30"><rect width="5" height="5"/></svg>)", true,
                  1.0f);
    EXPECT_EQ (layer.naturalWidth, 0.0f);
    EXPECT_EQ (layer.naturalHeight, 30.0f);

    layer.reset();
    EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::empty);
    EXPECT_EQ (layer.drawable, nullptr);
    EXPECT_EQ (layer.naturalHeight, 30.0f); // reset keeps the natural size
}

TEST (BD_AssetLayer, ThemeRebuildsStartFromTheStoredBytes)
{
    RestoreClassic restore;
    // Markers and slots pair up by index: REPLACE1 takes the left arc colour, REPLACE2 the arc end
    // colour, and REPLACE3 has no slot.
    const std::vector<juce::Colour> markers{BD::REPLACE1, BD::REPLACE2, BD::REPLACE3};
    const std::vector<const juce::Colour*> slots{slot (COL_DEPTH_ARC_LEFT), slot (COL_DEPTH_ARC_END), nullptr};

    BD_AssetLayer layer;
    layer.setSvgWithThemeColors (KitFixtureData::swatch_svg, KitFixtureData::swatch_svgSize, markers, slots, false,
                                 1.0f);
    // With 60 pixels of width, the samples at x = 10, 30 and 50 fall in the middle of each third,
    // away from blended edges.
    layer.setBoundsFloat ({0.0f, 0.0f, 60.0f, 20.0f});

    auto expectSwatch = [&] (juce::uint32 left, juce::uint32 middle)
    {
        const auto image = paintLayer (layer, 60, 20);
        EXPECT_EQ (pixel (image, 10, 10), left) << std::hex << pixel (image, 10, 10);
        EXPECT_EQ (pixel (image, 30, 10), middle) << std::hex << pixel (image, 30, 10);
        EXPECT_EQ (pixel (image, 50, 10), BD::REPLACE3.getARGB()); // a null slot leaves its colour as written
        return image;
    };

    // Classic paints the depth arcs green and yellow; Metal black.
    const auto classic = expectSwatch (BD::GREEN.getARGB(), BD::YELLOW.getARGB());

    // Metal turns both markers into the same black. Recolouring that result could not tell them
    // apart again, so the return to green and yellow below only works if each rebuild starts from
    // the original bytes.
    COLORS.copyFrom (Themes::createMetal());
    layer.updateTheme();
    expectSwatch (BD::BLACK.getARGB(), BD::BLACK.getARGB());

    COLORS.copyFrom (Themes::createClassic());
    layer.updateTheme();
    const auto classicAgain = expectSwatch (BD::GREEN.getARGB(), BD::YELLOW.getARGB());

    // Compares the whole picture, since three samples would miss a change at the edges; ASSERT
    // stops at the first difference instead of reporting up to 1200.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (pixel (classic, x, y), pixel (classicAgain, x, y)) << x << "," << y;
}

TEST (BD_AssetLayer, UpdateThemeWithoutStoredBytesDoesNothing)
{
    BD_AssetLayer layer;
    layer.setSvg (KitFixtureData::swatch_svg, false, 1.0f);
    auto* before = layer.drawable.get();
    layer.updateTheme();
    EXPECT_EQ (layer.drawable.get(), before);
}

TEST (BD_AssetLayer, OnlyRotatingSvgLayersTurnAboutTheirCentreAndARebuildUnturnsThem)
{
    BD_AssetLayer layer;
    layer.setSvgWithThemeColors (KitFixtureData::knob_pointer_svg, KitFixtureData::knob_pointer_svgSize, {BD::REPLACE1},
                                 {slot (COL_FREQ_RING)}, true, 1.0f);
    layer.setAngle (90.0f);
    const auto turned = layer.drawable->getTransform();
    const auto centre = juce::Point<float> (100.0f, 100.0f).transformedBy (turned);
    EXPECT_NEAR (centre.x, 100.0f, 1.0e-3f);
    EXPECT_NEAR (centre.y, 100.0f, 1.0e-3f);
    // The tip lies 86 above the centre (100 - 14), so a clockwise quarter turn puts it 86 to the
    // right, at (186, 100).
    const auto tip = juce::Point<float> (100.0f, 14.0f).transformedBy (turned);
    EXPECT_NEAR (tip.x, 186.0f, 1.0e-3f);
    EXPECT_NEAR (tip.y, 100.0f, 1.0e-3f);

    // The rebuilt drawable carries no rotation, so the angle has to be set again after a theme
    // change.
    layer.updateTheme();
    EXPECT_TRUE (layer.drawable->getTransform().isIdentity());

    BD_AssetLayer still;
    still.setSvg (KitFixtureData::knob_pointer_svg, false, 1.0f);
    still.setAngle (90.0f);
    EXPECT_TRUE (still.drawable->getTransform().isIdentity());
}

TEST (BD_AssetLayer, FadesStepAtSixtyHertzAndLandOnTheTarget)
{
    BD_AssetLayer layer;
    CountingLayerListener listener;
    layer.listeners.add (&listener);

    // To the value it already has: over at once, no notice.
    layer.fadeToAlpha (1.0f, 100.0f);
    EXPECT_FALSE (layer.fade.isTimerRunning());
    EXPECT_EQ (listener.notices, 0);

    // 100 ms at 60 Hz: 1/6 per step, exactly 0 at the end.
    layer.fadeToAlpha (0.0f, 100.0f);
    layer.fade.timerCallback();
    EXPECT_NEAR (layer.alpha, 1.0f - 1.0f / 6.0f, 1.0e-6f);
    // The leading 1 counts the step made by hand above. Six or seven are accepted because
    // subtracting a rounded 1/6 six times may end just short of 0 and need one more step.
    const int steps = 1 + stepUntilStopped (layer.fade);
    EXPECT_EQ (layer.alpha, 0.0f);
    EXPECT_GE (steps, 6);
    EXPECT_LE (steps, 7);
    EXPECT_EQ (listener.notices, steps);

    // 0 ms: on the target at the first step.
    layer.fadeToAlpha (0.6f, 0.0f);
    layer.fade.timerCallback();
    EXPECT_EQ (layer.alpha, 0.6f);
    EXPECT_FALSE (layer.fade.isTimerRunning());
}

TEST (BD_AssetLayer, SetAlphaDirectStopsAFadeSilently)
{
    BD_AssetLayer layer;
    CountingLayerListener listener;
    layer.listeners.add (&listener);

    layer.fadeToAlpha (0.0f, 400.0f);
    layer.fade.timerCallback();
    layer.setAlphaDirect (0.3f);
    EXPECT_FALSE (layer.fade.isTimerRunning());
    EXPECT_EQ (layer.alpha, 0.3f);
    // The fade's own value must move too, or the next fade would start from where the stopped one
    // was.
    EXPECT_EQ (layer.fade.getValue(), 0.3f);
    // The one notice comes from the single fade step; setting the alpha directly adds none.
    EXPECT_EQ (listener.notices, 1);

    // A redirected fade continues from the value reached.
    layer.fadeToAlpha (1.0f, 70.0f / 6.0f * 10.0f);
    layer.fade.timerCallback();
    EXPECT_NEAR (layer.alpha, 0.3f + 0.7f / 7.0f, 1.0e-5f);
}

TEST (BD_AssetLayer, PathLayerStrokesInItsOwnColourWhateverTheOpacity)
{
    juce::Path line;
    line.startNewSubPath (0.0f, 10.0f);
    line.lineTo (100.0f, 10.0f);
    line.startNewSubPath (0.0f, 0.0f); // give the outline some height
    line.lineTo (0.0f, 20.0f);
    juce::MemoryOutputStream data;
    line.writePathToStream (data);

    BD_AssetLayer layer;
    layer.setPath (static_cast<const unsigned char*> (data.getData()), data.getDataSize());
    EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::path);
    EXPECT_EQ (layer.naturalWidth, 100.0f);
    EXPECT_EQ (layer.naturalHeight, 20.0f);

    layer.setPathColor (juce::Colour (0xFF10C020));
    layer.setPathLineWidth (8.0f);
    layer.setScale (2.0f); // stroke 8 x 2 x 0.5 = 8 pixels
    layer.setBoundsFloat ({10.0f, 10.0f, 100.0f, 20.0f});
    // Were either opacity applied, the opaque colour expected below would come out faint.
    layer.setAlphaDirect (0.1f);

    // The bounds shift the line from y = 10 to y = 20, so its stroke covers 16 to 24: row 23 is
    // painted, row 26 is not. Column 60 is clear of the upright line at x = 10.
    const auto image = paintLayer (layer, 120, 40, 0.2f);
    EXPECT_EQ (pixel (image, 60, 20), 0xFF10C020u);
    EXPECT_EQ (pixel (image, 60, 23), 0xFF10C020u); // inside the 8-pixel stroke
    EXPECT_EQ (pixel (image, 60, 26), 0u);
}

TEST (BD_AssetLayer, ImagesAreTakenByAnEmptyLayerOnly)
{
    BD_AssetLayer layer;
    // An invalid image must leave the layer empty, or the real picture below would be turned away.
    layer.addImage (juce::Image());
    EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::empty);

    juce::Image picture (juce::Image::ARGB, 8, 6, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    layer.addImage (picture);
    EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::image);
    EXPECT_EQ (layer.naturalWidth, 8.0f);
    EXPECT_EQ (layer.naturalHeight, 6.0f);
    EXPECT_TRUE (layer.getImage (0).getImage().isValid());

    layer.setBoundsFloat ({0.0f, 0.0f, 8.0f, 6.0f});
    EXPECT_EQ (pixel (paintLayer (layer, 8, 6), 4, 3), juce::Colours::red.getARGB());
}
