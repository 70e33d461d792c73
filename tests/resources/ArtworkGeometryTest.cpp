// Draws knob and button layers through JUCE's SVG parser, as the asset layers
// do, and checks that the pieces meant to meet do meet: the turning pointer tab
// lands on the ends and the top of the fixed scale, and the lamps sit where
// the bodies leave room for them.

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
/** One layer drawn into a square image of pixels x pixels, turned about its centre. */
juce::Image drawLayer (const char* identifier, int pixels, float degrees = 0.0f)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (identifier, size);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    if (xml == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);
    const auto w = (float) xml->getDoubleAttribute ("width"), h = (float) xml->getDoubleAttribute ("height");
    drawable->setTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), w * 0.5f, h * 0.5f));

    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g (image);
    drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return image;
}

/** The pixel at radius r (design units) and angle a (degrees clockwise from 12 o'clock). */
juce::Colour at (const juce::Image& image, float designSize, float r, float degrees)
{
    const auto k = (float) image.getWidth() / designSize;
    const auto c = designSize * 0.5f;
    const auto a = juce::degreesToRadians (degrees);
    return image.getPixelAt (juce::roundToInt ((c + r * std::sin (a)) * k), juce::roundToInt ((c - r * std::cos (a)) * k));
}

bool isMarker (juce::Colour c)
{
    // The marker colours, possibly under a light sheen; never grey.
    return c.getAlpha() > 240 && c.getRed() > 200 && c.getBlue() > 200 && c.getGreen() < 100;
}

struct Knob
{
    const char *face, *ring;
    float designSize, range, tabRadius, scaleRadius;
};
} // namespace

TEST (ArtworkGeometry, PointerTabMeetsTheScaleAtBothEndsAndTheTop)
{
    const Knob knobs[] = { { "knob_big_0_svg", "knob_big_ring_1_svg", 200, 150, 72, 86 },
                           { "knob_medium_0_svg", "knob_medium_ring_1_svg", 124, 135, 45, 54 },
                           { "knob_small_11_270_0_svg", "knob_small_ring_1_svg", 78, 135, 28.5f, 34.5f } };

    for (const auto& knob : knobs)
    {
        SCOPED_TRACE (knob.ring);
        const auto face = drawLayer (knob.face, 400);
        for (const auto angle : { -knob.range, 0.0f, knob.range })
        {
            SCOPED_TRACE (angle);
            const auto ring = drawLayer (knob.ring, 400, angle);
            EXPECT_TRUE (isMarker (at (ring, knob.designSize, knob.tabRadius, angle))) << "no tab where the knob points";
            EXPECT_EQ (at (ring, knob.designSize, knob.tabRadius, angle + 180.0f).getAlpha(), 0) << "tab on the wrong side";
            EXPECT_TRUE (isMarker (at (face, knob.designSize, knob.scaleRadius, angle))) << "the scale does not reach here";
        }

        // Past the ends of the range the scale stops.
        EXPECT_FALSE (isMarker (at (face, knob.designSize, knob.scaleRadius, 180.0f)));
    }
}

TEST (ArtworkGeometry, CollarIsOpaqueAroundTheBodyAndTheBodyCoversItsCentre)
{
    const std::tuple<const char*, const char*, float, float> knobs[] = {
        { "knob_big_ring_1_svg", "knob_big_bg_2_svg", 200, 58 },
        { "knob_medium_ring_1_svg", "knob_medium_bg_2_svg", 124, 36 },
        { "knob_small_ring_1_svg", "knob_small_bg_2_svg", 78, 22 },
    };

    for (auto& [ringId, bodyId, design, bodyRadius] : knobs)
    {
        SCOPED_TRACE (ringId);
        const auto ring = drawLayer (ringId, 400);
        const auto body = drawLayer (bodyId, 400);
        for (float angle = 0; angle < 360; angle += 30)
        {
            // Just outside the body the lit collar must hide the dim one completely.
            EXPECT_EQ (at (ring, design, bodyRadius + 2.5f, angle).getAlpha(), 255) << angle;
            EXPECT_EQ (at (body, design, bodyRadius - 3, angle).getAlpha(), 255) << angle;
            EXPECT_EQ (at (body, design, 0, angle).getAlpha(), 255);
        }
    }
}

TEST (ArtworkGeometry, LampsShowTheirColourWhereTheBodiesLeaveRoomForThem)
{
    // Dots are sampled down-right of their centre, rings at the side of their
    // gradient's midpoint: there no highlight or shade changes the colour.
    const std::tuple<const char*, float, float, float, juce::uint32> lamps[] = {
        { "button_round_med_off_2_svg", 72, 4.5f, 135, 0xFF731A08 }, { "button_round_med_on_3_svg", 72, 4.5f, 135, 0xFFBE2F14 },
        { "button_rect_big_off_2_svg", 110, 13, 45, 0xFF731A08 },    { "button_rect_big_on_3_svg", 110, 13, 45, 0xFFBE2F14 },
        { "button_ms_off_2_svg", 72, 3.3f, 135, 0xFF1E3E5C },        { "button_ms_off_2_svg", 72, 11.25f, 45, 0xFF54116A },
        { "button_ms_on_3_svg", 72, 3.3f, 135, 0xFF4887C6 },         { "button_ms_on_3_svg", 72, 11.25f, 45, 0xFFA027C6 },
        { "button_ms_m_on_3_svg", 72, 3.3f, 135, 0xFF4887C6 },       { "button_ms_m_on_3_svg", 72, 11.25f, 45, 0xFF54116A },
        { "button_ms_s_on_3_svg", 72, 3.3f, 135, 0xFF1E3E5C },       { "button_ms_s_on_3_svg", 72, 11.25f, 45, 0xFFA027C6 },
    };

    for (auto& [id, design, radius, angle, colour] : lamps)
    {
        SCOPED_TRACE (juce::String (id) + " at " + juce::String (radius));
        const auto pixel = at (drawLayer (id, 288), design, radius, angle);
        const auto expected = juce::Colour (colour);
        EXPECT_EQ (pixel.getAlpha(), 255);
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), 24);
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 24);
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 24);
    }
}
