#pragma once

// What the code that reaches past JUCE's public interface includes: its X11
// declarations (for the helpers below, a file defines
// JUCE_GUI_BASICS_INCLUDE_XHEADERS as 1 before anything includes the module),
// its private event-loop header, a constant or a rule copied from its sources,
// or a behaviour of its internals relied on (where it asks hitTest, how its
// mouse sources end a drag, the name of its menu windows).
#include <juce_gui_basics/juce_gui_basics.h>

// That code was written against JUCE 7.0.5 and read in its sources. Another
// JUCE may keep compiling it and behave otherwise (a private header changed,
// a constant renumbered, an internal call dropped): read the reach-ins again
// against the new sources before changing this version.
static_assert (JUCE_VERSION == 0x070005,
               "Solvrin's X layer reaches into JUCE 7.0.5's internals (its X11 declarations, a private header, "
               "copied constants and rules, behaviour of its internals): check every file that includes "
               "x11/JuceX11.h against this JUCE's sources, then change the version here and in CMakeLists.txt");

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
