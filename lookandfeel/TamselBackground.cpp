/*
 * Feeds its own colours, gradient stops and sizes to the drawings of ProductStyleBackground, and
 * adds two things they do not have: a pair of shaded halves that can be turned, and further light
 * layers over the coloured panel. Those layers are translucent and build on what is already
 * painted, so their order counts. Panels and displays return on an empty rectangle before any
 * gradient is made. Pixel sizes follow scale, not the rectangle.
 */
#include "TamselBackground.h"

void TamselBackground::drawEdges (juce::Graphics& g, juce::Rectangle<float> r, float left, float top, float right,
                                  float bottom, float factor)
{
    // The factor multiplies all four alphas alike: 1 leaves the colours as they are and 0 hides
    // the edges.
    const juce::Colour light (0x2BFFFFFF), shadow (0x36000000);
    drawBulgedEdges (g, r, left, top, right, bottom,
                     { light.withMultipliedAlpha (0.9f).withMultipliedAlpha (factor),
                       light.withMultipliedAlpha (factor), shadow.withMultipliedAlpha (factor),
                       shadow.withMultipliedAlpha (factor) });
}

void TamselBackground::drawRightEdgeShadow (juce::Graphics& g, juce::Rectangle<float> r, float depth)
{
    // The shadow starts at the right edge of r and spreads to the right, so it falls outside r, on
    // whatever is painted there.
    drawEdgeShadow (g, r, r.getRight(), depth);
}

void TamselBackground::drawRotatedEdge (juce::Graphics& g, juce::Rectangle<float> r, float angleDegrees)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Converts degrees to radians, 90 becoming about 1.571, and turns about the centre of r.
    const auto turn = juce::AffineTransform::rotation (angleDegrees * 0.017453292f, x + w / 2, y + h / 2);

    juce::Path leftHalf;
    leftHalf.startNewSubPath (x + w / 2, y);
    // The curve covers three quarters of the half width: with w = 40 it bulges 15 px from the
    // middle line.
    leftHalf.cubicTo (x, y + 0.3f * h, x, y + 0.7f * h, x + w / 2, y + h);
    leftHalf.closeSubPath();
    g.setColour (juce::Colour (0x2BFFFFFF).withMultipliedAlpha (0.9f));
    g.fillPath (leftHalf, turn);

    juce::Path rightHalf;
    rightHalf.startNewSubPath (x + w / 2, y);
    rightHalf.cubicTo (x + w, y + 0.3f * h, x + w, y + 0.7f * h, x + w / 2, y + h);
    rightHalf.closeSubPath();
    g.setColour (juce::Colour (0x34000000));
    // The same turn for both halves keeps them joined along the middle line, and the light side
    // turns with the shape: at 180 degrees it is on the right.
    g.fillPath (rightHalf, turn);
}

void TamselBackground::drawColouredPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour base)
{
    if (r.isEmpty())
        return;

    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    juce::ColourGradient gradient (base.withMultipliedBrightness (1.5f).withMultipliedSaturation (0.8f), x, y,
                                   base.withMultipliedBrightness (0.4f), x, y + h, false);
    // The stops at 0.01 and 0.99 squeeze the strongest changes into the rims: a 200 px panel gets
    // a bright lip in its top 2 px and a dark one in its bottom 2 px.
    gradient.addColour (0.01, base.withMultipliedBrightness (1.05f).withMultipliedSaturation (0.99f));
    gradient.addColour (0.5, base.withMultipliedBrightness (1.1f));
    gradient.addColour (0.8, base.withMultipliedBrightness (0.91f));
    gradient.addColour (0.99, base.withMultipliedBrightness (0.8f));

    drawFramedPanel (g, r, corner, gradient, {}, pixels (1.2f), pixels (2.0f), juce::Colour (0x34000000));

    // A highlight in the top-left corner, brightest at the corner itself.
    const juce::Colour highlight (0xE7FFFFFF);
    // The gradient runs outwards from a centre 8 px inside, about 11.3 px to the corner at scale
    // 1. The stop at 0.71 keeps it clear for the first 8 px, so light appears only beyond that
    // circle.
    juce::ColourGradient corner1 (highlight.withAlpha (0.0f), x + (float) pixels (8), y + (float) pixels (8),
                                  highlight.withMultipliedAlpha (0.6f), x, y, true);
    corner1.addColour (0.71, highlight.withAlpha (0.0f));
    g.setGradientFill (corner1);
    g.fillRoundedRectangle ({ x, y, (float) pixels (10), (float) pixels (10) }, corner);

    const juce::Colour sheen (0x18FFFFFF);
    juce::ColourGradient top (sheen.withMultipliedAlpha (0.3f), x, y, sheen.withAlpha (0.0f), x, y + h, false);
    top.addColour (0.5, sheen.withAlpha (0.0f));
    g.setGradientFill (top);
    g.fillRoundedRectangle (r, corner);

    // A wide, flat glow over the top: a round gradient stretched sideways.
    const juce::ColourGradient glow (sheen.withMultipliedAlpha (0.5f), x + 0.48f * w, y + (float) pixels (10),
                                     sheen.withAlpha (0.0f), x + 0.48f * w, y + h + (float) pixels (10), true);
    juce::FillType glowFill (glow);
    // The transform applies to the gradient, not to the panel. With w = 200, h = 100 and scale 1
    // the glow reaches 400 px sideways and 80 px down, and its centre moves from (96, 10) to (84,
    // 11).
    glowFill.transform = juce::AffineTransform::scale (4.0f, 0.8f, x + 0.5f * w, y + 0.15f * h);
    g.setFillType (glowFill);
    g.fillRoundedRectangle (r, corner);
}

void TamselBackground::drawGreyPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    // The first stops sit a fixed distance below the top: a panel without height has none.
    if (r.isEmpty())
        return;

    const juce::Colour grey (0xFF1A1A1A);
    const double h = r.getHeight();
    juce::ColourGradient vertical (grey.withMultipliedBrightness (1.9f), r.getX(), r.getY(), grey, r.getX(),
                                   r.getBottom(), false);
    // Dividing by the height fixes the stop at 0.007 * 294, about 2.06 px below the top, and the
    // next at 2.94 px. For a 100 px panel they are 0.021 and 0.029; the limit keeps very low
    // panels within the gradient's range of 0 to 1.
    vertical.addColour (juce::jmin (1.0, 0.007 * 294.0 / h), grey.withMultipliedBrightness (1.5f));
    vertical.addColour (juce::jmin (1.0, 0.01 * 294.0 / h), grey.withMultipliedBrightness (1.1f));
    vertical.addColour (0.07, grey.withMultipliedBrightness (1.05f));
    drawGreyPanelWith (g, r, corner, vertical, 0.2f);
}

void TamselBackground::drawLargeDisplay (juce::Graphics& g, juce::Rectangle<float> r)
{
    if (r.isEmpty())
        return;

    // At scale 1 the frame insets both round to 5, but at scale 3 they are 16 and 15, so the ring
    // is then thicker at the sides.
    drawRecessedDisplay (g, r,
                         { juce::Colour (0xFF090909), juce::Colour (0x29F0F0F0), 5.0f, pixels (7.5f), pixels (5.2f),
                           pixels (5.0f), 0.5f, true });
}

void TamselBackground::drawDisplay (juce::Graphics& g, juce::Rectangle<float> r)
{
    // Relies on drawLargeDisplay for the empty test. The frame is as thick here as on a large
    // display, since its size comes from scale alone.
    drawLargeDisplay (g, r);
}
