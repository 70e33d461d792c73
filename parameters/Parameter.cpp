/*
 * Holds a parameter's value in two forms, a logical number in its range and a float position from
 * 0 to 1, and converts between these, texts and snap positions. A new value ends in storeValue,
 * which writes both forms and then marks the changed bits that isChanged and isChangedReset read.
 * The getters clamp to the visual range while reading, so narrowing that range hides the stored
 * value without losing it. Texts pass through textToLogical and logicalToText, which the snap
 * lists and the interpolation map use as well. The position depends on range, inversion and map,
 * so it has to be recomputed when the range or the map changes.
 */
#include "Parameter.h"

#include "ParamText.h"

#include <cmath>
#include <typeinfo>

//==============================================================================
Parameter::Parameter (const juce::String& internalNameArg, const juce::String& nameArg, const juce::String& labelArg,
                      double minValueArg, double maxValueArg, double defaultValueArg, int precisionArg,
                      const juce::String& specialTextsArg, unsigned flagsArg)
    : typeName ("Parameter"), label (labelArg), minValue (minValueArg), maxValue (maxValueArg),
      middleValue ((minValueArg + maxValueArg) * 0.5), defaultValue (defaultValueArg),
      rangeDefaultValue (defaultValueArg), visualMinValue (minValueArg), visualMaxValue (maxValueArg),
      precision (precisionArg), flags (flagsArg)
{
    // "gain|vol" gives the internal name gain and the legacy name vol. Without a bar the legacy
    // name stays empty, which hasLegacyInternalName reports as false.
    const int bar = internalNameArg.indexOfChar ('|');

    if (bar >= 0)
    {
        internalName = internalNameArg.substring (0, bar);
        legacyInternalName = internalNameArg.substring (bar + 1);
    }
    else
    {
        internalName = internalNameArg;
    }

    name = nameArg.isNotEmpty() ? nameArg : internalNameArg;
    logicalValue = juce::jlimit (minValue, maxValue, defaultValueArg);

    // The number of items decides their places: "Off" alone names the minimum, "L|C|R" names
    // minimum, middle and maximum. More than three items name none of these and just stay in
    // specialTexts.
    specialTexts = ParamText::split (specialTextsArg, "|");

    if (specialTexts.size() == 1)
    {
        minText = specialTexts[0];
    }
    else if (specialTexts.size() == 2)
    {
        minText = specialTexts[0];
        maxText = specialTexts[1];
    }
    else if (specialTexts.size() == 3)
    {
        minText = specialTexts[0];
        middleText = specialTexts[1];
        maxText = specialTexts[2];
    }

    // A constructor runs this class's own conversion, so a subclass with a different mapping has
    // to compute the position again in its own constructor.
    normalizedValue = Parameter::logicalToNormalized (logicalValue);
}

Parameter::~Parameter() = default;

//==============================================================================
juce::String Parameter::getTypeName() const
{
    return typeName;
}
juce::String Parameter::getInternalName() const
{
    return internalName;
}
bool Parameter::hasLegacyInternalName() const
{
    return legacyInternalName.isNotEmpty();
}
juce::String Parameter::getLegacyInternalName() const
{
    return legacyInternalName;
}
juce::String Parameter::getName() const
{
    return name;
}
juce::String Parameter::getLabel() const
{
    return label;
}
unsigned Parameter::getFlags() const
{
    return flags;
}

// Clamps on reading only; normalizedValue itself may lie outside the visual range.
float Parameter::getNormalizedValue() const
{
    float low, high;
    getVisualRangeNormalized (low, high);
    return juce::jmin (high, juce::jmax (low, normalizedValue.load()));
}

// Both values are written before the bits are set. The release in forceChanged pairs with the
// acquire in isChanged, so whoever sees a bit also sees the values that caused it.
void Parameter::storeValue (float normalized, double logical, unsigned changedMask)
{
    normalizedValue = normalized;
    logicalValue = logical;
    countValueWrite();
    forceChanged (changedMask);
}

// With force, the value is stored and the whole mask is marked even when nothing differs. Without
// it, an identical value is only counted as a write.
void Parameter::setNormalizedValue (float value, bool force, unsigned changedMask)
{
    const double logical = normalizedToLogical (value);

    if (!force)
    {
        if (value == normalizedValue && logical == logicalValue)
        {
            countValueWrite();
            return;
        }

        // A stepped parameter that stays on the same step marks nobody.
        if (getStepsCount() != 0 && getValueInt() == ParamText::roundHalfUp (logical))
            changedMask = 0;
    }

    storeValue (value, logical, changedMask);
}

// Gives the size of one step as a fraction of the full travel. With range 0 to 100 and precision
// 1, count goes from 1000 by halves to 62.5, the raw step 1.6 becomes 2, and the result is 0.02.
float Parameter::getIncrement (bool visual) const
{
    const double span = visual ? visualMaxValue - visualMinValue : maxValue - minValue;
    double count = std::pow (10.0, precision) * span;

    while (count > 90.0)
        count *= 0.5;

    const double step = beautifulStep (std::abs (span) / count);
    double increment = 1.0 / (span / step);

    // The increment so far is a fraction of the visual span; this rescales it to the full range
    // that normalized positions refer to. A visual span of 50 in a range of 100 halves it.
    if (visual)
        increment *= (visualMaxValue - visualMinValue) / (maxValue - minValue);

    return (float)increment;
}

double Parameter::roundToPrecision (double value) const
{
    return roundToPrecision (value, precision);
}

double Parameter::roundToPrecision (double value, int decimals) const
{
    if ((flags & noRounding) != 0)
        return value;

    return round_to_precision (value, decimals);
}

int Parameter::getStepsCount() const
{
    return 0;
}

void Parameter::setNewRange (double min, double max, double defaultValueArg, int precisionArg, bool keepLogicalValue)
{
    // Compares with rangeDefaultValue, not defaultValue, because setDefaultValueLogical may have
    // changed the latter. Repeating the same range therefore leaves such a default alone.
    if (min == minValue && max == maxValue && defaultValueArg == rangeDefaultValue && precisionArg == precision)
        return;

    if (keepLogicalValue)
    {
        setMinMax (min, max);
        precision = precisionArg;
        // getLogicalValue already clamps to the new range here, so a value now outside it gets the
        // position of the nearer end.
        normalizedValue = logicalToNormalized (getLogicalValue());
        forceChanged (changedForAll);
    }
    else
    {
        // Must be read before setMinMax, since the visual clamp uses the old range. The position
        // is what survives in this branch: 0.5 in 0 to 10 means 5, and in 0 to 100 it means 50.
        const float position = getNormalizedValue();
        setMinMax (min, max);
        precision = precisionArg;
        setNormalizedValue (position, true, changedForAll);
    }

    forceChanged (rangeChanged);
    defaultValue = rangeDefaultValue = defaultValueArg;
}

void Parameter::setNewVisualRange (double min, double max, double defaultValueArg, int precisionArg)
{
    // The stored value is not touched below, so what the getters return before and after tells
    // whether the change shows. A stored 80 reads as 50 under a visual maximum of 50, and as 80
    // again once the maximum is back at 100.
    const double oldLogical = getLogicalValue();
    const float oldNormalized = getNormalizedValue();

    precision = precisionArg;
    forceChanged (visualRangeChanged);

    visualMinValue = juce::jmax (minValue, min);
    visualMaxValue = juce::jmin (maxValue, max);
    rangeDefaultValue = defaultValueArg;

    if (getLogicalValue() != oldLogical || getNormalizedValue() != oldNormalized)
        forceChanged (changedForAll);
}

// A new full range also drops any narrower visual range.
void Parameter::setMinMax (double min, double max)
{
    minValue = visualMinValue = min;
    maxValue = visualMaxValue = max;
}

void Parameter::setLogicalValue (double value, bool force)
{
    // Only the position is clamped to the range; the logical value is stored as given and clamped
    // by getLogicalValue. In a range of 0 to 100, 120 is stored as 120 with position 1 and reads
    // as 100.
    const float normalized = logicalToNormalized (value);

    if (!force && value == logicalValue && normalized == normalizedValue)
    {
        countValueWrite();
        return;
    }

    storeValue (normalized, value, changedForAll);
}

double Parameter::getValue() const
{
    return roundToPrecision (getLogicalValue());
}
int Parameter::getValueInt() const
{
    return ParamText::roundHalfUp (getLogicalValue());
}
bool Parameter::getValueBool() const
{
    return getLogicalValue() >= 0.5;
}

double Parameter::getLogicalValue() const
{
    return juce::jmin (visualMaxValue, juce::jmax (visualMinValue, logicalValue.load()));
}

// Compares with the full range, so a visual range that starts above minValue keeps this false.
bool Parameter::isMin() const
{
    return getLogicalValue() <= minValue;
}
bool Parameter::isMax() const
{
    return getLogicalValue() >= maxValue;
}
bool Parameter::isMin (double value) const
{
    return value <= minValue;
}
bool Parameter::isMax (double value) const
{
    return value >= maxValue;
}
double Parameter::getMinValue() const
{
    return minValue;
}
double Parameter::getMaxValue() const
{
    return maxValue;
}
double Parameter::getDefaultValue() const
{
    return defaultValue;
}

void Parameter::setDefaultValueNormalized (float value)
{
    setDefaultValueLogical (normalizedToLogical (value));
}

void Parameter::setDefaultValueLogical (double value)
{
    if (value != defaultValue)
    {
        defaultValue = value;
        forceChanged (defaultChanged);
    }
}

int Parameter::getMinValueInt() const
{
    return ParamText::roundHalfUp (minValue);
}
int Parameter::getMaxValueInt() const
{
    return ParamText::roundHalfUp (maxValue);
}
int Parameter::getDefaultValueInt() const
{
    return ParamText::roundHalfUp (defaultValue);
}

//==============================================================================
juce::String Parameter::getValueText() const
{
    return logicalToText (getLogicalValue());
}
juce::String Parameter::getValueTextLabel() const
{
    return logicalToTextLabel (getLogicalValue());
}

bool Parameter::setValueText (const juce::String& text)
{
    // Text that cannot be read leaves the parameter untouched. A readable one is stored and marked
    // for all even if the value is the same as before.
    double logical = 0.0;

    if (!textToLogical (text, logical))
        return false;

    // The logical value is stored as read, not through the float normalized
    // form: a whole number with more than seven digits (the shared "id")
    // would otherwise come back from its own file as a different number.
    const double clamped = juce::jlimit (minValue, maxValue, logical);
    storeValue (logicalToNormalized (clamped), clamped, changedForAll);
    return true;
}

// The map is applied first and the inversion second; logicalToNormalized undoes them in the
// opposite order, and the two must stay in step. In a range of -10 to 10, a mapped t of 0.25 gives
// -5, or 5 when inverted.
double Parameter::normalizedToLogical (float value) const
{
    double t = (double)interpolationMap.linear_to_interpolation (value);

    if ((flags & inverted) != 0)
        t = 1.0 - t;

    // The ends return the exact limits, so comparisons such as isMin and the end texts are not
    // missed through rounding.
    if (t <= 0.0)
        return minValue;

    if (t >= 1.0)
        return maxValue;

    return minValue + (maxValue - minValue) * t;
}

// The range must not be empty, because its width is the divisor. Values outside it take the
// position of the nearer end.
float Parameter::logicalToNormalized (double value) const
{
    const double clamped = juce::jmin (maxValue, juce::jmax (minValue, value));
    double t = (clamped - minValue) / (maxValue - minValue);

    if ((flags & inverted) != 0)
        t = 1.0 - t;

    return interpolationMap.interpolation_to_linear ((float)t);
}

juce::String Parameter::normalizedToText (float value) const
{
    return logicalToText (normalizedToLogical (value));
}
juce::String Parameter::normalizedToTextLabel (float value) const
{
    return logicalToTextLabel (normalizedToLogical (value));
}

// The end texts apply at and beyond the limits, while the middle text needs an exact match with
// middleValue.
juce::String Parameter::logicalToText (double value) const
{
    if (value <= minValue && minText.isNotEmpty())
        return minText;

    if (value >= maxValue && maxText.isNotEmpty())
        return maxText;

    if (value == middleValue && middleText.isNotEmpty())
        return middleText;

    // Rounding first makes halves go up: 0.125 at precision 2 shows "0.13", where to_chars alone
    // would give "0.12". A negative precision rounds before the point, so -1 shows 123 as "120".
    // The noRounding flag switches this step off.
    if (precision != 0)
        return ParamText::formatDecimals (roundToPrecision (value), precision);

    return ParamText::formatInt (ParamText::roundHalfUp (value));
}

juce::String Parameter::logicalToTextLabel (double value) const
{
    if (label.isEmpty())
        return logicalToText (value);

    // The unit is left off an end text, so "Off" does not become "Off dB".
    if ((value <= minValue && minText.isNotEmpty()) || (value >= maxValue && maxText.isNotEmpty()))
        return logicalToText (value);

    return logicalToText (value) + " " + getLabel();
}

bool Parameter::textToLogical (const juce::String& text, double& value) const
{
    // Starts from the current value, so a caller gets that in value when the result is false.
    double v = getLogicalValue();
    bool ok = false;
    double number = 0.0;

    // A decimal comma is accepted: "2,5" is read as 2.5. The result is not clamped here; callers
    // that need it in range do that themselves.
    if (ParamText::readNumber (text.replaceCharacter (',', '.'), number))
    {
        v = number;
        ok = true;
    }

    // The special texts are tested after the number and override it, so a minimum text that starts
    // with a digit still means the minimum.
    if (minText.isNotEmpty() && minText.equalsIgnoreCase (text))
    {
        v = minValue;
        ok = true;
    }

    if (maxText.isNotEmpty() && maxText.equalsIgnoreCase (text))
    {
        v = maxValue;
        ok = true;
    }

    if (middleText.isNotEmpty() && middleText.equalsIgnoreCase (text))
    {
        v = middleValue;
        ok = true;
    }

    value = v;
    return ok;
}

bool Parameter::textToLogicalFromUI (const juce::String& text, double& value) const
{
    return textToLogical (text, value);
}

bool Parameter::textToNormalized (const juce::String& text, float& value) const
{
    double logical = 0.0;
    const bool ok = textToLogical (text, logical);
    // Runs on failure too, and then value holds the position of the current value.
    value = logicalToNormalized (logical);
    return ok;
}

bool Parameter::textToNormalizedFromUI (const juce::String& text, float& value) const
{
    double logical = 0.0;
    const bool ok = textToLogicalFromUI (text, logical);
    value = logicalToNormalized (logical);
    return ok;
}

//==============================================================================
// The changed bits are shared by the audio thread (delivery), the message
// thread (editor, host notification) and host threads (automation): every
// access is atomic, and a test-and-clear is one read-modify-write so that a
// change made between the test and the clear is never lost.
bool Parameter::isChanged (unsigned mask) const
{
    return (__atomic_load_n (&changedBits, __ATOMIC_ACQUIRE) & mask) != 0;
}

bool Parameter::isChangedReset (unsigned mask)
{
    // A plain load first, so polling an unchanged parameter writes nothing to shared memory. The
    // old bits returned by the fetch_and decide the answer: of two threads clearing the same bit,
    // one gets true.
    if (! isChanged (mask))
        return false;

    return (__atomic_fetch_and (&changedBits, ~mask, __ATOMIC_ACQ_REL) & mask) != 0;
}

void Parameter::forceChanged (unsigned mask)
{
    __atomic_fetch_or (&changedBits, mask, __ATOMIC_ACQ_REL);
}

//==============================================================================
namespace
{
// The step item of a range: its leading number and its suffix letter.
struct RangeStep
{
    // Stays 0 when the item has no number, which setSnapValues replaces with a step of 1.
    double amount = 0.0;
    juce::juce_wchar suffix = 0;
};

RangeStep readRangeStep (const juce::String& item)
{
    RangeStep step;
    const auto trimmed = item.trim();
    // This is the last character whatever it is: "0.5L" gives 0.5 and 'L', while "5" gives 5 and
    // '5', which matches no known suffix. An empty item gives 0.
    step.suffix = trimmed.getLastCharacter();
    double number = 0.0;

    if (ParamText::readNumber (trimmed, number))
        step.amount = number;

    return step;
}

// Appends values while the position stays within 'high'. Refuses (false)
// a walk that does not advance or that would pass the length cap, so a
// bad list from a user-edited file can neither hang nor exhaust memory.
template <typename Append> bool walk (double start, double high, double step, Append append)
{
    if (!(step > 0.0))
        return start > high; // nothing to append is fine; an endless walk is not

    int appended = 0;

    for (double p = start; p <= high; p += step)
    {
        // When step is too small to change p at its magnitude, p would stay put forever. Values
        // appended before a refusal are still in the caller's array, so the caller has to discard
        // it.
        if (p + step == p || ++appended > Parameter::maxSnapValues)
            return false;

        append (p);
    }

    return true;
}

// The same walk in float arithmetic, for knob-travel steps.
template <typename Append> bool walkFloat (float start, float high, float step, Append append)
{
    if (!(step > 0.0f))
        return start > high;

    int appended = 0;

    for (float p = start; p <= high; p += step)
    {
        if (p + step == p || ++appended > Parameter::maxSnapValues)
            return false;

        append (p);
    }

    return true;
}
} // namespace

// Takes a comma list of values or, after a leading colon, a range as low:high:step. The new list
// is built in a local array and swapped in at the end, so a refused list leaves the former one in
// place.
void Parameter::setSnapValues (const juce::String& list)
{
    if (!list.startsWith (":"))
    {
        const auto items = ParamText::split (list, ",");

        if (items.size() > maxSnapValues)
            return;

        juce::Array<double> values;

        for (int i = 0; i < items.size(); ++i)
        {
            double v = 0.0;

            if (!textToLogical (items[i], v))
                continue;

            // Snap lists come from user-editable files: keep them inside the range.
            v = juce::jlimit (getMinValue(), getMaxValue(), v);

            // The ends of the range are added around the given values: "2,5" in a range of 0 to 10
            // becomes 0, 2, 5, 10.
            if (i == 0 && v != getMinValue())
                values.add (getMinValue());

            values.add (v);
        }

        const double last = values.isEmpty() ? 0.0 : values.getLast();

        if (last != getMaxValue())
            values.add (getMaxValue());

        snapValues.swapWith (values);
        return;
    }

    // Dropping the leading colon makes low the first part. Parts that are left out read as empty
    // strings, so ":::5" steps by 5 through the whole visual range.
    const auto parts = ParamText::split (list.substring (1), ":");
    const auto lowItem = parts[0];
    const auto highItem = parts[1];
    const auto stepItem = parts[2];

    double low = visualMinValue, high = visualMaxValue;

    // A failed textToLogical has already overwritten low with the current value, so the limit has
    // to be put back.
    if (lowItem.isNotEmpty() && !textToLogical (lowItem, low))
        low = visualMinValue;

    if (highItem.isNotEmpty() && !textToLogical (highItem, high))
        high = visualMaxValue;

    low = juce::jlimit (getMinValue(), getMaxValue(), low);
    high = juce::jlimit (getMinValue(), getMaxValue(), high);

    const auto step = readRangeStep (stepItem);
    juce::Array<double> values;
    bool usable = true;

    // 'S' divides the knob travel into that many equal steps. On an unmapped, uninverted range,
    // ":0:100:4S" has d = 0.25 and gives five values: 0, 25, 50, 75 and 100.
    if (step.suffix == 'S')
    {
        int count = ParamText::readLeadingInt (stepItem);

        if (count == 0)
            count = 10;

        if (count < 0)
            return;

        const float a = logicalToNormalized (low);
        const float b = logicalToNormalized (high);
        const float d = (b - a) / (float)count;

        if (b >= a)
        {
            // Both ends fall on one position, and walkFloat would refuse a step of 0.
            if (d == 0.0f)
                values.add (normalizedToLogical (a)); // a single position
            else
                usable = walkFloat (a, b, d, [&] (float p) { values.add (normalizedToLogical (p)); });
        }
    }
    else
    {
        double amount = step.amount;

        if (amount == 0.0)
            amount = 1.0;

        if (amount < 0.0)
            return;

        // Steps in logical units: ":0:10:2.5" gives 0, 2.5, 5, 7.5 and 10. The suffix 'L' asks for
        // this even where isLinear is false.
        if (isLinear() || step.suffix == 'L')
        {
            usable = walk (low, high, amount, [&] (double v) { values.add (v); });
        }
        else
        {
            const float a = logicalToNormalized (low);
            const float b = logicalToNormalized (high);
            // On a non-linear parameter the amount is measured once, at the low end, and that
            // distance in travel is repeated. The logical steps then grow or shrink along the
            // range.
            const float d = logicalToNormalized (low + amount) - a;

            if (b >= a)
                usable = walkFloat (a, b, d, [&] (float p) { values.add (normalizedToLogical (p)); });
        }
    }

    if (usable)
        snapValues.swapWith (values);
}

juce::String Parameter::getSnapValues() const
{
    juce::StringArray texts;

    for (auto v : snapValues)
        texts.add (logicalToText (v));

    // Uses the same comma form and texts that setSnapValues reads, with values rounded to the
    // precision.
    return texts.joinIntoString (",");
}

void Parameter::setAutoSnapValues()
{
    const double span = maxValue - minValue;
    double count = std::pow (10.0, precision) * span;

    // At most 15 raw steps are kept before rounding. Range 0 to 100 at precision 0 goes from 100
    // to 12.5, the raw step 8 becomes 10, and the list is 0, 10, 20 and so on up to 100.
    while (count > 15.0)
        count *= 0.5;

    const double step = beautifulStep (std::abs (span) / count);
    const double increment = 1.0 / (span / step);

    juce::StringArray items;

    // The values pass through their texts, so snap points match what the display shows. If the
    // last step stops short of the maximum, setSnapValues adds it.
    for (double n = 0.0; n <= 1.0 && items.size() <= maxSnapValues; n += increment)
        items.add (normalizedToText ((float)n));

    setSnapValues (items.joinIntoString (","));
}

bool Parameter::isLinear() const
{
    return true;
}

// Creates a plain Parameter, so a subclass needs its own version to keep its type. The caller owns
// the result.
Parameter* Parameter::duplicate() const
{
    return new Parameter (*this);
}

void Parameter::copyStateFrom (const Parameter& source)
{
    // Different types are ignored without notice. The assignment covers the members of Parameter
    // only, not those a subclass adds.
    if (&source != this && typeid (source) == typeid (*this))
        Parameter::operator= (source);
}

void Parameter::setBandIdentity (const juce::String& newInternalName, const juce::String& newName,
                                 unsigned extraFlags)
{
    internalName = newInternalName;
    name = newName;
    // Flags are only added here; those already set remain, as does the legacy internal name.
    flags |= extraFlags;
}

//==============================================================================
void Parameter::getVisualRangeNormalized (float& low, float& high) const
{
    // Inversion swaps the ends, so low stays the smaller position. For an unmapped range of 0 to
    // 100 with 20 to 60 visible, the inverted result is 0.4 to 0.8.
    if ((flags & inverted) != 0)
    {
        low = logicalToNormalized (visualMaxValue);
        high = logicalToNormalized (visualMinValue);
    }
    else
    {
        low = logicalToNormalized (visualMinValue);
        high = logicalToNormalized (visualMaxValue);
    }
}

void Parameter::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled != enabled)
    {
        enabled = shouldBeEnabled;
        forceChanged (changedForAll);
    }
}

float Parameter::findSnapPosition (float value, int& index) const
{
    // Position 0 is the first candidate and 1 the last, whether or not the list holds them; index
    // is -1 when one of them wins. Only a strictly smaller distance replaces the best, so a tie
    // goes to the earlier candidate.
    float best = 0.0f;
    float bestDistance = std::abs (value);
    index = -1;

    for (int i = 0; i < snapValues.size(); ++i)
    {
        const float candidate = logicalToNormalized (snapValues.getUnchecked (i));
        const float distance = std::abs (candidate - value);

        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
            index = i;
        }
    }

    if (std::abs (1.0f - value) < bestDistance)
    {
        best = 1.0f;
        index = -1;
    }

    return best;
}

float Parameter::snapNormalizedValue (float value) const
{
    int index;
    return findSnapPosition (value, index);
}

double Parameter::snapLogicalValue (double value) const
{
    int index;
    return normalizedToLogical (findSnapPosition (logicalToNormalized (value), index));
}

int Parameter::snapNormalizedValueToIndex (float value) const
{
    int index;
    const float chosen = findSnapPosition (value, index);

    // A second search is needed because a list value at position 0 only ties with the built-in end
    // and leaves index at -1. With snap positions 0, 0.5 and 1, a value of 0.1 chooses 0, and this
    // loop finds it at index 0.
    for (int i = 0; i < snapValues.size(); ++i)
        if (logicalToNormalized (snapValues.getUnchecked (i)) == chosen)
            return i;

    return value < 0.5f ? 0 : snapValues.size() - 1;
}

void Parameter::setInterpolationMap (const juce::StringArray& values, const juce::StringArray& positions)
{
    // The map must be empty while the points are computed, because textToNormalized goes through
    // it and would bend the new points by the old map.
    interpolationMap.points.clear();
    std::vector<std::pair<float, float>> points;

    for (int i = 0; i < positions.size(); ++i)
    {
        // Remains 0 for a position that cannot be read.
        double linear = 0.0;
        ParamText::readNumber (positions[i], linear);

        float interpolated = 0.0f;

        // A missing or unreadable value falls back to the current value's position.
        if (i >= values.size() || !textToNormalized (values[i], interpolated))
            interpolated = logicalToNormalized (logicalValue);

        points.emplace_back ((float)linear, interpolated);
    }

    interpolationMap.points = std::move (points);
    // The logical value stays as it is, and its position under the new map is derived from it.
    normalizedValue = logicalToNormalized (logicalValue);
}

void Parameter::setInterpolationMap (const juce::String& values, const juce::String& positions)
{
    setInterpolationMap (ParamText::split (values, ","), ParamText::split (positions, ","));
}

void Parameter::setInterpolationMap (const juce::String& values)
{
    const auto items = ParamText::split (values, ",");
    const int n = items.size();
    juce::StringArray positions;

    for (int j = 0; j < n; ++j)
    {
        // Spreads the values evenly: three values get 0, 0.5 and 1. A single value gets 0, which
        // avoids dividing by zero.
        const float position = n > 1 ? (float)j / (float)(n - 1) : 0.0f;
        positions.add (ParamText::formatDecimals (position, 6));
    }

    setInterpolationMap (items, positions);
}

//==============================================================================
double Parameter::round_to_precision (double value, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    // Halves go up for negative values too: -0.25 at one decimal becomes -0.2.
    return std::floor (value * scale + 0.5) / scale;
}

// Rounds x to the nearest of 1, 2, 5 or 10 times a power of ten. 0.03 is scaled to 3 with e = -2,
// the nearest is 2, and the result is 0.02.
double Parameter::beautifulStep (double x)
{
    // Zero or an endless value would never leave the loops below.
    if (!(x > 0.0) || !std::isfinite (x))
        return x;

    int e = 0;

    while (x >= 10.0)
    {
        x /= 10.0;
        ++e;
    }

    while (x < 1.0)
    {
        x *= 10.0;
        --e;
    }

    double mantissa = 1.0;

    // The strict comparisons settle ties in favour of the smaller mantissa: 1.5 stays at 1.
    if (std::abs (x - 2.0) < std::abs (x - mantissa))
        mantissa = 2.0;

    if (std::abs (x - 5.0) < std::abs (x - mantissa))
        mantissa = 5.0;

    if (std::abs (x - 10.0) < std::abs (x - mantissa))
        mantissa = 10.0;

    return mantissa * std::pow (10.0, e);
}

// Returns how many steps fit the range once the step size is rounded, which need not be a whole
// number. For 100 steps over 0 to 100 with at most 30, halving gives 25, the raw step 4 becomes 5,
// and the result is 20.
double Parameter::getBeautifulSteps (double steps, double min, double max, double maxSteps)
{
    while (steps > maxSteps)
        steps *= 0.5;

    return (max - min) / beautifulStep (std::abs (max - min) / steps);
}
