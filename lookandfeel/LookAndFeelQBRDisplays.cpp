/*
 * Paints the recessed panels that sit behind displays. The large panel is a stack of rounded
 * layers, filled from the outermost inwards, with an inner shadow and an optional glare on top.
 * The two smaller backgrounds share one painter, drawDisplay, and hand it a DisplayLook holding
 * their corners, brightness factors and callbacks that add gradient stops. That painter rejects an
 * empty rectangle before it calls them, because the callbacks divide by the height.
 */
#include "LookAndFeelQBR.h"

#include <cmath>

namespace
{
// Clamps the size so that insets wider than the display give an empty rectangle instead of a
// negative one: a width of 10 less 2 x 6 gives 0, not -2.
juce::Rectangle<float> box (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

/** Gradient stops placed a few pixels below the top of a display: on very low
    displays they would fall beyond the end, where JUCE would clamp them anyway. */
void addStop (juce::ColourGradient& gradient, double proportion, juce::Colour colour)
{
    gradient.addColour (juce::jlimit (0.0, 1.0, proportion), colour);
}

/** The bezel, its shaded upper-left half and the screen shared by both display
    backgrounds; they differ in their corners and gradients. */
struct DisplayLook
{
    float bezelCorner;
    float screenCorner;
    float screenInset; // left and right
    bool followRect;   // gradients from the rectangle's top, or from the context's origin
    // Both callbacks receive the rectangle's full height, already known to be above 0, so a stop n
    // pixels down can be placed at n / H.
    std::function<void (juce::ColourGradient&, float H)> bezelStops;
    std::function<void (juce::ColourGradient&, float H)> screenStops;
    float bezelTop, bezelBottom, screenTop, screenBottom; // brightness factors
};

void drawDisplay (juce::Graphics& g, const juce::Rectangle<int>& r, float s, const DisplayLook& look)
{
    // A display without height would put its gradient stops at a division by 0.
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    // The bezel is narrowed by s on the left and right only. For r = (0, 0, 100, 50) and s = 1
    // this gives X = 1, W = 98 and H = 50.
    const float X = (float) r.getX() + s, Y = (float) r.getY(), W = juce::jmax (0.0f, (float) r.getWidth() - 2 * s),
                H = (float) r.getHeight();
    const juce::Colour c0 (0xFF101010), c1 (0x40404040);
    // Without followRect the gradients run from 0 to H in the context. A rectangle at y = 100 with
    // H = 50 then lies wholly past their end and takes the bottom colour throughout.
    const juce::Point<float> gradientTop = look.followRect ? juce::Point<float> (X, Y) : juce::Point<float>();

    juce::Path path;
    path.addRectangle (box (X + s, Y + s, W - 2 * s, H - 2 * s));
    g.setColour (c0);
    g.fillPath (path);

    // The inner rectangle is still in the path, so the even-odd rule turns the two shapes into a
    // frame. The translucent bezel colour therefore tints only the ring, not the screen area.
    path.setUsingNonZeroWinding (false);
    path.addRoundedRectangle (box (X, Y, W, H), look.bezelCorner);
    {
        juce::ColourGradient bezel (c1.withMultipliedBrightness (look.bezelTop), gradientTop,
                                    c1.withMultipliedBrightness (look.bezelBottom),
                                    gradientTop + juce::Point<float> (0.0f, H), false);
        look.bezelStops (bezel, H);
        g.setGradientFill (bezel);
        g.fillPath (path);
    }

    {
        // The triangle covers the half above the diagonal from bottom left to top right. The saved
        // state lifts this clip again, otherwise the screen below would lose its lower-right half.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path upperLeft;
        upperLeft.addTriangle (X, Y + H, X + W, Y, X, Y);
        g.reduceClipRegion (upperLeft);
        g.setColour (juce::Colour (0x60000000));
        g.fillPath (path);
    }

    path.clear();
    // clear() empties the path but keeps its winding rule, so the rule is put back by hand.
    path.setUsingNonZeroWinding (true);
    path.addRoundedRectangle (box (X + look.screenInset, Y + 2 * s, W - 2 * look.screenInset, H - 4 * s),
                              look.screenCorner);
    juce::ColourGradient screen (c0.withMultipliedBrightness (look.screenTop), gradientTop,
                                 c0.withMultipliedBrightness (look.screenBottom),
                                 gradientTop + juce::Point<float> (0.0f, H), false);
    look.screenStops (screen, H);
    g.setGradientFill (screen);
    g.fillPath (path);
}
} // namespace

//==============================================================================
void LookAndFeelQBR::drawLargeDisplayBackground (juce::Graphics& g, int xi, int yi, int wi, int hi, bool enabled,
                                                 float s, bool glare)
{
    // Nothing to draw, and the glare's slope would divide by the width.
    if (wi <= 0 || hi <= 0)
        return;

    const float x = (float) xi, y = (float) yi, w = (float) wi, h = (float) hi;
    const float a = enabled ? 1.0f : 0.3f;

    struct Layer
    {
        juce::Rectangle<float> area;
        float corner;
        juce::uint32 top, bottom;
    };

    // The order matters, as each layer leaves only a thin edge of the one before. Layer 1 shows as
    // a one-pixel line at the right and bottom of layer 2, and layer 5 as a strip s wide at the
    // left and top of layer 6.
    const Layer layers[] = {
        { box (x, y, w, h), 9.0f, 0x300C0C0C, 0x700C0C0C },
        { box (x + 2, y + 2, w - 3, h - 3), 8.0f, 0xFF333333, 0xFF333333 },
        { box (x + 1, y + 1, w - 3, h - 3), 8.0f, 0xFF282828, 0xFF282828 },
        { box (x + 2, y + 2, w - 4, h - 4), 7.0f, 0xFF181818, 0xFF181818 },
        { box (x + 3, y + 3, w - 6, h - 6), 6.0f, 0xFF1F1F1F, 0xFF1F1F1F },
        { box (x + 3 * s, y + 3 * s, w - 8 * s, h - 7 * s), 5.0f, 0xFF404040, 0xFF252525 },
        { box (x + 4 * s, y + 4 * s, w - 8 * s, h - 8 * s), 5.0f, 0xFF222222, 0xFF222222 },
    };

    for (auto& layer : layers)
    {
        const juce::Colour top = juce::Colour (layer.top).withMultipliedAlpha (a);

        if (layer.top == layer.bottom)
            g.setColour (top);
        else
            g.setGradientFill (juce::ColourGradient (top, 0.0f, layer.area.getY(),
                                                     juce::Colour (layer.bottom).withMultipliedAlpha (a), 0.0f,
                                                     layer.area.getBottom(), false));

        g.fillRoundedRectangle (layer.area, layer.corner);
    }

    juce::Path inner;
    inner.addRectangle (box (x + 6, y + 6, w - 12, h - 12));
    juce::DropShadow (juce::Colour (0xFF0B0B0B).withMultipliedAlpha (a), juce::roundToInt (6 * s), {})
        .drawForPath (g, inner);

    if (glare)
    {
        const float k = w > 100 * s ? 5 * s : 0.0f;
        // Both heights count from the context's origin, not from y: the glare
        // is meant for displays placed at the top of their component.
        const int right = juce::roundToInt (60.0f / w * 60.0f * s * 0.75f * 1.1f);
        // With s = 1 and w = 300, right is 10 and leftEdge 69; k adds 5 to both, so the glare's
        // lower edge falls from 15 at the right to 74 at the left. A wider panel makes the right
        // end shallower.
        const int leftEdge = juce::roundToInt (60.0f * s * 1.05f * 1.1f);

        juce::Path polygon;
        polygon.startNewSubPath (x, y);
        polygon.lineTo (x + w, y);
        polygon.lineTo (x + w, (float) right + k);
        polygon.lineTo (x, (float) leftEdge + k);
        polygon.closeSubPath();

        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (polygon);
        g.setColour (juce::Colour (0x10FFFFFF));
        g.fillRoundedRectangle (layers[1].area, 8.0f);
    }

    // A disabled panel has been filling at 30 % alpha, and JUCE applies the fill's opacity to
    // images too, so a caller's next image would otherwise come out faint.
    g.setOpacity (1.0f);
}

void LookAndFeelQBR::drawDisplayBackground (juce::Graphics& g, const juce::Rectangle<int>& r, float s)
{
    const DisplayLook look {
        2.5f * s,
        2.5f * s,
        2.5f * s,
        false,
        [] (juce::ColourGradient& gradient, float)
        { gradient.addColour (0.5, juce::Colour (0x40404040).withMultipliedBrightness (2.1f)); },
        [s] (juce::ColourGradient& gradient, float H)
        {
            // With s = 1 and H = 56 the first two stops fall at 0.05 and about 0.086. JUCE keeps
            // stops sorted by position, so on displays lower than 12 x s, where the second passes
            // 0.4, the gradient stays in order.
            const juce::Colour c0 (0xFF101010);
            addStop (gradient, 2.8 * s / H, c0.withMultipliedBrightness (2.3f));
            addStop (gradient, 4.8 * s / H, c0.withMultipliedBrightness (1.5f));
            gradient.addColour (0.4, c0.withMultipliedBrightness (1.4f));
            gradient.addColour (0.6, c0.withMultipliedBrightness (1.1f));
        },
        2.1f, 1.8f, 2.5f, 1.1f
    };
    drawDisplay (g, r, s, look);
}

void LookAndFeelQBR::drawDisplayBackground (juce::Graphics& g, juce::Component& component, float s)
{
    // Local bounds start at (0, 0), so here the gradients, which count from the context's origin,
    // line up with the rectangle.
    drawDisplayBackground (g, component.getLocalBounds(), s);
}

void LookAndFeelQBR::drawTamselDisplayBackground (juce::Graphics& g, const juce::Rectangle<int>& r, float s)
{
    const DisplayLook look {
        1.5f * s,
        1.5f * s,
        2.5f * s,
        true,
        [] (juce::ColourGradient& gradient, float)
        {
            // The top factor is 2.0 and the bottom one 1.8, so the bezel has two flat halves with
            // a short step between 0.5 and 0.52.
            const juce::Colour c1 (0x40404040);
            gradient.addColour (0.5, c1.withMultipliedBrightness (2.0f));
            gradient.addColour (0.52, c1.withMultipliedBrightness (1.8f));
        },
        [s] (juce::ColourGradient& gradient, float H)
        {
            // With s = 1 and H = 60 the highlight fades over the top 6 pixels, the upper half
            // stays flat at 1.85, and the drop to 1.1 takes place between 28.8 and 31.2 pixels.
            const juce::Colour c0 (0xFF101010);
            addStop (gradient, 3.0 * s / H, c0.withMultipliedBrightness (2.6f));
            addStop (gradient, 6.0 * s / H, c0.withMultipliedBrightness (1.85f));
            gradient.addColour (0.48, c0.withMultipliedBrightness (1.85f));
            gradient.addColour (0.52, c0.withMultipliedBrightness (1.1f));
        },
        2.0f, 1.8f, 2.7f, 1.1f
    };
    drawDisplay (g, r, s, look);
}

//==============================================================================
void LookAndFeelQBR::drawMarkers (juce::Graphics&, juce::Rectangle<float>, int, float, float, juce::Colour,
                                  juce::Colour, float)
{
}
