#pragma once

#include <juce_core/juce_core.h>

/**
    Number reading and writing shared by every parameter kind.

    Numbers in texts and files are read the way printf's "%lf" reads them
    (leading white space skipped, a number must follow, anything after it
    ignored), but independently of the process locale, and a non-finite
    result ("nan", "inf", or a number too large for a double) counts as no
    number at all: such a value must never reach a parameter.

    Pure functions, safe on any thread; they allocate only for the texts they
    return.
*/
struct ParamText
{
    /** Reads a leading number from text; false when there is none or it is not finite. */
    static bool readNumber (const juce::String& text, double& result);

    /** Reads the leading whole number (digits after an optional sign); 0 when there is none. */
    static int readLeadingInt (const juce::String& text);

    /** "%.*f" of value, always with "." whatever the process locale. */
    static juce::String formatDecimals (double value, int decimals);

    /** "%d" of an int. */
    static juce::String formatInt (int value);

    /** floor (x + 0.5) as int: 2.5 gives 3, -2.5 gives -2; saturates at int's
        limits (0 for NaN). */
    static int roundHalfUp (double x) noexcept;

    /** Splits text at the given separator; the double quote protects a separator
        and stays part of the item. An empty text gives no items. */
    static juce::StringArray split (const juce::String& text, const juce::String& separator);
};
