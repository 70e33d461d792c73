// JUCE's X11 declarations: Xlib is reached through the symbols JUCE loads at
// run time, so the plug-in does not link libX11 itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "RealtimeModifiers.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
/** The modifier bit that Alt sets on this display (the one Alt_L is mapped
    to, as JUCE finds it); Mod1 when the mapping does not say. */
unsigned int altMask (::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    unsigned int mask = Mod1Mask;
    const auto altLeft = x->xKeysymToKeycode (display, XK_Alt_L);
    if (auto* mapping = x->xGetModifierMapping (display))
    {
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int key = 0; key < mapping->max_keypermod; ++key)
                if (altLeft != 0 && mapping->modifiermap[modifier * mapping->max_keypermod + key] == altLeft)
                    mask = 1u << modifier;
        x->xFreeModifiermap (mapping);
    }
    return mask;
}
} // namespace

juce::ModifierKeys RealtimeModifiers::now()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return juce::ModifierKeys::currentModifiers;

    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    static unsigned int alt = 0; // the mapping of a display seldom changes; asked once
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (alt == 0)
            alt = altMask (display);
        if (!x->xQueryPointer (display, x->xDefaultRootWindow (display), &root, &child, &rootX, &rootY, &windowX,
                               &windowY, &mask))
            return {};
    }

    int flags = 0;
    flags |= (mask & ShiftMask) != 0 ? juce::ModifierKeys::shiftModifier : 0;
    flags |= (mask & ControlMask) != 0 ? juce::ModifierKeys::ctrlModifier : 0;
    flags |= (mask & alt) != 0 ? juce::ModifierKeys::altModifier : 0;
    flags |= (mask & Button1Mask) != 0 ? juce::ModifierKeys::leftButtonModifier : 0;
    flags |= (mask & Button2Mask) != 0 ? juce::ModifierKeys::middleButtonModifier : 0;
    flags |= (mask & Button3Mask) != 0 ? juce::ModifierKeys::rightButtonModifier : 0;
    return juce::ModifierKeys (flags);
}
#else
juce::ModifierKeys RealtimeModifiers::now()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}
#endif
