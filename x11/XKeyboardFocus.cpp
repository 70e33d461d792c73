// The X11 declarations of JUCE's window system: Xlib is reached through the
// symbols JUCE loads at run time, so the plug-in does not link libX11 itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XKeyboardFocus.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** Whether the X keyboard focus is on `own` or on a window at most
    `levels` - 1 levels inside it. The depth is bounded: a tree never nests
    as deep as the walk may go, and a window that vanishes meanwhile ends the
    walk. */
bool focusWithin (::Window own, int levels)
{
    auto* display = juceDisplay();
    if (display == nullptr || own == 0)
        return false;

    const ScopedXErrorTrap trap (display);
    ::Window focused = None;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);

    // From the focused window up towards the root.
    for (int depth = 0; depth < levels && focused != None && focused != PointerRoot; ++depth)
    {
        if (focused == own)
            return true;
        if (depth + 1 == levels)
            return false;
        ::Window parent = 0, root = 0;
        if (!queryParent (display, focused, parent, root) || parent == root)
            return false;
        focused = parent;
    }
    return false;
}
} // namespace
#endif

bool XKeyboardFocus::isWithin (unsigned long window)
{
#if JUCE_LINUX || JUCE_BSD
    return focusWithin ((::Window) window, 64);
#else
    juce::ignoreUnused (window);
    return false;
#endif
}

bool XKeyboardFocus::isIn (const juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    return focusWithin (windowOf (peer), 64);
#else
    juce::ignoreUnused (peer);
    return false;
#endif
}
