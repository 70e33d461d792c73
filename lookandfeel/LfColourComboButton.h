#pragma once

#include "LookAndFeelOverlay.h"

/** Makes a text button a colour swatch: on the overlay button face, instead of
    its text, a rounded rectangle 6 * scale in from every edge filled with the
    button's TextButton::textColourOnId colour, whatever its toggle state.

    Nothing in the product builds one; an owner keeps it as a member and writes
    `scale`. Message thread only.
*/
class LfColourComboButton : public LookAndFeelOverlay
{
public:
    LfColourComboButton() = default;
    ~LfColourComboButton() override = default;

    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfColourComboButton)
};
