/*
 * Checks the needles, tick ring and brightness of LookAndFeelQBR, mostly without rendering: fills
 * gives a paint lambda a Graphics that writes into a recorder, and returns the filled paths in
 * drawing order. The tests pick operations by index and turn a path's bounds into an angle with
 * directionOf, so shadow first, needle second is part of what they fix. One test paints a real
 * image instead and samples single pixels on the ring. Angles run clockwise from 12 o'clock.
 */
#include "LookAndFeelQBR.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Kind = RecordingGraphicsContext::Kind;

// The ring packs its marks into one filled path, so counting sub-path starts counts the marks.
int countSubPaths (const juce::Path& path)
{
    int n = 0;
    for (juce::Path::Iterator it (path); it.next();)
        n += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return n;
}

/** Direction (degrees clockwise from 12 o'clock) from the square's centre to the path's middle. */
float directionOf (const juce::Path& needle, juce::Rectangle<float> square)
{
    // Screen y grows downwards, hence the negated y: an offset of (0, -10) gives 0 degrees, (10,
    // 0) gives 90 and (-10, 0) gives -90.
    const auto c = needle.getBounds().getCentre() - square.getCentre();
    return juce::radiansToDegrees (std::atan2 (c.x, -c.y));
}

std::vector<RecordingGraphicsContext::Op> fills (std::function<void (juce::Graphics&)> paint)
{
    // Declared before the Graphics, which only refers to it, so that the recorder outlives it.
    RecordingGraphicsContext recorder;
    {
        juce::Graphics g (recorder);
        paint (g);
    }
    return recorder.opsOfKind (Kind::fillPath);
}
} // namespace

TEST (LookAndFeelQBR, DrawMarkerPointsAlongThe264DegreeSweepWithAShadow)
{
    const juce::Rectangle<float> square (0, 0, 60, 60);
    // The last row tests the sweep between its ends and middle: -132 + 0.25 * 264 = -66.
    for (auto [value, degrees] : {std::pair{0.0f, -132.0f}, {0.5f, 0.0f}, {1.0f, 132.0f}, {0.25f, -66.0f}})
    {
        SCOPED_TRACE (value);
        // The init-capture copies the value because C++17 lambdas cannot capture a structured
        // binding by name.
        const auto ops = fills ([v = value] (juce::Graphics& g) { LookAndFeelQBR::drawMarker (g, 0, 0, 60, 60, v, 2.0f); });
        ASSERT_EQ (ops.size(), 2u);
        EXPECT_EQ (ops[0].colour(), juce::Colour (0x25000000));
        EXPECT_EQ (ops[1].colour(), juce::Colours::white);
        EXPECT_NEAR (directionOf (ops[1].path, square), degrees, 0.5f);
        // The shadow is the same needle two pixels (the scale) right and down.
        auto shifted = ops[1].path;
        shifted.applyTransform (juce::AffineTransform::translation (2.0f, 2.0f));
        EXPECT_TRUE (RecordingGraphicsContext::pathsMatch (ops[0].path, shifted));
    }
}

TEST (LookAndFeelQBR, NeedlesLiveInATopSquareCentredOnWideAreas)
{
    EXPECT_EQ (LookAndFeelQBR::markerSquare (0, 0, 100, 60), juce::Rectangle<float> (20, 0, 60, 60)); // 20.25 -> 20
    // A tall area keeps the square at its top: y stays 3, where centring would give 3 + (100 - 60)
    // / 2 = 23.
    EXPECT_EQ (LookAndFeelQBR::markerSquare (7, 3, 60, 100), juce::Rectangle<float> (7, 3, 60, 60));

    // Pointing up from a 100 x 60 area: the needle runs from the top edge at x 50.
    const auto wide = fills ([] (juce::Graphics& g) { LookAndFeelQBR::drawMarker (g, 0, 0, 100, 60, 0.5f, 1.0f); });
    EXPECT_NEAR (wide[1].path.getBounds().getCentreX(), 50.0f, 0.01f);
    EXPECT_NEAR (wide[1].path.getBounds().getY(), 0.0f, 0.01f);

    // drawMarker2 insets its square by 9 x scale: (9, 9, 42, 42) on 60 x 60.
    const auto inset = fills ([] (juce::Graphics& g) { LookAndFeelQBR::drawMarker2 (g, 0, 0, 60, 60, 0.5f, 1.0f); });
    ASSERT_EQ (inset.size(), 1u); // no shadow
    EXPECT_EQ (inset[0].colour(), juce::Colour (0xAAFFFFFF));
    EXPECT_NEAR (inset[0].path.getBounds().getY(), 9.0f, 0.01f);
    EXPECT_NEAR (inset[0].path.getBounds().getCentreX(), 30.0f, 0.01f);
    // The 42-pixel square has radius 21 and the needle covers its outer twentieth, so it runs from
    // y 9 to about 9 + 1.05 = 10.05.
    EXPECT_NEAR (inset[0].path.getBounds().getBottom(), 9.0f + 21.0f * 0.05f, 0.2f); // hollow 0.95

    const auto start = fills ([] (juce::Graphics& g) { LookAndFeelQBR::drawMarker2 (g, 0, 0, 60, 60, 0.0f, 1.0f); });
    // This needle starts at -140, not at drawMarker's -132.
    EXPECT_NEAR (directionOf (start[0].path, {9, 9, 42, 42}), -140.0f, 0.5f);
}

TEST (LookAndFeelQBR, NeedlesStayVisibleOnTinySquares)
{
    const juce::Rectangle<float> tiny (0, 0, 8, 8);
    EXPECT_GT (LookAndFeelQBR::needleHalfWidth (tiny, 0.866f), 0.048f);
    EXPECT_EQ (LookAndFeelQBR::needleHalfWidth ({0, 0, 200, 200}, 0.866f), 0.048f);
}

TEST (LookAndFeelQBR, TickRingHasCountPlusOneTicksAndTwoEndMarkers)
{
    const juce::Rectangle<float> r (10, 10, 100, 100);
    const auto ops = fills ([&] (juce::Graphics& g)
                            { LookAndFeelQBR::drawMarkersB (g, r, 48, -132.0f, 264.0f, juce::Colours::white,
                                                            juce::Colour (0x55000000), 1.0f); });
    ASSERT_EQ (ops.size(), 4u); // ticks: shadow and gradient; markers: shadow and solid
    EXPECT_EQ (countSubPaths (ops[1].path), 49);
    EXPECT_TRUE (ops[1].isGradient());
    EXPECT_EQ (countSubPaths (ops[3].path), 2);
    EXPECT_NEAR (directionOf (ops[3].path, r), 180.0f, 0.5f); // -132 and +132 balance out downwards

    // No intervals: one tick, both markers at the start, nothing NaN.
    const auto none = fills ([&] (juce::Graphics& g)
                             { LookAndFeelQBR::drawMarkersB (g, r, 0, -132.0f, 264.0f, juce::Colours::white,
                                                             juce::Colours::black, 1.0f); });
    ASSERT_EQ (none.size(), 4u);
    EXPECT_EQ (countSubPaths (none[1].path), 1);
    EXPECT_TRUE (std::isfinite (none[3].path.getBounds().getX()));
    EXPECT_NEAR (directionOf (none[3].path, r), -132.0f, 0.5f);
}

// The end markers sit at the start and at start + range, whatever the sign of
// the count: read off the picture, on the ring at each end and half-way.
TEST (LookAndFeelQBR, TickRingEndMarkersSpanTheRangeForAnyNonZeroCount)
{
    const auto tick = juce::Colour (0xFF30E060);
    auto ringPixel = [] (const juce::Image& image, float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        // Samples radius 94 around (100, 100): 0 degrees reads pixel (100, 6), -132 reads (30,
        // 163) and 132 reads (170, 163).
        return image.getPixelAt ((int) std::lround (100.0f + 94.0f * std::sin (a)),
                                 (int) std::lround (100.0f - 94.0f * std::cos (a)));
    };

    // Count 2 puts ticks at -132, 0 and 132, so the middle is painted; count 1 has ticks at the
    // ends only. Negative counts leave the middle empty but must keep both end markers.
    const struct
    {
        int count;
        bool ticksBetween; // the tick half-way along the range is drawn
    } cases[] = {{2, true}, {1, false}, {-1, false}, {-2, false}, {-48, false}};

    for (auto c : cases)
    {
        SCOPED_TRACE (c.count);
        // The image starts out transparent, so a non-zero alpha half-way can only come from the
        // ring.
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        {
            // The inner scope ends the Graphics, and with it the drawing, before pixels are read.
            juce::Graphics g (image);
            LookAndFeelQBR::drawMarkersB (g, {0, 0, 200, 200}, c.count, -132.0f, 264.0f, tick, juce::Colours::black,
                                          1.0f);
        }
        EXPECT_EQ (ringPixel (image, -132.0f).toDisplayString (true), tick.toDisplayString (true)) << "start marker";
        EXPECT_EQ (ringPixel (image, 132.0f).toDisplayString (true), tick.toDisplayString (true)) << "end marker";
        EXPECT_EQ (ringPixel (image, 0.0f).getAlpha() > 0, c.ticksBetween) << "half-way";
    }
}

TEST (LookAndFeelQBR, BrightnessFallsWithTheAngleBetween)
{
    EXPECT_FLOAT_EQ (LookAndFeelQBR::getBrightness (1.3f, 1.3f, false), 1.0f);
    EXPECT_NEAR (LookAndFeelQBR::getBrightness (0.0f, juce::MathConstants<float>::pi, false), 0.0f, 1.0e-6f);
    EXPECT_NEAR (LookAndFeelQBR::getBrightness (0.0f, juce::MathConstants<float>::halfPi, false), 0.5f, 1.0e-6f);
    // With the flag set, a quarter turn gives 0.25 instead of 0.5.
    EXPECT_NEAR (LookAndFeelQBR::getBrightness (0.0f, juce::MathConstants<float>::halfPi, true), 0.25f, 1.0e-6f);
}
