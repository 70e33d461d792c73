#pragma once

#include "Parameter.h"

/**
    Whole-numbered steps with a name per step (the product's Ch Mode and
    Quality, and every shared preference).

    The step names are the special-text list; the minimum, middle and maximum
    texts stay empty. Owned by its list; same threading and allocation rules
    as the base.
*/
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter (const juce::String& internalName, const juce::String& name, const juce::String& label,
                       int minValue, int maxValue, int defaultValue, const juce::String& stepNames, unsigned flags);

    ~DiscreteParameter() override;

    int getStepsCount() const override;
    double getValue() const override;
    juce::String logicalToText (double value) const override;
    bool textToLogical (const juce::String& text, double& value) const override;
    Parameter* duplicate() const override;

protected:
    DiscreteParameter (const DiscreteParameter&) = default;
};
