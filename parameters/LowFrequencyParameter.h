#pragma once

#include "FrequencyParameter.h"

/**
    A frequency variant like PreciseFrequencyParameter but with one decimal
    up to 500 Hz and whole hertz from there on. Nothing in this product
    builds one.
*/
class LowFrequencyParameter : public FrequencyParameter
{
public:
    using FrequencyParameter::FrequencyParameter;
    ~LowFrequencyParameter() override;

    double getValue() const override;
    juce::String logicalToText2 (double value, bool kiloForm) const override;
    juce::String logicalToTextLabel (double value) const override;
    bool textToLogical (const juce::String& text, double& value) const override;
    using FrequencyParameter::textToLogical;
    Parameter* duplicate() const override;

protected:
    LowFrequencyParameter (const LowFrequencyParameter&) = default;
};
