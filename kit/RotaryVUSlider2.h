#pragma once

#include "RotaryVUSlider.h"

/**
    The wide variant of RotaryVUSlider: its arcs sweep 280 degrees (-140 to
    +140 from 12 o'clock) in a square as wide as the whole component, from its
    top-left corner, with the second arc drawn inset. It paints everything in
    paint() (never over children), draws no centre dot and uses the inset
    translucent needle over the whole height. Too narrow for its inset (width
    at most 8 scaled pixels), it builds no second arc.

    Owned by whoever creates it; settings as in RotaryVUSlider (vuPadding is not
    used). Message thread only.
*/
class RotaryVUSlider2 : public RotaryVUSlider
{
public:
    RotaryVUSlider2();
    ~RotaryVUSlider2() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void preparePathsAndDraw() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryVUSlider2)
};
