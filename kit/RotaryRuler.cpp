/*
 * Draws a static ring of ticks in two stages. A resize reduces the component's size to one square,
 * rulerBounds, and painting derives everything from that square and the angle fields. Each shape
 * is filled twice from the same path, first shifted as a shadow and then in place, so the shadow
 * stays underneath.
 */
#include "RotaryRuler.h"

#include "LookAndFeelQBR.h"

RotaryRuler::RotaryRuler()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

RotaryRuler::~RotaryRuler() = default;

void RotaryRuler::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    float d = w, x0 = 0.0f;
    if (w > h)
    {
        d = h;
        // A 100 x 80 component gives d = 80 and x0 = 10.25.
        x0 = 0.5f * (w + 0.5f - h);
    }

    if (maxDiameter > 0.0f && d > maxDiameter)
    {
        // The shift that recentres a capped ring is rounded to a whole pixel: 80 capped to 61
        // moves 9.5, rounded to 10. Only x moves; the ring stays at the top.
        x0 += (float) (int) ((d - maxDiameter) * 0.5f + 0.5f);
        d = maxDiameter;
    }

    const float m = scale * padding;
    // Padding above half the diameter gives an empty square instead of a negative size.
    const float side = juce::jmax (0.0f, d - 2.0f * m);
    rulerBounds = {x0 + m, m, side, side};
}

std::pair<float, float> RotaryRuler::tickWidthsFor (float unscaledDiameter) noexcept
{
    // Smaller rings get wider angles so that their ticks stay visible: 1.4 and 1.2 times the
    // widths of the largest class.
    if (unscaledDiameter < 60.0f)
        return {0.02576f, 0.0644f};
    if (unscaledDiameter < 80.0f)
        return {0.02208f, 0.0552f};
    return {0.0184f, 0.046f};
}

float RotaryRuler::tickAngle (int j) const noexcept
{
    // The last end marker's angle for no intervals is ours to choose: the start.
    if (numTicks == 0)
        return startAngle;
    // With the defaults a step is 5.5 degrees, so tick 48 lands on 132.
    return angleRange / (float) numTicks * (float) j + startAngle;
}

void RotaryRuler::paint (juce::Graphics& g)
{
    const auto r = rulerBounds;
    const float s = r.getWidth();
    const float x = r.getX(), y = r.getY();
    // Dividing by the scale keeps the width class the same at every zoom: 150 pixels at scale 2
    // count as 75.
    const auto [halfWidth, endWidth] = tickWidthsFor (s / (scale > 0.0f ? scale : 1.0f));

    juce::Path path;
    if (numTicks > 0)
    {
        for (int j = 0; j <= numTicks; ++j)
        {
            const float a = LookAndFeelQBR::toRadians (tickAngle (j));
            path.addPieSegment (r, a - halfWidth, a + halfWidth, 0.904f);
        }
    }

    const auto faintShadow = shadowColour.withMultipliedAlpha (0.1f);
    const auto faintTick = tickColour.withMultipliedAlpha (0.1f);
    const auto shift = juce::AffineTransform::translation (scale, scale);

    // Mode 0 fades in from left to right, mode 1 fades out, and other modes paint flat.
    if (gradientMode == 0 || gradientMode == 1)
    {
        const bool fadeIn = gradientMode == 0;
        g.setGradientFill (juce::ColourGradient (fadeIn ? faintShadow : shadowColour, x, y,
                                                 fadeIn ? shadowColour : faintShadow, x + s, y, false));
        g.fillPath (path, shift);
        g.setGradientFill (juce::ColourGradient (fadeIn ? faintTick : tickColour, x, y,
                                                 fadeIn ? tickColour : faintTick, x + s, y, false));
        g.fillPath (path);
    }
    else
    {
        g.setColour (shadowColour);
        g.fillPath (path, shift);
        g.setColour (tickColour);
        g.fillPath (path);
    }

    path.clear();
    // The end width is 2.5 times the tick half-width, so markers come out 1.5 times as wide as
    // ticks.
    const float h = 0.6f * endWidth;
    const juce::Rectangle<float> enlarged (x - 0.5f * scale, y - 0.5f * scale, juce::jmax (0.0f, s + scale),
                                           juce::jmax (0.0f, s + scale));
    auto addMarker = [&] (float degrees)
    {
        const float a = LookAndFeelQBR::toRadians (degrees);
        path.addPieSegment (enlarged, a - h, a + h, 0.88f);
    };

    addMarker (startAngle);
    addMarker (tickAngle (numTicks));
    // The default of -1 draws no value marker, and equal limits would divide by zero. A value of
    // 0.5 in 0..1 points to 12 o'clock.
    if (value > 0.0f && valueMax != valueMin)
        addMarker ((value - valueMin) * angleRange / (valueMax - valueMin) + startAngle);

    g.setColour (shadowColour);
    g.fillPath (path, shift);
    g.setColour (tickColour);
    g.fillPath (path);

    if (showTrack)
    {
        path.clear();
        const float i = 7.0f * scale;
        const float side = juce::jmax (0.0f, s - 2.0f * i);
        // The track runs 5 degrees past both ends, -137 to 137 by default.
        path.addPieSegment ({x + i, y + i, side, side}, LookAndFeelQBR::toRadians (startAngle - 5.0f),
                            LookAndFeelQBR::toRadians (startAngle + angleRange + 5.0f), 0.79f);
        g.setColour (juce::Colour (0x44000000));
        g.fillPath (path);
    }
}
