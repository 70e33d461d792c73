#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Whether a component's window is the one the user is working in.

    A plug-in editor sits in a child window of the host's window: clicking the
    host's title bar, or a control the host draws around the editor, gives the
    keyboard focus to the host's window while the user still looks at the same
    window. So a peer counts as active when it has the focus itself or, on X11,
    when the focused window lies in the same top-level window (the window
    manager's frame) as the peer. Another top-level window with the focus, or
    none, makes it inactive.

    The windows asked about belong to other clients (the host, the window
    manager), which may destroy them between two requests; those requests are
    made inside a ScopedXErrorTrap, so a vanished window only makes the answer
    false and never reaches the process's X error handler.

    Message thread only.
*/
namespace BD_WindowFocus
{
bool isActive (juce::ComponentPeer* peer);

/** Whether the X window `window`, of any client, lies in the same top-level
    window as the peer's own window (the one isActive asks about the focused
    window). False when either window is gone or there is no X display. */
bool sharesTopLevelWindow (juce::ComponentPeer& peer, unsigned long window);
} // namespace BD_WindowFocus
