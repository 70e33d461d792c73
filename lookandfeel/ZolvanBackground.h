#pragma once

#include "MarlowickBackground.h"

/** Background painters of the olive product look. It shares the blue look's
    edges, grey panel and display (inherited, so they read this object's
    `scale`) and adds its own panel and an edge shadow.

    Nothing is stored between calls. Message thread only.
*/
class ZolvanBackground : public MarlowickBackground
{
public:
    /** A shadow falling right of r's left edge, with a fainter one twice as wide;
        nothing when the depth is 0 or less. */
    void drawRightEdgeShadow (juce::Graphics&, juce::Rectangle<float> r, float depth);

    /** An olive panel with a sheen at its top, a shade at its bottom and a frame;
        gloss adds a light sheen over its upper part. */
    void drawPanel (juce::Graphics&, juce::Rectangle<float> r, float corner, bool gloss);
};
