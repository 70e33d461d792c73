#pragma once

// What the X layer's code that reaches past JUCE's public interface includes:
// its X11 declarations (for the helpers below, a file defines
// JUCE_GUI_BASICS_INCLUDE_XHEADERS as 1 before anything includes the module),
// and with them the pin on the JUCE that code was written against
// (JuceInternals.h), which every reach into JUCE's internals includes.
#include <juce_gui_basics/juce_gui_basics.h>

#include "JuceInternals.h"

#if (JUCE_LINUX || JUCE_BSD) && JUCE_GUI_BASICS_INCLUDE_XHEADERS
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
