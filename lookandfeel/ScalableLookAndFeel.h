#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The base of every look-and-feel that paints overlays, dialogs, menus and the
    toolbar: LookAndFeel_V4 plus one scale factor.

    Derived look-and-feels multiply each design size by `scale`: font heights,
    radii, line widths and float offsets use the float product unrounded, integer
    sizes truncate it toward zero (22.5 * 1.25 -> 28). They read `scale` afresh
    on every call and cache nothing derived from it.

    Owned by the component, overlay or window that installs it; the owner writes
    `scale` directly (message thread only) and repaints. Only derived classes are
    instantiated. Declared in namespace juce although it is ours, not JUCE's.
*/
class ScalableLookAndFeel : public LookAndFeel_V4
{
public:
    ScalableLookAndFeel()
    {
        scale = 1.0f;
    }

    /** Factor applied to every design size; 1.0 after construction. */
    float scale = 1.0f;

    /** Every pop-up menu window it paints hands the keys back, when it
        closes, to the window that had them when it opened (PopupMenuFocus). */
    void preparePopupMenuWindow (Component& menuWindow) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableLookAndFeel)
};

} // namespace juce
