#pragma once

#include "Parameter.h"

/**
    A continuous parameter on a logarithmic scale (the product's Q).

    Range ends must be positive. Owned by its list like every Parameter; same
    threading and allocation rules as the base.
*/
class LogParameter : public Parameter
{
public:
    LogParameter (const juce::String& internalName, const juce::String& name, const juce::String& label,
                  double minValue, double maxValue, double defaultValue, int precision,
                  const juce::String& specialTexts, unsigned flags);

    ~LogParameter() override;

    void setMinMax (double min, double max) override;
    double normalizedToLogical (float value) const override;
    float logicalToNormalized (double value) const override;
    bool isLinear() const override;
    Parameter* duplicate() const override;
    void copyStateFrom (const Parameter& source) override;

protected:
    LogParameter (const LogParameter&) = default;
    LogParameter& operator= (const LogParameter&) = default;

    double logMinValue = 0.0;
    double logMaxValue = 0.0;
};
