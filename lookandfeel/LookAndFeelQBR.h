#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A collection of static painters for rotary controls and display panels:
    shaded knobs with a noise finish, needle markers, tick rings and the
    recessed panels behind displays. No object of it is made and it keeps no
    state.

    Angles are clockwise from 12 o'clock, as juce::Path::addPieSegment measures
    them. Rotary painters map a value at proportion v of its range to (264 v - 132)
    degrees (drawMarker2 to (280 v - 140)). Sizes marked "scaled" are multiplied
    by the scale argument; the rest are fixed pixels.

    Degenerate input paints nothing: a slider whose range is empty (maximum
    equal to minimum), a knob scale not above 0, and a knob or display area
    without height or width.

    Message thread only (whoever paints); painting allocates only JUCE's paths
    and gradients, and the knob texture is decoded once into JUCE's image cache.
*/
class LookAndFeelQBR
{
public:
    LookAndFeelQBR() = delete;

    //==============================================================================
    // Knobs

    /** Draws nothing (kept for callers that choose a painter by signature). */
    static void drawQBRKnob (juce::Graphics&, int x, int y, int width, int height, juce::Slider&, float scale);
    /** Draws nothing. */
    static void drawQBRKnob (juce::Graphics&, int x, int y, int width, int height, int sizeLimit, juce::Slider&,
                             float scale);

    /** The shaded body every knob stands on: a soft shadow, three rims and a sheen
        inside `box`. The scale moves the shadows and insets the rims. Leaves its
        last gradient as the context's fill. */
    static void drawQBRKnobBBase (juce::Graphics&, const juce::Rectangle<float>& box, float scale);

    /** A knurled knob with a white marker, a dot cap and a noise finish. Its
        proportions follow one of four size classes taken from width / scale (below
        70, below 77, below 88, and larger). The knob is square: when the area is
        wider than tall it is centred in the context's width (x is not used), and a
        sizeLimit between 0 and the square's side shrinks it, moving it right by half
        the difference. */
    static void drawQBRKnobB (juce::Graphics&, int x, int y, int width, int height, int sizeLimit, juce::Slider&,
                              float scale);
    /** drawQBRKnobB without a size limit. */
    static void drawQBRKnobB (juce::Graphics&, int x, int y, int width, int height, juce::Slider&, float scale);

    /** A chicken-head knob: a tapered bar pointer beyond the body whose facets are
        lit according to the direction they face. Placement as drawQBRKnobB. */
    static void drawQBRChickenKnob (juce::Graphics&, int x, int y, int width, int height, int sizeLimit,
                                    juce::Slider&, float scale);
    /** drawQBRChickenKnob without a size limit. */
    static void drawQBRChickenKnob (juce::Graphics&, int x, int y, int width, int height, juce::Slider&,
                                    float scale);

    /** A chicken-head knob with a curved head pointer and softer facet lighting.
        Placement as drawQBRKnobB. */
    static void drawQBRChickenKnobB (juce::Graphics&, int x, int y, int width, int height, int sizeLimit,
                                     juce::Slider&, float scale);
    /** drawQBRChickenKnobB without a size limit. */
    static void drawQBRChickenKnobB (juce::Graphics&, int x, int y, int width, int height, juce::Slider&,
                                     float scale);

    /** The size class of drawQBRKnobB for a knob `width` pixels wide at `scale`:
        0 below 70 design pixels, 1 below 77, 2 below 88, 3 from 88 up (a scale
        not above 0 counts as 1). */
    static int knobSizeClass (int width, float scale) noexcept;

    /** The noise texture of the knobs' finish (800 by 800), from JUCE's image
        cache; an invalid image when it cannot be decoded (the knobs then go
        without their finish). */
    static juce::Image getKnobNoise();

    //==============================================================================
    // Display backgrounds

    /** A large recessed panel: seven rounded layers, an inner shadow and,
        optionally, a glare over its top. A disabled panel draws its layers and
        shadow at 30 % alpha (the glare stays). The layers' insets and corners are
        fixed pixels except for the two innermost; leaves the opacity at 1. */
    static void drawLargeDisplayBackground (juce::Graphics&, int x, int y, int w, int h, bool enabled, float scale,
                                            bool glare);

    /** A bezel with a shaded upper-left half around a gradient screen. Its
        gradients are placed from the context's origin, not from `r`. */
    static void drawDisplayBackground (juce::Graphics&, const juce::Rectangle<int>& r, float scale);
    /** drawDisplayBackground in the component's local bounds. */
    static void drawDisplayBackground (juce::Graphics&, juce::Component&, float scale);

    /** drawDisplayBackground with tighter corners and stepped gradients that
        follow the rectangle. */
    static void drawTamselDisplayBackground (juce::Graphics&, const juce::Rectangle<int>& r, float scale);

    //==============================================================================
    // Needle markers

    /** Draws nothing (kept beside drawMarkersB, whose arguments it takes). */
    static void drawMarkers (juce::Graphics&, juce::Rectangle<float>, int count, float start, float range,
                             juce::Colour tick, juce::Colour markerShadow, float scale);

    /** The square a needle lives in: side = width at x, or, when the area is
        wider than tall, side = height, horizontally centred (the x argument is
        then not used). */
    static juce::Rectangle<float> markerSquare (int x, int y, int width, int height);

    /** Half-width (radians) of a needle in that square: 0.048, widened on very
        small squares so the needle never vanishes. */
    static float needleHalfWidth (juce::Rectangle<float> square, float hollowProportion);

    /** A white needle with a faint shadow, on a 264-degree sweep from -132
        degrees: 0 points to -132, 0.5 straight up, 1 to +132 degrees. */
    static void drawMarker (juce::Graphics& g, int x, int y, int width, int height, float value, float scale);

    /** A translucent needle on a 280-degree sweep from -140 degrees, inset by
        9 x scale on every side; no shadow. */
    static void drawMarker2 (juce::Graphics& g, int x, int y, int width, int height, float value, float scale);

    /** A tick ring of count + 1 ticks over `range` degrees from `start` with a
        longer marker at each end, at `start` and `start` + `range`; the ticks
        fade in from left to right. A negative count draws the end markers
        alone; a count of 0 draws one tick and both end markers at `start`. */
    static void drawMarkersB (juce::Graphics& g, juce::Rectangle<float> r, int count, float start, float range,
                              juce::Colour tick, juce::Colour markerShadow, float scale);

    /** (cos (a - b) + 1) / 2: 1 when the angles (radians) agree, 0 half a turn
        apart; squared keeps the sign of the value. */
    static float getBrightness (float a, float b, bool squared);

    /** Radians of `degrees`, with the factor 2 pi / 360 that every painter uses. */
    static float toRadians (double degrees) noexcept
    {
        return (float) (degrees * juce::MathConstants<double>::twoPi / 360.0);
    }
};
