#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The keys go back to where they were when a pop-up menu closes.

    A pop-up menu is a window of its own on the X server, outside every window
    of the host: JUCE gives it the X keyboard focus when it is clicked, or when
    the window it was opened from gets the focus while the menu is up. When
    that window is unmapped, the X server hands the focus to the screen's root,
    and the window manager then gives it to a window of its choosing (a host's
    main window, say), not to the editor that opened the menu.

    watch() follows a menu window from its creation: when it is hidden or
    destroyed while it holds the X keyboard focus, the focus goes to the window
    that held it when the menu was made, before the menu's window goes from the
    screen, so the X server never hands it on. The look-and-feels that paint
    our menus call it for every menu window they prepare.

    Message thread only. The windows are remembered by their X ids: one that
    is gone when the menu closes is left alone (the request fails inside a
    trap).
*/
namespace PopupMenuFocus
{
/** Follows `menuWindow` until it is destroyed (see above); nothing happens
    without an X display. */
void watch (juce::Component& menuWindow);
} // namespace PopupMenuFocus
