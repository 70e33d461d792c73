/*
 * Keeps a frequency in hertz on a logarithmic scale and turns it into text and back. Conversions
 * between normalized and logical values go through LogMapping with the ends of the range and their
 * cached logarithms, so these must change together, as they do in setMinMax. The same 2500 Hz
 * boundary separates whole hertz from 100 Hz steps in getValue and in the rounded text forms,
 * which have to agree on it. When writing, a special text for an end of the range comes before the
 * number; when reading, a number is tried first.
 */
#include "FrequencyParameter.h"

#include "LogMapping.h"

#include "ParamText.h"

#include <cmath>
#include <typeinfo>

FrequencyParameter::FrequencyParameter (const juce::String& internalNameArg, const juce::String& nameArg, double min,
                                        double max, double defaultValueArg, int precisionArg,
                                        const juce::String& specialTextsArg, unsigned flagsArg)
    : Parameter (internalNameArg, nameArg, "Hz", min, max, defaultValueArg, precisionArg, specialTextsArg, flagsArg)
{
    typeName = "FrequencyParameter";
    logMinValue = std::log (min);
    logMaxValue = std::log (max);
    Parameter::setMinMax (min, max);
    // Computed again here because a virtual call made during the base constructor cannot reach
    // this class's mapping. It needs the logarithms and the range set above.
    normalizedValue = FrequencyParameter::logicalToNormalized (juce::jlimit (minValue, maxValue, getLogicalValue()));
}

FrequencyParameter::~FrequencyParameter() = default;

// Both ends must be above zero, since their logarithms are taken. These are set first, so a
// conversion made during the base call already finds the new ones.
void FrequencyParameter::setMinMax (double min, double max)
{
    logMinValue = std::log (min);
    logMaxValue = std::log (max);
    Parameter::setMinMax (min, max);
}

double FrequencyParameter::getValue() const
{
    const double r = getLogicalValue();

    if (r <= 2500.0)
        return roundToPrecision (r, 0);

    if ((flags & noRounding) != 0)
        return r;

    // 3140 becomes 3.14, then 3.1, then 3100.
    return roundToPrecision (r / 1000.0, 1) * 1000.0;
}

double FrequencyParameter::normalizedToLogical (float value) const
{
    return LogMapping::normalizedToLogical (interpolationMap, minValue, maxValue, logMinValue, logMaxValue, value);
}

float FrequencyParameter::logicalToNormalized (double value) const
{
    return LogMapping::logicalToNormalized (interpolationMap, minValue, maxValue, logMinValue, logMaxValue, value);
}

juce::String FrequencyParameter::specialTextFor (double value) const
{
    // A value at or beyond an end takes that end's text; the minimum is tested first, so it wins
    // if both ends are equal.
    if (value <= minValue && minText.isNotEmpty())
        return minText;

    if (value >= maxValue && maxText.isNotEmpty())
        return maxText;

    return {};
}

juce::String FrequencyParameter::logicalToText2 (double value, bool kiloForm) const
{
    const auto special = specialTextFor (value);

    if (special.isNotEmpty())
        return special;

    if (value <= 2500.0)
        return ParamText::formatInt (ParamText::roundHalfUp (value));

    if (kiloForm)
        return ParamText::formatDecimals (roundToPrecision (value / 1000.0, 1), 1);

    // Multiplying a rounded decimal by 1000 can miss the whole number by a tiny floating-point
    // error, which the outer rounding removes.
    return ParamText::formatInt (ParamText::roundHalfUp (roundToPrecision (value / 1000.0, 1) * 1000.0));
}

juce::String FrequencyParameter::logicalToText (double value) const
{
    return logicalToText2 (value, false);
}

juce::String FrequencyParameter::logicalToTextLabel (double value) const
{
    if (label.isEmpty() || specialTextFor (value).isNotEmpty())
        return logicalToText2 (value, true);

    // The unit follows the same test that picks the scale in logicalToText2: 2500 gives "2500 Hz",
    // 3140 gives "3.1 kHz".
    return logicalToText2 (value, true) + " " + (value <= 2500.0 ? "Hz" : "kHz");
}

bool FrequencyParameter::textToLogical (const juce::String& text, double& value) const
{
    return textToLogical (text, value, false);
}

bool FrequencyParameter::textToLogicalFromUI (const juce::String& text, double& value) const
{
    return textToLogical (text, value, true);
}

bool FrequencyParameter::textToLogical (const juce::String& text, double& value, bool fromUI) const
{
    // The current value is what the caller gets back, along with false, when the text matches
    // nothing.
    double v = getLogicalValue();
    bool ok = false;
    double number = 0.0;

    const bool kilo = text.containsIgnoreCase ("k");

    // "1e306k" reads as a number but overflows once scaled: no number at all.
    if (ParamText::readNumber (text.replaceCharacter (',', '.'), number)
        && (!kilo || std::isfinite (number * 1000.0)))
    {
        ok = true;

        if (kilo)
        {
            v = number * 1000.0;
        }
        else
        {
            // With a range of 20 to 20000, "2" from a file stays 2 here, unclamped; typed, it
            // becomes 2000 below.
            v = number;

            // "2" typed into the editor means 2 kHz when 2 Hz lies below the range.
            if (fromUI && number < minValue && number * 1000.0 >= minValue && number * 1000.0 <= maxValue)
                v = number * 1000.0;
        }
    }
    else if (minText.isNotEmpty() && minText.equalsIgnoreCase (text))
    {
        v = minValue;
        ok = true;
    }
    else if (maxText.isNotEmpty() && maxText.equalsIgnoreCase (text))
    {
        v = maxValue;
        ok = true;
    }

    value = v;
    return ok;
}

bool FrequencyParameter::isLinear() const
{
    return false;
}

// The caller owns the copy. A derived kind needs its own override, or its duplicate would be a
// plain FrequencyParameter.
Parameter* FrequencyParameter::duplicate() const
{
    return new FrequencyParameter (*this);
}

// A source of another dynamic type leaves this object unchanged, without any report.
void FrequencyParameter::copyStateFrom (const Parameter& source)
{
    // Kinds derived from this one add no fields of their own, so the exact
    // type check is all they need.
    if (&source != this && typeid (source) == typeid (*this))
        FrequencyParameter::operator= (static_cast<const FrequencyParameter&> (source));
}

juce::String FrequencyParameter::logicalToTextDisplay (double value)
{
    if (value <= 2500.0)
        return ParamText::formatInt (ParamText::roundHalfUp (value)) + " Hz";

    return ParamText::formatDecimals (round_to_precision (value / 1000.0, 1), 1) + " kHz";
}

juce::String FrequencyParameter::preciseText (double value, int decimals) const
{
    const auto special = specialTextFor (value);

    if (special.isNotEmpty())
        return special;

    return ParamText::formatDecimals (roundToPrecision (value, decimals), decimals);
}

juce::String FrequencyParameter::preciseTextLabel (double value, const juce::String& text) const
{
    if (label.isEmpty() || specialTextFor (value).isNotEmpty())
        return text;

    // No kHz case is needed, because preciseText never scales its number.
    return text + " Hz";
}

bool FrequencyParameter::preciseTextToLogical (const juce::String& text, double& value) const
{
    const bool ok = textToLogical (text, value, false);

    // Clamped only on success; after a failure value holds the current logical value as it was.
    if (ok)
        value = juce::jlimit (minValue, maxValue, value);

    return ok;
}
