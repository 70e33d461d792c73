/*
 * Pins a parameter to the range 0 to 1 with two steps, and picks one of its two texts by a
 * threshold at 0.5.
 */
#include "BooleanParameter.h"

BooleanParameter::BooleanParameter (const juce::String& internalNameArg, const juce::String& nameArg,
                                    const juce::String& labelArg, bool defaultValueArg,
                                    const juce::String& specialTextsArg, unsigned flagsArg)
    : Parameter (internalNameArg, nameArg, labelArg, 0.0, 1.0, defaultValueArg ? 1.0 : 0.0, 0, specialTextsArg,
                 flagsArg)
{
    typeName = "TimeParameter";
}

BooleanParameter::~BooleanParameter() = default;

int BooleanParameter::getStepsCount() const
{
    return 2;
}

void BooleanParameter::setMinMax (double, double)
{
    // The arguments are ignored, so no caller can widen the range.
    Parameter::setMinMax (0.0, 1.0);
}

juce::String BooleanParameter::logicalToText (double value) const
{
    // 0.49 gives minText, 0.5 gives maxText.
    return value < 0.5 ? minText : maxText;
}

Parameter* BooleanParameter::duplicate() const
{
    return new BooleanParameter (*this);
}
