#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel every BD_Button shares: its button background draws
    nothing, so JUCE's own button face never shows under the asset. One instance
    lives while a juce::SharedResourcePointer holds it. */
class TransparentButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};
