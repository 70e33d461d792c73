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

/** Whether the peer's own window has the keyboard focus (JUCE's answer,
    asked inside a ScopedXErrorTrap); false without a peer. */
bool isFocused (juce::ComponentPeer* peer);

/** Whether the X window `window`, of any client, lies in the same top-level
    window as the peer's own window (the one isActive asks about the focused
    window). False when either window is gone or there is no X display. */
bool sharesTopLevelWindow (juce::ComponentPeer& peer, unsigned long window);

/** Called when `editor` has just lost the keyboard focus: takes it back when
    the focus went to another window inside the editor's own top-level window
    (the host's part of it) while something the user opened in the editor
    waits for the keys, a pop-up menu or a value box open for typing, and the
    mouse is over the editor or over one of its pop-up menus; true when it did.

    A click on the editor gives the editor the focus. The window manager and
    the host answer the same click by focusing the host's window, and on a
    busy machine their answer may come after the editor's: JUCE, which takes a
    plug-in without the focus for an application in the background, would
    then close the menu the click opened, and a value box would lose what is
    being typed. The user meant the editor (the mouse is on it), so the editor
    keeps the focus. Otherwise the keys stay where the host put them: a host
    that keeps the keys in its own window hands the editor those it wants to
    give it through the view, and a click on the editor takes them anyway. A
    click on a control of the host moves the mouse off the editor first, and
    leaves the focus where it went. */
bool reclaimFromHost (juce::Component& editor);
} // namespace BD_WindowFocus
