#pragma once

#include "ProductStyleBackground.h"

/** Background painters of the coloured product look: bulged edges with a
    common strength, an edge shadow, a turned lens edge, panels in any base
    colour with frame, corner highlight and glow, a grey panel and a recessed
    display with a graded frame.

    Nothing is stored between calls; `scale` sizes the panel frame, its
    highlights and the display. Message thread only.
*/
class TamselBackground : public ProductStyleBackground
{
public:
    /** Light bulges along the left and top edges, shadows along the right and
        bottom, all with their alpha multiplied by `factor`; a depth of 0 or less
        leaves that edge alone. */
    void drawEdges (juce::Graphics&, juce::Rectangle<float> r, float left, float top, float right, float bottom,
                    float factor);

    /** A shadow falling right of r's right edge, with a fainter one twice as
        wide; nothing when the depth is 0 or less. */
    void drawRightEdgeShadow (juce::Graphics&, juce::Rectangle<float> r, float depth);

    /** A lens-shaped edge, light on its left half and dark on its right, turned by
        `angleDegrees` about r's centre. */
    void drawRotatedEdge (juce::Graphics&, juce::Rectangle<float> r, float angleDegrees);

    /** A panel in `base` with a frame, a highlight in its top-left corner, a sheen
        and a wide glow over its top. */
    void drawColouredPanel (juce::Graphics&, juce::Rectangle<float> r, float corner, juce::Colour base);

    /** A near-black grey panel with a bright top edge and a faint diagonal sheen. */
    void drawGreyPanel (juce::Graphics&, juce::Rectangle<float> r, float corner);

    /** A dark display sunk into the panel, its frame lit along the bottom. */
    void drawLargeDisplay (juce::Graphics&, juce::Rectangle<float> r);

    /** The same as drawLargeDisplay. */
    void drawDisplay (juce::Graphics&, juce::Rectangle<float> r);
};
