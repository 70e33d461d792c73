#include "LogParameter.h"

#include <cmath>
#include <typeinfo>

LogParameter::LogParameter (const juce::String& internalNameArg, const juce::String& nameArg,
                            const juce::String& labelArg, double min, double max, double defaultValueArg,
                            int precisionArg, const juce::String& specialTextsArg, unsigned flagsArg)
    : Parameter (internalNameArg, nameArg, labelArg, min, max, defaultValueArg, precisionArg, specialTextsArg, flagsArg)
{
    LogParameter::setMinMax (min, max);
    normalizedValue = LogParameter::logicalToNormalized (logicalValue);
}

LogParameter::~LogParameter() = default;

void LogParameter::setMinMax (double min, double max)
{
    logMinValue = std::log (min);
    logMaxValue = std::log (max);
    Parameter::setMinMax (min, max);
}

double LogParameter::normalizedToLogical (float value) const
{
    const double t = (double)interpolationMap.linear_to_interpolation (value);

    if (t <= 0.0)
        return minValue;

    if (t >= 1.0)
        return maxValue;

    return std::exp (logMinValue + t * (logMaxValue - logMinValue));
}

float LogParameter::logicalToNormalized (double value) const
{
    const double clamped = juce::jlimit (minValue, maxValue, value);
    const double t = (std::log (clamped) - logMinValue) / (logMaxValue - logMinValue);
    return interpolationMap.interpolation_to_linear ((float)t);
}

bool LogParameter::isLinear() const
{
    return false;
}

Parameter* LogParameter::duplicate() const
{
    return new LogParameter (*this);
}

void LogParameter::copyStateFrom (const Parameter& source)
{
    // Kinds derived from this one add no fields of their own, so the exact
    // type check is all they need.
    if (&source != this && typeid (source) == typeid (*this))
        LogParameter::operator= (static_cast<const LogParameter&> (source));
}
