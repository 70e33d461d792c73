/*
 * Chooses the colours and gradient stops of an olive panel and leaves the drawing to shared
 * helpers; the optional gloss goes on last, over the finished frame.
 */
#include "ZolvanBackground.h"

void ZolvanBackground::drawRightEdgeShadow (juce::Graphics& g, juce::Rectangle<float> r, float depth)
{
    drawEdgeShadow (g, r, r.getX(), depth);
}

void ZolvanBackground::drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool gloss)
{
    if (r.isEmpty())
        return;

    const float x = r.getX(), y = r.getY();
    juce::ColourGradient base (juce::Colour (0xFF42491C).withMultipliedBrightness (0.95f), x, y,
                               juce::Colour (0xFF292D12).withMultipliedBrightness (0.95f), r.getRight(), r.getBottom(),
                               false);
    base.addColour (0.1, juce::Colour (0xFF393E18));
    base.addColour (0.55, juce::Colour (0xFF292D12));

    const auto white = juce::Colours::white, black = juce::Colours::black;
    juce::ColourGradient sheen (white.withAlpha (0.1f), x, y, white.withAlpha (0.0f), x, r.getBottom(), false);
    // Ends the fade at 1.2% of the height: on a panel 500 pixels high the sheen covers the top 6
    // pixels, and the shade's stop at 0.988 mirrors that along the bottom 6.
    sheen.addColour (0.012, white.withAlpha (0.0f));
    juce::ColourGradient shade (black.withAlpha (0.0f), x, y, black.withAlpha (0.4f), x, r.getBottom(), false);
    shade.addColour (0.988, black.withAlpha (0.0f));

    drawFramedPanel (g, r, corner, base, { sheen, shade }, pixels (1.5f), pixels (2.0f), juce::Colour (0x35000000));

    if (gloss)
        drawPanelGloss (g, r, corner);
}
