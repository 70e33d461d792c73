#pragma once

#include "LookAndFeelOverlay.h"

/** The overlay look-and-feel whose tick box is a small rounded overlay button
    face carrying the icon font's check mark (U+F00C at 13 * scale, with a faint
    copy one pixel right and down), beside LookAndFeelOverlay's toggle label.

    Its colours differ from LookAndFeelOverlay's in 22 entries, the same that
    LfTextEditor changes. Owned by the framework's settings overlay, which this
    product never opens; the owner writes `scale`. Message thread only.
*/
class LookAndFeelOverlayCheckbox : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlayCheckbox();
    ~LookAndFeelOverlayCheckbox() override;

    /** The face at (x, y + 3, w, h) in the component's enabled state, and when
        ticked the check mark centred one pixel right of and two above the
        face's centre; the mark keeps full strength in every state. */
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;


private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlayCheckbox)
};
