/*
 * Paints the marks around a round dial: a needle for a value, a ring of ticks with two stronger
 * end markers, and a brightness figure from two angles. Both needles turn the value into an angle,
 * fit a square into the given area and fill a thin pie segment at its rim. Angles follow JUCE's
 * pie segments: radians, 0 at the top, growing clockwise.
 */
#include "LookAndFeelQBR.h"

#include <cmath>

// The side is the shorter of width and height. A wide area centres the square sideways: 101 by 60
// gives a side of 60 and a left edge of (int) 20.75 = 20. Otherwise the square stays at the top.
juce::Rectangle<float> LookAndFeelQBR::markerSquare (int x, int y, int width, int height)
{
    if (width > height)
        return {(float) (int) (((float) width + 0.5f - (float) height) * 0.5f), (float) y, (float) height,
                (float) height};

    return {(float) x, (float) y, (float) width, (float) width};
}

float LookAndFeelQBR::needleHalfWidth (juce::Rectangle<float> square, float hollowProportion)
{
    // A thin probe segment: on very small squares its bounding box gets narrower
    // than 1.2 pixels and the needle is widened in proportion, so it stays visible.
    juce::Path probe;
    probe.addPieSegment (square, -0.0144f, 0.0144f, hollowProportion);
    const float probeWidth = probe.getBounds().getWidth();

    // The probe's width is about 0.0144 times the side, so widening starts below a side of about
    // 83. A side of 50 gives 0.72 and a half width of 0.048 * 1.2 / 0.72 = 0.08. An empty probe
    // keeps 0.048, which avoids dividing by zero.
    if (probeWidth < 1.2f && probeWidth > 0.0f)
        return 0.048f * 1.2f / probeWidth;
    return 0.048f;
}

void LookAndFeelQBR::drawMarker (juce::Graphics& g, int x, int y, int width, int height, float value, float scale)
{
    // Values 0, 0.5 and 1 give -132, 0 and 132 degrees. Nothing is clamped here, so a value
    // outside 0 to 1 turns past the ends.
    const float theta = toRadians (264.0 * (double) value - 132.0);
    const auto square = markerSquare (x, y, width, height);
    const float halfWidth = needleHalfWidth (square, 0.866f);

    juce::Path needle;
    needle.addPieSegment (square, theta - halfWidth, theta + halfWidth, 0.866f);

    g.setColour (juce::Colour (0x25000000));
    g.fillPath (needle, juce::AffineTransform::translation (scale, scale));
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.fillPath (needle);
}

void LookAndFeelQBR::drawMarker2 (juce::Graphics& g, int x, int y, int width, int height, float value, float scale)
{
    const float theta = toRadians (280.0 * (double) value - 140.0);
    const auto outer = markerSquare (x, y, width, height);
    const float inset = 9.0f * scale;
    // Held at 0 or more, because the two insets together can exceed a small square's side.
    const float side = juce::jmax (0.0f, outer.getWidth() - 2.0f * inset);
    const juce::Rectangle<float> square (outer.getX() + inset, outer.getY() + inset, side, side);
    const float halfWidth = needleHalfWidth (square, 0.95f);

    juce::Path needle;
    needle.addPieSegment (square, theta - halfWidth, theta + halfWidth, 0.95f);
    g.setColour (juce::Colour (0xAAFFFFFF));
    g.fillPath (needle);
}

void LookAndFeelQBR::drawMarkersB (juce::Graphics& g, juce::Rectangle<float> r, int count, float start, float range,
                                   juce::Colour tick, juce::Colour markerShadow, float scale)
{
    // With no intervals every tick and both end markers sit at the start angle
    // (the range would otherwise be divided by zero). A negative count draws
    // no ticks, but its end markers still span the range.
    auto angleOf = [count, start, range] (int j)
    { return count != 0 ? range / (float) count * (float) j + start : start; };

    juce::Path path;
    if (count >= 0)
    {
        for (int j = 0; j <= count; ++j)
        {
            // A count of 10 with start -132 and range 264 gives 11 ticks, 26.4 degrees apart, with
            // j = 5 at the top.
            const float a = toRadians (angleOf (j));
            path.addPieSegment (r, a - 0.01625f, a + 0.01625f, 0.904f);
        }
    }

    const float x = r.getX(), y = r.getY(), w = r.getWidth();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x11000000), x, y, juce::Colour (0x33000000), x + w, y,
                                             false));
    g.fillPath (path, juce::AffineTransform::translation (scale, scale));
    g.setGradientFill (juce::ColourGradient (tick.withMultipliedAlpha (0.1f), x, y, tick, x + w, y, false));
    g.fillPath (path);

    // The ticks are already filled, so the path can be reused. The end markers are wider and reach
    // further inwards, and are painted over the first and last tick.
    path.clear();
    const juce::Rectangle<float> enlarged (x - 0.5f * scale, y - 0.5f * scale,
                                           juce::jmax (0.0f, w + scale), juce::jmax (0.0f, r.getHeight() + scale));
    for (float degrees : {start, angleOf (count)})
    {
        const float a = toRadians (degrees);
        path.addPieSegment (enlarged, a - 0.0299f, a + 0.0299f, 0.88f);
    }

    g.setColour (markerShadow);
    g.fillPath (path, juce::AffineTransform::translation (scale, scale));
    g.setColour (tick);
    g.fillPath (path);
}

// Gives 1 for equal angles, 0.5 at a right angle and 0 for opposite ones. Squaring keeps both
// extremes and lowers what lies between, 0.5 to 0.25.
float LookAndFeelQBR::getBrightness (float a, float b, bool squared)
{
    const float v = (std::cos (a - b) + 1.0f) * 0.5f;
    if (!squared)
        return v;
    return v > 0.0f ? v * v : -(v * v);
}
