#pragma once

/**
    Puts the window the mouse is in at the front of JUCE's order of the
    module's windows before JUCE handles the mouse's events.

    JUCE finds the component under the mouse by its screen position: it asks
    the module's windows, front first in its own order, whether one of them
    covers that point. For every editor that a host embeds in a window of its
    own, JUCE keeps one screen position of the host's window for all of them
    (XWindowSystem's parentScreenPosition, set by whichever embedded window the
    mouse last entered, released a button in or moved): to JUCE all the
    editors of the module lie where one of them lies, the one in front hides
    the others, and the mouse in one editor reaches the control at the same
    place in the editor that was clicked last. JUCE brings a window to the
    front only when a press arrives in it; a press JUCE learns of while
    handling a move, and every turn of the wheel, go to the editor in front.

    The X server sends the mouse's events to the window the mouse is really in.
    So before JUCE handles the events that wait for it, the window they are for
    is brought to the front of JUCE's order, as a press would bring it:
    ComponentPeer::handleBroughtToFront, JUCE's own bookkeeping, with no
    request to the window manager. When the events waiting at once are for
    several windows (the mouse crossed from one editor into another, or the
    window manager's grab of a click ended late), the window of the first turn
    of the wheel goes in front, else the window of the last event: presses
    bring their own window to the front, and the last window is where the mouse
    is now. Not while a modal component shows: JUCE then brings that one to the
    front as well and asks the window manager to activate it, which a move of
    the mouse must not do.

    Message thread only; nothing happens without an X display or with fewer
    than two windows.
*/
namespace PointerWindowOrder
{
/** Reads what has come in on JUCE's X connection into Xlib's queue (without
    waiting) and brings the window of the mouse's events there to the front.
    For whoever hands JUCE its X events next. */
void frontTargetOfWaitingEvents();

/** frontTargetOfWaitingEvents() when `fd` is JUCE's X connection, for a host's
    run loop that found `fd` readable; nothing for any other file descriptor,
    whose handler would leave the events read here waiting in Xlib's queue. */
void beforeHandling (int fd);
} // namespace PointerWindowOrder
