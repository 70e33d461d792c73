/*
 * Picks the colours, gradient stops and sizes of the blue look and hands them to the drawings of
 * ProductStyleBackground. Panels and display return early on an empty rectangle, because the
 * shared drawings do not test for one. Frame and glare sizes go through pixels() and follow scale,
 * while corner radii and edge depths are used as the caller gives them.
 */
#include "MarlowickBackground.h"

void MarlowickBackground::drawEdges (juce::Graphics& g, juce::Rectangle<float> r, float left, float top, float right,
                                     float bottom)
{
    const juce::Colour light (0x2BFFFFFF), shadow (0x34000000);
    drawBulgedEdges (g, r, left, top, right, bottom, { light.withMultipliedAlpha (0.9f), light, shadow, shadow });
}

void MarlowickBackground::drawBluePanel (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool gloss)
{
    if (r.isEmpty())
        return;

    const juce::Colour blue (0xFF264980);
    juce::ColourGradient base (blue.withMultipliedBrightness (1.0f), r.getX(), r.getY(),
                               blue.withMultipliedBrightness (0.82f), r.getX(), r.getBottom(), false);

    // This stop holds the top tenth at the full blue, so the darkening starts below it.
    if (gloss)
        base.addColour (0.1, blue.withMultipliedBrightness (1.0f).withMultipliedSaturation (1.0f));

    drawFramedPanel (g, r, corner, base, {}, pixels (1.2f), pixels (1.8f), juce::Colour (0x34000000));

    // The gloss comes last so that it lies over the frame as well.
    if (gloss)
        drawPanelGloss (g, r, corner);
}

void MarlowickBackground::drawGreyPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    if (r.isEmpty())
        return;

    const juce::Colour grey (0xFF1F1F1F);
    juce::ColourGradient vertical (grey.withMultipliedBrightness (1.5f), r.getX(), r.getY(), grey, r.getX(),
                                   r.getBottom(), false);
    // Brightness drops from 1.5 to 1.05 within the top 7 %, which leaves a light lip: 7 px on a
    // 100 px panel.
    vertical.addColour (0.07, grey.withMultipliedBrightness (1.05f));
    drawGreyPanelWith (g, r, corner, vertical, 0.4f);
}

void MarlowickBackground::drawMarlowickDisplay (juce::Graphics& g, juce::Rectangle<float> r)
{
    if (r.isEmpty())
        return;

    drawRecessedDisplay (g, r,
                         { juce::Colour (0xFF000000), juce::Colour (0x1DF0F0F0), 3.5f, pixels (10.0f), pixels (5.0f),
                           pixels (4.8f), 1.5f, false });
}
