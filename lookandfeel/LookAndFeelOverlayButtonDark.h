#pragma once

#include "ScalableLookAndFeel.h"

/** A sibling of LookAndFeelOverlayButton for text buttons whose caption shows
    their toggle state: no background, the caption drawn once (no white copy) in
    the button's on or off text colour (by default opaque black when on, black
    at alpha 0xAA when off), dimmed to 70 % when the button is disabled.

    Its colours are LookAndFeelOverlayButton's except the two caption colours;
    toggle buttons and labels keep LookAndFeel_V4's drawing with those colours.
    Nothing in the product builds one; an owner keeps it as a member and writes
    `scale`. Message thread only.
*/
class LookAndFeelOverlayButtonDark : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButtonDark();
    ~LookAndFeelOverlayButtonDark() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Bold upright, 14 * scale, as LookAndFeelOverlayButton's; JUCE never calls it. */
    virtual juce::Font getTextButtonFont (juce::TextButton&);
    using juce::LookAndFeel_V4::getTextButtonFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlayButtonDark)
};
