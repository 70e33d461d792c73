#pragma once

#include "LookAndFeelOverlay.h"

/** Makes a text button look like a combo box: the overlay button face, the
    button's text at the left (regular, 14 * scale, one line, never squeezed)
    and a small triangle pointing down at the right, both in the button's
    ComboBox::textColourId colour whatever the button's state.

    Nothing in the product builds one; an owner keeps it as a member and writes
    `scale`. Message thread only.
*/
class LookAndFeelOverlayComboButton : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlayComboButton() = default;
    ~LookAndFeelOverlayComboButton() override = default;

    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlayComboButton)
};
