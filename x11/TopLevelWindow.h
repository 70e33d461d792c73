#pragma once

// Needs JUCE's X11 declarations: a file that includes this defines
// JUCE_GUI_BASICS_INCLUDE_XHEADERS as 1 before anything includes the module.
#include "JuceX11.h"

#include <functional>

#if JUCE_LINUX || JUCE_BSD
/**
    The top-level window a window lies in: one walk up the window tree serves
    the questions asked of it, which host window holds an editor and whether
    two windows lie in the same top-level window.

    Every window on the way may be another client's (the host's, the window
    manager's frame) and vanish between two requests: call it inside a
    ScopedXErrorTrap. Message thread only.
*/
struct TopLevelWindow
{
    /** The ancestor just below the screen's root (the window itself when it
        lies there): under a reparenting window manager, the frame. */
    ::Window frame = 0;

    /** The first window on the way up, the window itself included, that the
        window manager manages (it carries WM_STATE): an application's
        top-level window; 0 when there is none (no window manager, or a window
        of its own such as a menu). */
    ::Window managed = 0;

    /** The root of the window's screen. */
    ::Window root = 0;

    /** The window the host's keys belong to: the managed one, or without one
        the frame. */
    ::Window host() const { return managed != 0 ? managed : frame; }

    /** Walks up from `window`, at most 64 levels (a tree never nests that
        deep); frame is 0 when the walk fails (a window gone meanwhile).
        `step`, when given, hears every window on the way, from `window` up to
        the frame, before the server is asked about it. */
    static TopLevelWindow of (::Display* display, ::Window window, const std::function<void (::Window)>& step = {});
};
#endif
