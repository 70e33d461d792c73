#pragma once

#include "BD_Rescale.h"

#include <juce_graphics/juce_graphics.h>

/**
    The placement base of brand components: core bounds in a design space at
    twice the pixel size (core 200 x 100 is 100 x 50 pixels at scale 1, 200 x 100
    at scale 2), turned into pixel bounds whenever the scale or the core bounds
    change.

    Both setScale (once the core bounds have a positive width and height) and
    setCoreBounds (always) end in the virtual updateBounds(); an override places
    the component with designToPixels(). The second scale factor of BD_Rescale
    does not enter the placement. Owns nothing; message thread only.
*/
class BD_Geometry : public BD_Rescale
{
public:
    BD_Geometry() = default;
    ~BD_Geometry() override = default;

    /** Stores the scale; then updateBounds() if the core width and height are both above 0. */
    void setScale (float newScale) override;

    /** Stores the core bounds and calls updateBounds(), also for an empty rectangle. */
    virtual void setCoreBounds (juce::Rectangle<float> bounds);

    /** Does nothing here; an override computes and applies its pixel bounds. */
    virtual void updateBounds() {}

    /** Does nothing here; an override hands computed bounds on to what it draws. */
    virtual void setModifiedBounds (juce::Rectangle<float> bounds, bool flag) {}

    juce::Rectangle<float> getCoreBounds() const noexcept { return coreBounds; }

    //==============================================================================
    /** Design units to pixels, unrounded: x, y, width and height each times the
        scale, then times 0.5, in single precision; a scale not above 0 counts as 1. */
    static juce::Rectangle<float> designToPixelsUnrounded (juce::Rectangle<float> design, float scale) noexcept;

    /** designToPixelsUnrounded with each of the four values rounded separately to
        the nearest integer, halves to even (6.5 -> 6, 3.5 -> 4); the right edge
        is the rounded x plus the rounded width, not a rounded sum. */
    static juce::Rectangle<int> designToPixels (juce::Rectangle<float> design, float scale) noexcept;

protected:
    juce::Rectangle<float> coreBounds;
};
