#pragma once

#include "ProductStyleBackground.h"

/** Background painters of the blue product look: bulged edge highlights and
    shadows, a blue panel with an inner frame and optional gloss, a grey panel
    and a recessed black display.

    Nothing is stored between calls; `scale` sizes the panel frame and the
    display. Message thread only.
*/
class MarlowickBackground : public ProductStyleBackground
{
public:
    /** Light bulges along the left and top edges, shadows along the right and
        bottom; a depth of 0 or less leaves that edge alone. */
    void drawEdges (juce::Graphics&, juce::Rectangle<float> r, float left, float top, float right, float bottom);

    /** A blue panel with a frame; gloss adds a light sheen over its upper part. */
    void drawBluePanel (juce::Graphics&, juce::Rectangle<float> r, float corner, bool gloss);

    /** A dark grey panel with a diagonal sheen. */
    void drawGreyPanel (juce::Graphics&, juce::Rectangle<float> r, float corner);

    /** A black display sunk into the panel. */
    void drawMarlowickDisplay (juce::Graphics&, juce::Rectangle<float> r);
};
