// The X11 declarations of JUCE's window system: Xlib is reached through the
// symbols JUCE loads at run time, so the plug-in does not link libX11 itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XKeyboardFocus.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The window that holds the X keyboard focus: None, PointerRoot or a
    window. Call inside a ScopedXErrorTrap. */
::Window focusedWindow (::Display* display)
{
    ::Window focused = None;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    return focused;
}
} // namespace
#endif

bool XKeyboardFocus::isOn (const juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0)
        return false;

    const ScopedXErrorTrap trap (display);
    return focusedWindow (display) == own;
#else
    juce::ignoreUnused (peer);
    return false;
#endif
}

bool XKeyboardFocus::isIn (const juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0)
        return false;

    const ScopedXErrorTrap trap (display);
    auto focused = focusedWindow (display);

    // From the focused window up towards the root. The depth is bounded: a
    // tree never nests this deep, and a window that vanishes meanwhile ends
    // the walk.
    for (int depth = 0; depth < 64 && focused != None && focused != PointerRoot; ++depth)
    {
        if (focused == own)
            return true;
        ::Window parent = 0, root = 0;
        if (!queryParent (display, focused, parent, root) || parent == root)
            return false;
        focused = parent;
    }
    return false;
#else
    juce::ignoreUnused (peer);
    return false;
#endif
}
