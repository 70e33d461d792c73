#pragma once

#include "Parameter.h"

/**
    A two-state switch (range 0 to 1) whose texts are its two special texts,
    "Off|On" for the product's switches.

    Owned by its list; same threading and allocation rules as the base.
*/
class BooleanParameter : public Parameter
{
public:
    BooleanParameter (const juce::String& internalName, const juce::String& name, const juce::String& label,
                      bool defaultValue, const juce::String& specialTexts, unsigned flags);

    ~BooleanParameter() override;

    int getStepsCount() const override;
    void setMinMax (double min, double max) override;
    juce::String logicalToText (double value) const override;
    Parameter* duplicate() const override;

protected:
    BooleanParameter (const BooleanParameter&) = default;
};
