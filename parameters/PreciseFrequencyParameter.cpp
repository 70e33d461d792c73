/*
 * Reads the frequency unrounded and writes it with more decimals the lower it is, leaving the text
 * work to preciseText and its companions.
 */
#include "PreciseFrequencyParameter.h"

PreciseFrequencyParameter::~PreciseFrequencyParameter() = default;

double PreciseFrequencyParameter::getValue() const
{
    return getLogicalValue();
}

juce::String PreciseFrequencyParameter::logicalToText2 (double value, bool) const
{
    // The limits are exclusive: 0.05 gets three decimals, 0.5 two, 5 one, exactly 10 none.
    return preciseText (value, value < 0.1 ? 3 : value < 1.0 ? 2 : value < 10.0 ? 1 : 0);
}

juce::String PreciseFrequencyParameter::logicalToTextLabel (double value) const
{
    return preciseTextLabel (value, logicalToText2 (value, true));
}

bool PreciseFrequencyParameter::textToLogical (const juce::String& text, double& value) const
{
    return preciseTextToLogical (text, value);
}

Parameter* PreciseFrequencyParameter::duplicate() const
{
    return new PreciseFrequencyParameter (*this);
}
