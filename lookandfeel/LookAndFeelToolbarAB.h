#pragma once

#include "LookAndFeelToolbar.h"

/** The toolbar look-and-feel of the A/B state button while state A is in use:
    the letters "A" and "B" side by side over an unpressed face, "A" bright
    white and "B" at half alpha, both at half alpha again when the button is
    disabled. The toggle state does not change the look; the editor shows the
    button that names the current state.

    The editor owns one as a member beside LookAndFeelToolbar and writes its
    `scale`. Everything but the toggle painting is LookAndFeelToolbar's.
    Message thread only.
*/
class LookAndFeelToolbarAB : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarAB() = default;
    ~LookAndFeelToolbarAB() override = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbarAB)
};
