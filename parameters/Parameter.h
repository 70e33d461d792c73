#pragma once

#include "InterpolationMap.h"
#include "RelaxedAtomic.h"

#include <juce_core/juce_core.h>

/**
    One parameter: identity, range, texts, flags and the current value.

    The value is held in two synchronised forms: the normalized value (float,
    0 to 1, what hosts and knobs use) and the logical value (double, in the
    parameter's own units, what the signal path and the texts use). Setters
    store what they are given; every reading clamps to the visual range. Both
    are written under the front's lock and read without it (host wrapper,
    audio thread, editor), so each is a relaxed atomic: a reader sees the old
    or the new value, never a torn one.

    Owned by the ParamList it is installed in (duplicate() returns a new object
    owned by the caller). The object has no lock: the locked parameter front
    serialises its writers. Reading values, testing flags and changed bits and
    the value setters allocate nothing; texts, snap values and maps allocate
    and belong to the message thread, files and configuration.
*/
class Parameter
{
public:
    //==============================================================================
    /** Behaviour flags, fixed at construction. */
    enum Flags : unsigned
    {
        noRounding = 0x1,
        notAutomatable = 0x4,
        sampleRateDependent = 0x8,
        notInUndo = 0x10,
        inverted = 0x20,
        notInPresets = 0x100,
        metaParameter = 0x200,
        notSaved = 0x400,
        flatGain = 0x800,
        hostBypass = 0x1000,
        dynamicBand = 0x2000
    };

    /** Changed bits, one per consumer, plus three structural marks. */
    enum ChangedBits : unsigned
    {
        changedForDsp = 0x1,
        changedForEditor = 0x2,
        changedForHost = 0x4,
        changedForAll = 0xffff,
        rangeChanged = 0x10000,
        visualRangeChanged = 0x20000,
        defaultChanged = 0x40000
    };

    /** Most values a snap list may hold; longer lists (a typing slip in a
        user-edited configuration file) are refused. */
    static constexpr int maxSnapValues = 10000;

    //==============================================================================
    Parameter (const juce::String& internalName, const juce::String& name, const juce::String& label, double minValue,
               double maxValue, double defaultValue, int precision, const juce::String& specialTexts, unsigned flags);

    virtual ~Parameter();

    //==============================================================================
    virtual juce::String getTypeName() const;
    virtual juce::String getInternalName() const;
    virtual bool hasLegacyInternalName() const;
    virtual juce::String getLegacyInternalName() const;
    virtual juce::String getName() const;
    virtual juce::String getLabel() const;
    virtual unsigned getFlags() const;

    virtual float getNormalizedValue() const;
    virtual void setNormalizedValue (float value, bool force, unsigned changedMask);
    virtual float getIncrement (bool visual) const;
    virtual double roundToPrecision (double value) const;
    virtual double roundToPrecision (double value, int decimals) const;
    virtual int getStepsCount() const;
    virtual void setNewRange (double min, double max, double defaultValue, int precision, bool keepLogicalValue);
    virtual void setNewVisualRange (double min, double max, double defaultValue, int precision);
    virtual void setMinMax (double min, double max);
    virtual void setLogicalValue (double value, bool force);
    virtual double getValue() const;
    virtual int getValueInt() const;
    virtual bool getValueBool() const;
    virtual double getLogicalValue() const;
    virtual bool isMin() const;
    virtual bool isMax() const;
    virtual bool isMin (double value) const;
    virtual bool isMax (double value) const;
    virtual double getMinValue() const;
    virtual double getMaxValue() const;
    virtual double getDefaultValue() const;
    virtual void setDefaultValueNormalized (float value);
    virtual void setDefaultValueLogical (double value);
    virtual int getMinValueInt() const;
    virtual int getMaxValueInt() const;
    virtual int getDefaultValueInt() const;

    //==============================================================================
    virtual juce::String getValueText() const;
    virtual juce::String getValueTextLabel() const;
    virtual bool setValueText (const juce::String& text);
    virtual double normalizedToLogical (float value) const;
    virtual float logicalToNormalized (double value) const;
    virtual juce::String normalizedToText (float value) const;
    virtual juce::String normalizedToTextLabel (float value) const;
    virtual juce::String logicalToText (double value) const;
    virtual juce::String logicalToTextLabel (double value) const;
    virtual bool textToLogical (const juce::String& text, double& value) const;
    virtual bool textToLogicalFromUI (const juce::String& text, double& value) const;
    virtual bool textToNormalized (const juce::String& text, float& value) const;
    virtual bool textToNormalizedFromUI (const juce::String& text, float& value) const;

    //==============================================================================
    virtual bool isChanged (unsigned mask) const;
    virtual bool isChangedReset (unsigned mask);
    virtual void forceChanged (unsigned mask);

    //==============================================================================
    /** Builds the snap values from a "," list or a ":low:high:step" range.
        A range that would never end or would exceed maxSnapValues leaves the
        previous snap values in place. */
    virtual void setSnapValues (const juce::String& list);
    virtual juce::String getSnapValues() const;
    virtual void setAutoSnapValues();
    virtual bool isLinear() const;

    /** A full copy of the same kind, owned by the caller. */
    virtual Parameter* duplicate() const;

    /** Takes every field of source, which must be of exactly this kind (a
        kept band copy returning to its template's state, so that pointers to
        the copy stay valid); a source of another kind changes nothing. */
    virtual void copyStateFrom (const Parameter& source);

    /** Renames a per-band copy and adds flags to it (dynamicBand). Used only
        by the band registry while it makes or reuses copies. */
    void setBandIdentity (const juce::String& newInternalName, const juce::String& newName, unsigned extraFlags);

    //==============================================================================
    void getVisualRangeNormalized (float& low, float& high) const;
    void setEnabled (bool enabled);

    double snapLogicalValue (double value) const;
    float snapNormalizedValue (float value) const;
    int snapNormalizedValueToIndex (float value) const;

    void setInterpolationMap (const juce::StringArray& values, const juce::StringArray& positions);
    void setInterpolationMap (const juce::String& values, const juce::String& positions);
    void setInterpolationMap (const juce::String& values);

    //==============================================================================
    // Read access for the lists, the front, the host wrapper and tests.
    double getMiddleValue() const noexcept { return middleValue; }
    double getRangeDefaultValue() const noexcept { return rangeDefaultValue; }
    double getVisualMinValue() const noexcept { return visualMinValue; }
    double getVisualMaxValue() const noexcept { return visualMaxValue; }
    int getPrecision() const noexcept { return precision; }
    const juce::StringArray& getSpecialTexts() const noexcept { return specialTexts; }
    const juce::String& getMinText() const noexcept { return minText; }
    const juce::String& getMaxText() const noexcept { return maxText; }
    const juce::String& getMiddleText() const noexcept { return middleText; }
    bool isEnabled() const noexcept { return enabled; }
    unsigned getChangedBits() const noexcept { return __atomic_load_n (&changedBits, __ATOMIC_ACQUIRE); }
    const juce::Array<double>& getSnapValueArray() const noexcept { return snapValues; }
    const InterpolationMap& getInterpolationMap() const noexcept { return interpolationMap; }
    float getStoredNormalizedValue() const noexcept { return normalizedValue; }
    double getStoredLogicalValue() const noexcept { return logicalValue; }

    /** Counts every value write (also one that leaves the value as it was),
        so that a value held back elsewhere can tell whether it was overtaken.
        Written under the front's lock, read from any thread. */
    unsigned getValueWriteCount() const noexcept { return valueWrites.load(); }

    /** Change-source bits kept by the locked front; the object only stores them. */
    unsigned paramChangeFlags = 0;

    //==============================================================================
    /** floor (x * 10^d + 0.5) / 10^d, whatever the flags. */
    static double round_to_precision (double value, int decimals);

    /** Number of steps of a "beautiful" size (1, 2 or 5 times a power of ten)
        that cover max - min, halving steps until it is at most maxSteps. */
    static double getBeautifulSteps (double steps, double min, double max, double maxSteps);

    /** The nearest of 1, 2, 5 or 10 times a power of ten to x (x > 0). */
    static double beautifulStep (double x);

protected:
    Parameter (const Parameter&) = default;
    Parameter& operator= (const Parameter&) = default;

    /** Stores both forms and marks the mask (the forced path of setNormalizedValue). */
    void storeValue (float normalized, double logical, unsigned changedMask);

    /** One more value write (the writers are serialised by the front's lock). */
    void countValueWrite() noexcept { valueWrites = valueWrites + 1u; }

    /** The snap search shared by the three snap operations: the chosen
        position and the index of the listed value there (-1 for an end). */
    float findSnapPosition (float value, int& index) const;

    juce::String typeName;
    juce::String internalName;
    juce::String legacyInternalName;
    juce::String name;
    juce::String label;
    double minValue = 0.0, maxValue = 1.0;
    double middleValue = 0.5;
    double defaultValue = 0.0;
    double rangeDefaultValue = 0.0;
    double visualMinValue = 0.0, visualMaxValue = 1.0;
    int precision = 0;
    juce::StringArray specialTexts;
    juce::String minText, maxText, middleText;
    unsigned flags = 0;
    RelaxedAtomic<float> normalizedValue { 0.0f };
    bool enabled = true;
    unsigned changedBits = 0;
    juce::Array<double> snapValues;
    InterpolationMap interpolationMap;
    RelaxedAtomic<double> logicalValue { 0.0 };
    RelaxedAtomic<unsigned> valueWrites { 0u };

private:
    JUCE_LEAK_DETECTOR (Parameter)
};
