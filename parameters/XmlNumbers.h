#pragma once

#include <juce_core/juce_core.h>

/**
    Numbers in the state, preset and undo documents.

    Doubles are written with 17 significant digits, so that every value reads
    back to exactly the same double (JUCE's own writer keeps fewer digits and
    depends on nothing we control); both directions ignore the process locale.
    Everything these documents hold is untrusted on the way in: readers refuse
    non-finite numbers and clamp whole numbers into a safe range instead of
    letting them wrap.

    Pure functions, safe on any thread; they allocate only the texts they return.
*/
struct XmlNumbers
{
    /** Largest magnitude a whole number read from a document is clamped to; far
        beyond every count and index, far below where int arithmetic overflows. */
    static constexpr int maxMagnitude = 1000000000;

    /** "%.17g" of value, independent of the locale. */
    static juce::String doubleToText (double value);

    /** Reads a double; false (and value untouched) when there is none or it is not finite. */
    static bool textToDouble (const juce::String& text, double& value);

    /** Sets a double attribute in the 17-digit form. */
    static void setDouble (juce::XmlElement& element, const juce::String& name, double value);

    /** Reads a double attribute; false when it is absent, not a number or not finite. */
    static bool getDouble (const juce::XmlElement& element, const juce::String& name, double& value);

    /** The leading whole number of an attribute, clamped to +-maxMagnitude;
        fallback when the attribute is absent or holds no number. */
    static int getInt (const juce::XmlElement& element, const juce::String& name, int fallback);
};
