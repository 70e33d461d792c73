#pragma once

#include "ScalableLookAndFeel.h"

/** Large bold titles in near-black over an opaque white copy one pixel lower,
    for labels on the light overlay panels (the settings overlay's product name).

    Sets no colours of its own: apart from the fixed title colour it reads the
    label's background colour, which falls back to the LookAndFeel_V4 scheme.
    Owned by every overlay; the owner writes `scale`. Message thread only.
*/
class LookAndFeelBigLabel : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelBigLabel() = default;
    ~LookAndFeelBigLabel() override = default;

    /** The title in bold at 24 * scale and 0xFF111111, whether the label is
        enabled or not and whatever text colour it has. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelBigLabel)
};
