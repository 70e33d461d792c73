/*
 * Turns level ranges into arc paths and paints them with the knob. A setter stores the clamped
 * range and calls the virtual preparePathsAndDraw(), which rebuilds the paths and invalidates the
 * affected area; painting then only fills the stored paths. The drawn ends remember what the last
 * rebuild showed, which keeps the repainted area small. Depending on vuInOverlay, either paint()
 * or paintOverChildren() does all the drawing and the other does nothing.
 */
#include "RotaryVUSlider.h"

#include "LookAndFeelQBR.h"

namespace
{
constexpr float radiansPerDegree = 0.017453292f;

/** A range value clamped to 0..1. */
float clampUnit (float v) noexcept
{
    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

RotaryVUSlider::RotaryVUSlider() : BetterSlider (juce::String())
{
    // The arcs repaint only the part of the ring that changed: a cached image of
    // the whole slider would be redrawn in full on every change.
    setBufferedToImage (false);
}

RotaryVUSlider::~RotaryVUSlider()
{
    vuPath.clear();
    vu2Path.clear();
}

//==============================================================================
void RotaryVUSlider::setVUValue (float a, float b, bool noRedraw)
{
    a = clampUnit (a);
    b = clampUnit (b);
    const float start = juce::jmin (a, b);
    const float end = juce::jmax (a, b);
    // The comparison works on clamped, ordered values, so (0.8, 0.3) equals a stored 0.3..0.8 and
    // (1.2, 1.5) equals the default empty range at 1.
    if (start == vuStart && end == vuEnd)
        return;

    vuStart = start;
    vuEnd = end;
    // After a call with noRedraw the stored range is ahead of vuPath. Repeating the same range
    // later returns above without a rebuild, so something else has to trigger it.
    if (!noRedraw)
        preparePathsAndDraw();
}

void RotaryVUSlider::setVUValue2 (float a, float b, bool visible)
{
    vu2Visible = visible;
    a = clampUnit (a);
    b = clampUnit (b);
    const float start = juce::jmin (a, b);
    const float end = juce::jmax (a, b);
    if (start == vu2Start && end == vu2End)
        return;

    vu2Start = start;
    vu2End = end;
    // This rebuilds the first arc too, so a first range stored with noRedraw catches up here.
    preparePathsAndDraw();
}

//==============================================================================
juce::Path RotaryVUSlider::segment (juce::Rectangle<float> square, float fromDegrees, float toDegrees, float proportion)
{
    juce::Path p;
    p.addPieSegment (square, fromDegrees * radiansPerDegree, toDegrees * radiansPerDegree, proportion);
    return p;
}

void RotaryVUSlider::repaintChangedEnd (juce::Rectangle<float> square, float proportion, float oldDegrees,
                                        float newDegrees)
{
    if (oldDegrees == newDegrees)
        return;
    // Only the slice between the two ends is invalidated: an end moving from 0.5 to 0.75 on a
    // 264-degree sweep covers 0 to 66 degrees. The box is rounded outwards to include partly
    // covered edge pixels.
    repaint (segment (square, oldDegrees, newDegrees, proportion).getBounds().getSmallestIntegerContainer());
}

void RotaryVUSlider::prepareFirstArc (juce::Rectangle<float> square, float proportion, float sweep)
{
    // Centres the sweep on 12 o'clock: with 264 degrees, 0 maps to -132, 0.5 to 0 and 1 to 132.
    // RotaryVUSlider2 passes 280 instead.
    const auto angle = [sweep] (float v) { return sweep * v - 0.5f * sweep; };

    vuPath.clear();
    vuPath.addPieSegment (square, angle (vuStart) * radiansPerDegree, angle (vuEnd) * radiansPerDegree, proportion);

    repaintChangedEnd (square, proportion, angle (drawnVuStart), angle (vuStart));
    // The drawn end may be updated only after the comparison; earlier, old and new would be equal
    // and nothing would be repainted.
    drawnVuStart = vuStart;
    repaintChangedEnd (square, proportion, angle (drawnVuEnd), angle (vuEnd));
    drawnVuEnd = vuEnd;
}

void RotaryVUSlider::preparePathsAndDraw()
{
    const float w = (float) getWidth();
    // The text box is left out of the height so that the ring fits the knob area above it.
    const float h = (float) (getHeight() - getTextBoxHeight());
    float d = w, x0 = 0.0f;
    if (w > h)
    {
        d = h;
        x0 = 0.5f * (w + 0.5f - h);
    }

    const float m = vuPadding * scale;
    const float q = juce::jmax (0.0f, d - 2.0f * m);
    const juce::Rectangle<float> square (x0 + m, m, q, q);
    // A thickness of 1 leaves an inner radius of 0.88, a band of 12 percent of the radius; 0.5
    // halves the band.
    const float p = 1.0f - 0.12f * vuThickness;

    prepareFirstArc (square, p, 264.0f);

    if (vu2Visible)
    {
        vu2Path.clear();
        vu2Path.addPieSegment (square, (264.0f * vu2Start - 132.0f) * radiansPerDegree,
                               (264.0f * vu2End - 132.0f) * radiansPerDegree, p);
        // No drawn ends are kept for the second arc, so its whole square is repainted.
        repaint (square.getSmallestIntegerContainer());
    }
}

//==============================================================================
void RotaryVUSlider::paintVU (juce::Graphics& g, bool withDot, bool secondMarker, int markerHeight)
{
    // juce::Slider::paint is called directly because BetterSlider::paint is empty. The knob goes
    // either under the dot, arcs and marker or, with knobOnTop, over them.
    if (!knobOnTop)
        juce::Slider::paint (g);

    if (withDot)
        paintDot (g);

    if (vuStart != vuEnd)
    {
        g.setColour (vuColour);
        g.fillPath (vuPath);
    }
    if (vu2Visible && vu2Start != vu2End)
    {
        g.setColour (vu2Colour);
        g.fillPath (vu2Path);
    }
    // The arc colours may be translucent, so full opacity is restored before the marker and knob
    // are drawn.
    g.setOpacity (1.0f);

    if (showMarker)
    {
        if (secondMarker)
            LookAndFeelQBR::drawMarker2 (g, 0, 0, getWidth(), markerHeight, markerValue, scale);
        else
            LookAndFeelQBR::drawMarker (g, 0, 0, getWidth(), markerHeight, markerValue, scale);
    }

    if (knobOnTop)
        juce::Slider::paint (g);
}

void RotaryVUSlider::paint (juce::Graphics& g)
{
    if (!vuInOverlay)
        paintVU (g, true, false, getHeight() - getTextBoxHeight());
}

void RotaryVUSlider::paintOverChildren (juce::Graphics& g)
{
    if (vuInOverlay)
        paintVU (g, true, false, getHeight() - getTextBoxHeight());
}

void RotaryVUSlider::resized()
{
    BetterSlider::resized();
    // The call is virtual: for a RotaryVUSlider2 it builds that class's arcs.
    preparePathsAndDraw();
    // The rebuild compares angles only and cannot notice that the square itself moved or changed
    // size, so a resize needs this full repaint.
    repaint();
}
