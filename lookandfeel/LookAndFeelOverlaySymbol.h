#pragma once

#include "LookAndFeelOverlay.h"

/** The overlay look-and-feel for buttons that show an icon instead of words.

    The icon is the button's own text: one character at a code point of the
    icon font (FontAwesomeIcons), for example U+F00D, a cross. Text buttons get
    the glyph at 14 * scale over the usual overlay face and with the usual white
    copy; toggle buttons get only the glyph, at 10 * scale for the arrows and the
    up caret and 11 * scale otherwise, with no tick box, face or copy. Everything
    else, colours included, is LookAndFeelOverlay's.

    Owned by the info banner (its close button) and by every overlay; the owner
    writes `scale`. Message thread only.
*/
class LookAndFeelOverlaySymbol : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlaySymbol() = default;
    ~LookAndFeelOverlaySymbol() override = default;

    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlaySymbol)
};
