// The X11 declarations of JUCE's window system are needed here: this file asks
// for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "BD_WindowFocus.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"
#include "TopLevelWindow.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** Both walks inside one trap: every window on the way may be another client's. */
bool shareTopLevel (::Display* display, ::Window a, ::Window b)
{
    const ScopedXErrorTrap trap (display);
    const auto frame = TopLevelWindow::of (display, a).frame;
    return frame != 0 && frame == TopLevelWindow::of (display, b).frame;
}
} // namespace
#endif

bool BD_WindowFocus::sharesTopLevelWindow (juce::ComponentPeer& peer, unsigned long window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    return display != nullptr && own != 0 && window != 0 && shareTopLevel (display, own, (::Window) window);
#else
    juce::ignoreUnused (peer, window);
    return false;
#endif
}

bool BD_WindowFocus::isFocused (juce::ComponentPeer* peer)
{
    if (peer == nullptr)
        return false;

#if JUCE_LINUX || JUCE_BSD
    // JUCE's answer walks up from the focused window, which may be another
    // client's and vanish meanwhile.
    if (auto* display = juceDisplay())
    {
        const ScopedXErrorTrap trap (display);
        return peer->isFocused();
    }
#endif
    return peer->isFocused();
}

bool BD_WindowFocus::isActive (juce::ComponentPeer* peer)
{
    if (peer == nullptr)
        return false;
    if (isFocused (peer))
        return true;

#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    if (display == nullptr)
        return false;

    ::Window focused = 0;
    {
        const ScopedXErrorTrap trap (display);
        int revertTo = 0;
        juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    }
    if (focused == None || focused == PointerRoot)
        return false;
    return sharesTopLevelWindow (*peer, focused);
#else
    return false;
#endif
}

bool BD_WindowFocus::reclaimFromHost (juce::Component& editor)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr || isFocused (peer) || ! isActive (peer))
        return false;

    // What waits for the keys is modal: a pop-up menu (a window of its own,
    // which JUCE names "menu") or the editor's value box.
    auto* waiting = juce::Component::getCurrentlyModalComponent();
    if (waiting == nullptr || ! (waiting->getName() == "menu" || editor.isParentOf (waiting)))
        return false;

    const auto mouse = juce::Desktop::getMousePosition();
    auto& desktop = juce::Desktop::getInstance();
    bool overEditor = editor.getScreenBounds().contains (mouse);
    for (int i = 0; i < desktop.getNumComponents() && ! overEditor; ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
            overEditor = c->getScreenBounds().contains (mouse);
    if (! overEditor)
        return false;

    peer->grabFocus();
    return true;
}
