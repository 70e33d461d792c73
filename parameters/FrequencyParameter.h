#pragma once

#include "Parameter.h"

/**
    A logarithmic frequency in hertz (the product's Freq): whole hertz up to
    2500 Hz, steps of 100 Hz above, written in kHz with one decimal where a
    unit is shown. Reading accepts a "k" suffix in either case; a small number
    typed by the user (not one read from a file) is taken as kilohertz when
    that lands in range.

    Owned by its list; same threading and allocation rules as the base.
*/
class FrequencyParameter : public Parameter
{
public:
    FrequencyParameter (const juce::String& internalName, const juce::String& name, double minValue, double maxValue,
                        double defaultValue, int precision, const juce::String& specialTexts, unsigned flags);

    ~FrequencyParameter() override;

    void setMinMax (double min, double max) override;
    double getValue() const override;
    double normalizedToLogical (float value) const override;
    float logicalToNormalized (double value) const override;
    juce::String logicalToText (double value) const override;
    juce::String logicalToTextLabel (double value) const override;
    bool textToLogical (const juce::String& text, double& value) const override;
    bool textToLogicalFromUI (const juce::String& text, double& value) const override;
    bool isLinear() const override;
    Parameter* duplicate() const override;
    void copyStateFrom (const Parameter& source) override;

    /** The value text; with kiloForm, kilohertz with one decimal above 2500 Hz. */
    virtual juce::String logicalToText2 (double value, bool kiloForm) const;

    /** The frequency reading shared by file and typed input. */
    bool textToLogical (const juce::String& text, double& value, bool fromUI) const;

    /** "%d Hz" up to 2500 Hz, "%.1f kHz" above. */
    static juce::String logicalToTextDisplay (double value);

protected:
    FrequencyParameter (const FrequencyParameter&) = default;
    FrequencyParameter& operator= (const FrequencyParameter&) = default;

    /** The minimum or maximum special text that applies to value, or an empty text. */
    juce::String specialTextFor (double value) const;

    // Shared by the precise variants: a special text, else value with the given decimals;
    // the label form always in Hz; the file reading clamped to the range.
    juce::String preciseText (double value, int decimals) const;
    juce::String preciseTextLabel (double value, const juce::String& text) const;
    bool preciseTextToLogical (const juce::String& text, double& value) const;

    double logMinValue = 0.0;
    double logMaxValue = 0.0;
};
