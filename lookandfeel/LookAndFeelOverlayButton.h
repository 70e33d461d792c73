#pragma once

#include "ScalableLookAndFeel.h"

/** Plain bold text on the light overlay panels: text buttons, toggle buttons and
    labels without any background, tick box or outline. Every caption has an
    opaque white copy one pixel lower, drawn first.

    Owned by every overlay beside its LookAndFeelOverlay; the settings overlay
    attaches it to its setting labels and navigation toggles. The overlay writes
    `scale` whenever its own scale is set. Font heights follow `scale`; the
    one-pixel offsets and insets do not. Message thread only; painting allocates
    only JUCE's fonts and glyph arrangements.
*/
class LookAndFeelOverlayButton : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButton();
    ~LookAndFeelOverlayButton() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Bold upright, 14 * scale; the button is not consulted. JUCE never calls
        this one (its own takes a height too, and is left as it is). */
    virtual juce::Font getTextButtonFont (juce::TextButton&);
    using juce::LookAndFeel_V4::getTextButtonFont;

    //==============================================================================
    /** Draws a label's text in `font` and `colour` inside (left border, top border,
        width, height), one line, never squeezed, over an opaque white copy one
        pixel lower, after filling the label's background. A label being edited
        gets the background only. Shared with LookAndFeelBigLabel. */
    static void drawLabelWithWhiteCopy (juce::Graphics&, juce::Label&, const juce::Font& font, juce::Colour colour);

    /** The (colour id, ARGB) pairs the constructor applies, in order. */
    static const juce::uint32 standardColours[98][2];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlayButton)
};
