/*
 * Converts a whole-numbered parameter between stored value, step and text. When step names exist,
 * a value's offset from the minimum picks its name; otherwise the rounded number is shown. Reading
 * text accepts numbers and names alike.
 */
#include "DiscreteParameter.h"

#include "ParamText.h"

#include <cmath>

DiscreteParameter::DiscreteParameter (const juce::String& internalNameArg, const juce::String& nameArg,
                                      const juce::String& labelArg, int min, int max, int defaultValueArg,
                                      const juce::String& stepNames, unsigned flagsArg)
    : Parameter (internalNameArg, nameArg, labelArg, (double)min, (double)max, (double)defaultValueArg, 0, stepNames,
                 flagsArg)
{
    typeName = "DiscreteParameter";
    minText = {};
    maxText = {};
    middleText = {};
}

DiscreteParameter::~DiscreteParameter() = default;

int DiscreteParameter::getStepsCount() const
{
    // Both ends count: a range of 0 to 3 has 4 steps.
    return (int)std::floor (maxValue - minValue + 1.0);
}

double DiscreteParameter::getValue() const
{
    return std::round (getLogicalValue()); // half away from zero
}

juce::String DiscreteParameter::logicalToText (double value) const
{
    if (!specialTexts.isEmpty())
    {
        // Rounds the offset to the nearest step: with minimum 1, a value of 2.6 gives floor (2.1)
        // = 2, the third name.
        const double index = std::floor (value - minValue + 0.5);

        if (index < 0.0 || index >= (double)specialTexts.size())
            return {};

        return specialTexts[(int)index];
    }

    if (value <= minValue && minText.isNotEmpty())
        return minText;

    if (value >= maxValue && maxText.isNotEmpty())
        return maxText;

    return ParamText::formatInt (ParamText::roundHalfUp (value));
}

bool DiscreteParameter::textToLogical (const juce::String& text, double& value) const
{
    // Text that matches nothing hands back the current value, along with false.
    double v = getLogicalValue();
    bool ok = false;
    double number = 0.0;

    // A decimal comma is not a decimal point here: "2,7" reads as 2.
    if (ParamText::readNumber (text, number))
    {
        v = number;
        ok = true;
    }
    else if (minText.isNotEmpty() && minText.equalsIgnoreCase (text))
    {
        v = minValue;
        ok = true;
    }
    else if (maxText.isNotEmpty() && maxText.equalsIgnoreCase (text))
    {
        v = maxValue;
        ok = true;
    }

    // Runs even after a number was read, so a name overrides it: with minimum 1, a first step
    // named "4" yields 1, not 4. Among equal names the last wins.
    for (int i = 0; i < specialTexts.size(); ++i)
    {
        if (specialTexts[i].equalsIgnoreCase (text))
        {
            v = i + minValue;
            ok = true;
        }
    }

    value = v;
    return ok;
}

Parameter* DiscreteParameter::duplicate() const
{
    return new DiscreteParameter (*this);
}
