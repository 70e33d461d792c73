#pragma once

#include "BetterSlider.h"

/**
    A rotary BetterSlider that shows one or two level ranges as coloured arcs on
    the ring of its knob. Each range is given in normalized units (0..1) and
    maps onto the knob's 264-degree sweep, 0 at -132 degrees and 1 at +132
    (clockwise from 12 o'clock).

    The arcs are kept as paths and rebuilt only when a range changes or the
    slider is resized, never while painting; a change of the first range
    repaints only the part of the ring between its old and new ends. The
    defaults (an empty first range at 1, an empty hidden second range) paint no
    arc.

    Owned by whoever creates it. Apart from the two range setters the owner
    writes the members directly; colours, thickness and visibility take effect
    at the next rebuild or repaint. Message thread only: the setters repaint.
*/
class RotaryVUSlider : public BetterSlider
{
public:
    RotaryVUSlider();
    ~RotaryVUSlider() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Rebuilds the arcs from the current ranges and repaints what changed. */
    virtual void preparePathsAndDraw();

    //==============================================================================
    /** Sets the first range: a and b are clamped to 0..1 and ordered. An
        unchanged range does nothing; with noRedraw the range is stored but the
        arc stays as it was until the next rebuild. */
    void setVUValue (float a, float b, bool noRedraw);

    /** Sets the second range and whether it shows. The visibility is stored
        first; only a changed range rebuilds, so a change of visibility alone
        shows at the next rebuild. */
    void setVUValue2 (float a, float b, bool visible);

    //==============================================================================
    bool vuInOverlay = true;
    float vuThickness = 1.0f;
    float vuPadding = 0.0f;
    bool vu2Visible = false;
    bool knobOnTop = false;
    juce::Colour vuColour { 0xffff0000 };
    juce::Colour vu2Colour { 0x00000000 };
    float vuStart = 1.0f;
    float vuEnd = 1.0f;
    // The second range has no meaning before setVUValue2; it starts empty, like
    // the first, so the first call compares against a defined value.
    float vu2Start = 1.0f;
    float vu2End = 1.0f;
    float drawnVuStart = 0.0f;
    float drawnVuEnd = 0.0f;
    juce::Path vuPath;
    juce::Path vu2Path;

protected:
    /** The knob, centre dot (when withDot), arcs and needle marker in the order
        knobOnTop asks for; the marker fills the given height. */
    void paintVU (juce::Graphics& g, bool withDot, bool secondMarker, int markerHeight);

    /** Repaints the smallest integer rectangle holding the ring segment between
        the angles (degrees) of the old and new ends, when they differ. */
    void repaintChangedEnd (juce::Rectangle<float> square, float proportion, float oldDegrees, float newDegrees);

    /** Builds vuPath and repaints its changed ends on a sweep of `sweep` degrees
        centred on 12 o'clock. */
    void prepareFirstArc (juce::Rectangle<float> square, float proportion, float sweep);

    static juce::Path segment (juce::Rectangle<float> square, float fromDegrees, float toDegrees, float proportion);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryVUSlider)
};
