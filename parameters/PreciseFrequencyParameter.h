#pragma once

#include "FrequencyParameter.h"

/**
    A frequency variant for very low frequencies: unrounded value, more
    decimals below 10 Hz, always written in Hz, and file readings clamped to
    the range. Nothing in this product builds one.
*/
class PreciseFrequencyParameter : public FrequencyParameter
{
public:
    using FrequencyParameter::FrequencyParameter;
    ~PreciseFrequencyParameter() override;

    double getValue() const override;
    juce::String logicalToText2 (double value, bool kiloForm) const override;
    juce::String logicalToTextLabel (double value) const override;
    bool textToLogical (const juce::String& text, double& value) const override;
    using FrequencyParameter::textToLogical;
    Parameter* duplicate() const override;

protected:
    PreciseFrequencyParameter (const PreciseFrequencyParameter&) = default;
};
