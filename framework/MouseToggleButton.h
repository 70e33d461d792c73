#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The framework settings overlay's mouse picture: a computer mouse seen from
    above between the words "Continuous" and "Stepped". The side on which
    "Continuous" stands shows which mouse button drags continuously; clicking
    swaps them (the toggle state). No tick box, no background.

    Message thread only.
*/
class MouseToggleButton : public juce::ToggleButton
{
public:
    MouseToggleButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override {}

    /** The outline drawing of the mouse: five closed sub-paths about 254 by 475. */
    static juce::Path makeMousePath();

    juce::Path mousePath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseToggleButton)
};
