/*
 * The position of the knob is linear in the logarithm of the value: this class keeps the
 * logarithms of both range ends, and LogMapping converts with them and the inherited interpolation
 * map.
 */
#include "LogParameter.h"

#include "LogMapping.h"

#include <cmath>
#include <typeinfo>

LogParameter::LogParameter (const juce::String& internalNameArg, const juce::String& nameArg,
                            const juce::String& labelArg, double min, double max, double defaultValueArg,
                            int precisionArg, const juce::String& specialTextsArg, unsigned flagsArg)
    : Parameter (internalNameArg, nameArg, labelArg, min, max, defaultValueArg, precisionArg, specialTextsArg, flagsArg)
{
    // While the base is being built no virtual call reaches this override, so both logarithms are
    // still 0 here. The next line divides by their difference and therefore has to come second.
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
    // With a map that changes nothing and a range of 0.1 to 10, position 0.5 lies midway between
    // the logarithms and gives 1, not 5.05.
    return LogMapping::normalizedToLogical (interpolationMap, minValue, maxValue, logMinValue, logMaxValue, value);
}

float LogParameter::logicalToNormalized (double value) const
{
    return LogMapping::logicalToNormalized (interpolationMap, minValue, maxValue, logMinValue, logMaxValue, value);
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
