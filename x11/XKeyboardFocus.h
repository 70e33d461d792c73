#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Whether the X server gives the keyboard to a window of the module, asked
    of the server itself rather than read from JUCE's note of it.

    JUCE notes that its window has the keys when it handles the window's
    FocusIn event, and only if the window still holds the focus at that
    moment (its own question of the server). A focus that leaves the window
    for an instant while JUCE handles the event, as a window manager may
    make it do while it maps a new window on a busy machine, leaves JUCE's
    note behind the server's: the window holds the keys and JUCE believes it
    has taken them, or that they are elsewhere, and no later event mends it.
    Whoever must know asks here.

    Message thread only. The focused window may be another client's, which
    may vanish while it is asked about: the questions are made inside a
    ScopedXErrorTrap. One round trip when the focus is on the peer's own
    window or on none, one more per level of windows above the focused one
    otherwise.
*/
namespace XKeyboardFocus
{
/** Whether the X keyboard focus is on the peer's window or a window inside
    it; false without an X display. */
bool isIn (const juce::ComponentPeer& peer);

/** Whether the X keyboard focus is on `window` (an X id, any client's) or a
    window inside it; false without an X display. */
bool isWithin (unsigned long window);
} // namespace XKeyboardFocus
