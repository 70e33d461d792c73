// JUCE's X11 declarations: Xlib is reached through the symbols JUCE loads at
// run time, so the plug-in does not link libX11 itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "RealtimeModifiers.h"
#include "JuceX11.h"

#if JUCE_LINUX || JUCE_BSD
juce::ModifierKeys RealtimeModifiers::now()
{
    // The stored button flags may lag behind the server, so they are dropped at once and the keys
    // alone are carried on to both returns that follow the query.
    const auto keys = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    auto* display = juceDisplay();
    if (display == nullptr)
        return juce::ModifierKeys::currentModifiers;

    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // The query returns False when the pointer is on another screen than this root; the result
        // then has no buttons.
        if (!x->xQueryPointer (display, x->xDefaultRootWindow (display), &root, &child, &rootX, &rootY, &windowX,
                               &windowY, &mask))
            return keys;
    }

    // X counts the middle button as 2 and the right one as 3: a mask with Button1Mask and
    // Button3Mask set gives left plus right. Shift and Control bits in the mask are ignored.
    int buttons = 0;
    buttons |= (mask & Button1Mask) != 0 ? juce::ModifierKeys::leftButtonModifier : 0;
    buttons |= (mask & Button2Mask) != 0 ? juce::ModifierKeys::middleButtonModifier : 0;
    buttons |= (mask & Button3Mask) != 0 ? juce::ModifierKeys::rightButtonModifier : 0;
    return keys.withFlags (buttons);
}
#else
juce::ModifierKeys RealtimeModifiers::now()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}
#endif
