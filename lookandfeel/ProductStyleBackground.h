#pragma once

#include <juce_graphics/juce_graphics.h>

/** The common ground of the product-style background painters
    (MarlowickBackground, ZolvanBackground, TamselBackground): their `scale` and
    the four drawings whose steps they share, each painter supplying its own
    colours and sizes.

    Sizes that follow the scale are whole pixels rounded with halves away from
    zero (pixels(4.5) is 5 at scale 1), unlike the widget kit's halves-to-even:
    the panels were laid out with that rounding and would shift by a pixel
    otherwise.

    Owned by whoever paints with it, which also sets `scale`; nothing is stored
    between calls. Message thread only.
*/
class ProductStyleBackground
{
public:
    virtual ~ProductStyleBackground() = default;

    /** The user-interface scale of the sizes marked as scaled. */
    float scale = 1.0f;

    /** k design pixels at `scale`, rounded to whole pixels with halves away from zero. */
    int pixels (float k) const noexcept;

protected:
    /** Colours of the four bulged edges: left, top, right, bottom. */
    struct EdgeColours
    {
        juce::Colour left, top, right, bottom;
    };

    /** Bulges along the edges of `r`, each only when its depth is above 0: a closed
        cubic from one corner to the next with both control points pushed inwards by
        the depth, at 0.3 and 0.7 of the edge. */
    static void drawBulgedEdges (juce::Graphics&, juce::Rectangle<float> r, float left, float top, float right,
                                 float bottom, const EdgeColours&);

    /** A shadow bulging right from the vertical line at `edgeX`, and a fainter
        one twice as wide; nothing when the depth is 0 or less. */
    static void drawEdgeShadow (juce::Graphics&, juce::Rectangle<float> r, float edgeX, float depth);

    /** A rounded panel filled with `base` (and then each of `overlays`), and a
        light frame ring inset by (frameX, frameY) whose lower-right half is
        darkened with `dark`. The caller adds its gloss on top. */
    static void drawFramedPanel (juce::Graphics&, juce::Rectangle<float> r, float corner,
                                 const juce::ColourGradient& base, std::initializer_list<juce::ColourGradient> overlays,
                                 int frameX, int frameY, juce::Colour dark);

    /** The light gloss over the upper part of a panel (Marlowick and Zolvan). */
    static void drawPanelGloss (juce::Graphics&, juce::Rectangle<float> r, float corner);

    /** A rounded grey panel: a vertical gradient, then a diagonal white sheen
        whose alpha is multiplied by `sheen`. */
    static void drawGreyPanelWith (juce::Graphics&, juce::Rectangle<float> r, float corner,
                                   const juce::ColourGradient& vertical, float sheen);

    /** Colours and sizes of a recessed display. */
    struct DisplayLook
    {
        juce::Colour body, light;
        float glareAlpha;
        int glareDepth, frameX, frameY;
        float bottomAlpha;
        bool shadedFrame; // a graded frame (Tamsel) instead of one in the light colour
    };

    /** A recessed display: two soft shadows, the body, a glare from the top, a
        thin frame ring and a brighter band of it along the bottom edge. */
    void drawRecessedDisplay (juce::Graphics&, juce::Rectangle<float> r, const DisplayLook&) const;

    /** `r` inset by (a, b), its size not below 0. */
    static juce::Rectangle<float> inset (juce::Rectangle<float> r, float a, float b);
};
