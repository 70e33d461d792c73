/*
 * Frequency texts that carry fewer decimals as the value grows, read back by the matching
 * precise-text parser.
 */
#include "LowFrequencyParameter.h"

LowFrequencyParameter::~LowFrequencyParameter() = default;

double LowFrequencyParameter::getValue() const
{
    return getLogicalValue();
}

juce::String LowFrequencyParameter::logicalToText2 (double value, bool) const
{
    // Each bound belongs to the coarser step: 0.05 gets three decimals, 0.1 two, 1.0 one and 500.0
    // none.
    return preciseText (value, value < 0.1 ? 3 : value < 1.0 ? 2 : value < 500.0 ? 1 : 0);
}

juce::String LowFrequencyParameter::logicalToTextLabel (double value) const
{
    return preciseTextLabel (value, logicalToText2 (value, true));
}

bool LowFrequencyParameter::textToLogical (const juce::String& text, double& value) const
{
    return preciseTextToLogical (text, value);
}

Parameter* LowFrequencyParameter::duplicate() const
{
    return new LowFrequencyParameter (*this);
}
