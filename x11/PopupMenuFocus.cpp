// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PopupMenuFocus.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The window with the X keyboard focus (None or PointerRoot when no window has it). */
::Window focusedWindow (::Display* display)
{
    ::Window focused = None;
    int revertTo = 0;
    const ScopedXErrorTrap trap (display);
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    return focused;
}

/** Lives as long as the menu window it watches; it deletes itself when the
    window is destroyed. */
class Watcher final : private juce::ComponentListener
{
public:
    Watcher (juce::Component& menu, ::Window before) : menuWindow (menu), focusBefore (before)
    {
        menuWindow.addComponentListener (this);
    }

private:
    // Both come before the window leaves the screen: JUCE tells the listeners
    // that a component was hidden before it unmaps its window, and that it is
    // being deleted before it takes it from the desktop.
    void componentVisibilityChanged (juce::Component& c) override
    {
        if (!c.isVisible())
            handBack();
    }

    void componentBeingDeleted (juce::Component& c) override
    {
        handBack();
        c.removeComponentListener (this);
        delete this;
    }

    void handBack()
    {
        auto* display = juceDisplay();
        auto* peer = menuWindow.getPeer();
        if (display == nullptr || peer == nullptr || &peer->getComponent() != &menuWindow)
            return; // not a window of its own: the focus never left its parent's
        const auto own = windowOf (*peer);
        if (focusBefore == None || focusBefore == PointerRoot || focusBefore == own || focusedWindow (display) != own)
            return;

        const ScopedXErrorTrap trap (display);
        juce::X11Symbols::getInstance()->xSetInputFocus (display, focusBefore, RevertToParent, CurrentTime);
    }

    juce::Component& menuWindow;
    const ::Window focusBefore;

    JUCE_DECLARE_NON_COPYABLE (Watcher)
};
} // namespace
#endif

void PopupMenuFocus::watch (juce::Component& menuWindow)
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = juceDisplay())
        new Watcher (menuWindow, focusedWindow (display)); // deletes itself with the window
#else
    juce::ignoreUnused (menuWindow);
#endif
}
