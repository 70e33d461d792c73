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

    Message thread only.
*/
namespace BD_WindowFocus
{
bool isActive (juce::ComponentPeer* peer);
}
