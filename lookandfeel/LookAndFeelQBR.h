#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Static painters for rotary controls that are drawn without artwork: needle
    markers, tick rings and the brightness falloff of a lit ring. No object of
    this class is made.

    Angles are clockwise from 12 o'clock, as juce::Path::addPieSegment measures
    them; a value v on a sweep of S degrees starting at A sits at (S v + A)
    degrees. Every painter draws on the caller's graphics context only, keeps no
    state and takes no lock; message thread (painting).
*/
class LookAndFeelQBR
{
public:
    //==============================================================================
    // Needle markers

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
        longer marker at each end; the ticks fade in from left to right. A count
        of 0 draws one tick and both end markers at `start`. */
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
