#pragma once

// Needs JUCE's X11 declarations: a file that includes this defines
// JUCE_GUI_BASICS_INCLUDE_XHEADERS as 1 before anything includes the module.
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
/** The X display of JUCE's window system, or null while there is none (no
    window of the module has been made yet): asking never opens one. */
inline ::Display* juceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

/** The X window of a peer of the module. */
inline ::Window windowOf (const juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}

/** Asks the X server for the parent of `window` (0 for a root) and the root
    of its screen; false when it cannot say (the window is gone). Inside a
    ScopedXErrorTrap when the window may be another client's. */
inline bool queryParent (::Display* display, ::Window window, ::Window& parent, ::Window& root)
{
    auto* x = juce::X11Symbols::getInstance();
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        x->xFree (children);
    return true;
}
#endif
