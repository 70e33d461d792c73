/*
 * Builds the shared background drawings from paths, gradients and clip regions, with colours
 * supplied by the derived painters. Panels and displays are layered from the bottom up: the fill,
 * then a frame made by filling the ring between two rounded rectangles held in one path, then a
 * second pass over that ring clipped to a part of it. The static drawings use sizes as given,
 * while drawRecessedDisplay also scales its own through pixels(). The panel and display drawings
 * do not test for an empty rectangle; the painters do so before calling.
 */
#include "ProductStyleBackground.h"

#include <cmath>

int ProductStyleBackground::pixels (float k) const noexcept
{
    // Thin sizes can round away at small scales: pixels (0.5) is 1 at scale 1 but 0 at scale 0.9.
    return (int) std::lround (k * scale);
}

juce::Rectangle<float> ProductStyleBackground::inset (juce::Rectangle<float> r, float a, float b)
{
    // Only the size is limited, the origin still moves: a width of 6 inset by 4 gives x + 4 and
    // width 0.
    return { r.getX() + a, r.getY() + b, juce::jmax (r.getWidth() - 2 * a, 0.0f),
             juce::jmax (r.getHeight() - 2 * b, 0.0f) };
}

void ProductStyleBackground::drawBulgedEdges (juce::Graphics& g, juce::Rectangle<float> r, float left, float top,
                                              float right, float bottom, const EdgeColours& colours)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // Closing the path adds the straight side along the edge. The curve reaches three quarters of
    // the way to its control points, so a depth of 8 bulges 6 px inwards.
    const auto bulge = [&g] (juce::Point<float> from, juce::Point<float> c1, juce::Point<float> c2,
                             juce::Point<float> to, juce::Colour colour)
    {
        juce::Path p;
        p.startNewSubPath (from);
        p.cubicTo (c1, c2, to);
        p.closeSubPath();
        g.setColour (colour);
        g.fillPath (p);
    };

    if (left > 0)
        bulge ({ x, y }, { x + left, y + 0.3f * h }, { x + left, y + 0.7f * h }, { x, y + h }, colours.left);
    if (top > 0)
        bulge ({ x, y }, { x + 0.3f * w, y + top }, { x + 0.7f * w, y + top }, { x + w, y }, colours.top);
    if (right > 0)
        bulge ({ x + w, y }, { x + w - right, y + 0.3f * h }, { x + w - right, y + 0.7f * h }, { x + w, y + h },
               colours.right);
    if (bottom > 0)
        bulge ({ x, y + h }, { x + 0.3f * w, y + h - bottom }, { x + 0.7f * w, y + h - bottom }, { x + w, y + h },
               colours.bottom);
}

void ProductStyleBackground::drawEdgeShadow (juce::Graphics& g, juce::Rectangle<float> r, float e, float d)
{
    // Written as a negated test so that a depth that is not a number is turned away too.
    if (! (d > 0))
        return;

    const float y = r.getY(), h = r.getHeight();
    juce::Path p;
    p.startNewSubPath (e, y);
    // Control points at 0.4 and 0.8 of the height put the deepest point a little below the middle,
    // at 0.575.
    p.cubicTo (e + d, y + 0.4f * h, e + d, y + 0.8f * h, e, y + h);
    p.closeSubPath();

    const juce::Colour shadow (0x34000000);
    g.setColour (shadow);
    g.fillPath (p);
    g.setColour (shadow.withMultipliedAlpha (0.4f));
    // Scaling about (e, y) keeps the straight side in place and doubles only the reach. The two
    // shadows overlap, so the tone is darkest near the edge.
    g.fillPath (p, juce::AffineTransform::scale (2.0f, 1.0f, e, y));
}

void ProductStyleBackground::drawFramedPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner,
                                              const juce::ColourGradient& base,
                                              std::initializer_list<juce::ColourGradient> overlays, int frameX,
                                              int frameY, juce::Colour dark)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    g.setGradientFill (base);
    g.fillPath (p);

    // The overlays need the path while it still holds just the panel outline, so they come before
    // the inset copy is added.
    for (auto& overlay : overlays)
    {
        g.setGradientFill (overlay);
        g.fillPath (p);
    }

    // The frame: the ring between the panel and its inset copy.
    p.setUsingNonZeroWinding (false);
    // With even-odd filling the area inside both rectangles stays empty; non-zero winding would
    // fill it. Insets of 1 and 2 leave a ring 1 px wide at the sides and 2 px at the top and
    // bottom.
    p.addRoundedRectangle (inset (r, (float) frameX, (float) frameY), corner);
    g.setColour (juce::Colour (0x18FFFFFF).withMultipliedAlpha (0.6f));
    g.fillPath (p);

    // Restores the clip on return; otherwise whatever the caller paints next would be confined to
    // the triangle.
    juce::Graphics::ScopedSaveState save (g);
    juce::Path lowerRight;
    lowerRight.addTriangle (r.getX(), r.getBottom(), r.getRight(), r.getY(), r.getRight(), r.getBottom());
    g.reduceClipRegion (lowerRight);
    g.setColour (dark);
    g.fillPath (p);
}

void ProductStyleBackground::drawPanelGloss (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    const juce::Colour gloss (0x18FFFFFF);
    juce::ColourGradient gradient (gloss, r.getX(), r.getY(), gloss.withAlpha (0.0f), r.getX(), r.getBottom(), false);
    // The gloss is already transparent at 0.6, so a 100 px panel shows none of it below 60 px.
    gradient.addColour (0.6, gloss.withAlpha (0.0f));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (r, corner);
}

void ProductStyleBackground::drawGreyPanelWith (juce::Graphics& g, juce::Rectangle<float> r, float corner,
                                                const juce::ColourGradient& vertical, float sheen)
{
    g.setGradientFill (vertical);
    g.fillRoundedRectangle (r, corner);

    const juce::Colour white (0x19FFFFFF);
    g.setGradientFill (juce::ColourGradient (white.withMultipliedAlpha (sheen), r.getX(), r.getY(),
                                             white.withAlpha (0.0f), r.getRight(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
}

void ProductStyleBackground::drawRecessedDisplay (juce::Graphics& g, juce::Rectangle<float> r,
                                                  const DisplayLook& look) const
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // At scale 1 both offsets round to 1, so the shadows fall one pixel right and down.
    const auto shift = juce::Point<float> ((float) pixels (0.5f), (float) pixels (1.0f));
    const auto px = [this] (float k) { return (float) pixels (k); };

    g.setColour (juce::Colour (0x18000000));
    // The two translucent shadows overlap, which leaves a softer rim where only the larger one
    // reaches. The body must come after them to cover their middle.
    g.fillRoundedRectangle (inset (r, px (2), px (2)) + shift, px (5));
    g.fillRoundedRectangle (inset (r, px (1), px (1)) + shift, px (4));
    g.setColour (look.body);
    g.fillRoundedRectangle (inset (r, px (3), px (3)), px (3));

    juce::Path p;
    p.addRoundedRectangle (inset (r, px (4), px (4)), px (2));
    // The fade is measured from the top of r, not of the inset path: with a depth of 10 and an
    // inset of 4, the glare shows from four tenths of the way down the fade.
    g.setGradientFill (juce::ColourGradient (look.light.withMultipliedAlpha (look.glareAlpha), x, y,
                                             look.light.withAlpha (0.0f), x, y + (float) look.glareDepth, false));
    g.fillPath (p);

    p.setUsingNonZeroWinding (false);
    // The same path now becomes the frame ring, its thickness being the frame inset less px (4): 5
    // - 4 = 1 px at scale 1.
    p.addRoundedRectangle (inset (r, (float) look.frameX, (float) look.frameY), px (1));

    if (look.shadedFrame)
    {
        juce::ColourGradient down (look.light.withMultipliedAlpha (0.5f), x, y, look.light.withMultipliedAlpha (0.4f),
                                   x, y + h, false);
        // These close stops draw a thin bright line near the bottom: on a 100 px display it peaks
        // at 97, falls back by 98 and rises again at 98.2.
        down.addColour (0.97, look.light.withMultipliedAlpha (1.4f));
        down.addColour (0.98, look.light.withMultipliedAlpha (0.4f));
        down.addColour (0.982, look.light.withMultipliedAlpha (1.0f));
        g.setGradientFill (down);
        g.fillPath (p);

        const juce::Colour shade (0x18000000);
        juce::ColourGradient across (shade.withAlpha (0.0f), x, y, shade.withMultipliedAlpha (5.0f), x + w, y, false);
        // Darkens the right end of the ring: alpha 24 grows to 96 at 0.94 of the width and to 120
        // at the edge.
        across.addColour (0.94, shade.withMultipliedAlpha (4.0f));
        g.setGradientFill (across);
        g.fillPath (p);
    }
    else
    {
        g.setColour (look.light);
        g.fillPath (p);
    }

    // The frame catches more light along the bottom, in a band higher on the right.
    juce::Graphics::ScopedSaveState save (g);
    // At scale 1 the band is 5 px high on the left and 7 on the right. With a frame inset of 5 the
    // ring's bottom line lies 4 to 5 px above the lower edge, just inside the band.
    juce::Path band;
    band.startNewSubPath (x, y + h - px (4.5f));
    band.lineTo (x + w, y + h - px (7));
    band.lineTo (x + w, y + h);
    band.lineTo (x, y + h);
    band.closeSubPath();
    g.reduceClipRegion (band);
    g.setColour (look.light.withMultipliedAlpha (look.bottomAlpha));
    g.fillPath (p);
}
