// JUCE's X11 declarations: Xlib is reached through the library JUCE loads at
// run time, so the plug-in does not link libX11 itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PointerWindowOrder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>

namespace
{
using Predicate = Bool (*) (::Display*, XEvent*, XPointer);
using CheckIfEvent = Bool (*) (::Display*, XEvent*, Predicate, XPointer);

/** Xlib's XCheckIfEvent, which JUCE's table of Xlib's functions lacks, from
    the libX11 JUCE has loaded; null when it is not loaded. Looked up on each
    use: the library could be unloaded and loaded again meanwhile. */
CheckIfEvent checkIfEvent()
{
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    auto function = reinterpret_cast<CheckIfEvent> (dlsym (library, "XCheckIfEvent"));
    dlclose (library); // JUCE's own handle keeps it loaded
    return function;
}

/** The windows of the mouse's events waiting in Xlib's queue. */
struct MouseWindows
{
    ::Window firstWheel = None; // the first turn of the wheel
    ::Window last = None;       // the last event that tells where the mouse is

    ::Window target() const { return firstWheel != None ? firstWheel : last; }
};

/** Notes the windows of the mouse's events it is shown, and takes none off
    the queue. A leave is left out: it tells where the mouse no longer is.
    Called by Xlib with the display locked: no Xlib calls here. */
Bool noteMouseWindow (::Display*, XEvent* event, XPointer arg)
{
    auto& windows = *reinterpret_cast<MouseWindows*> (arg);
    switch (event->type)
    {
    case ButtonPress:
    case ButtonRelease:
        if (event->xbutton.button >= 4 && event->xbutton.button <= 7 && windows.firstWheel == None)
            windows.firstWheel = event->xany.window;
        windows.last = event->xany.window;
        break;
    case EnterNotify:
    case MotionNotify:
        windows.last = event->xany.window;
        break;
    default:
        break;
    }
    return False;
}

/** Whether no desktop component lies in front of `c` in JUCE's order, apart
    from those kept on top of it. */
bool isInFront (juce::Component& c)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* other = desktop.getComponent (i);
        if (other == &c)
            return true;
        if (!other->isAlwaysOnTop() || c.isAlwaysOnTop())
            return false;
    }
    return true;
}

::Display* juceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

void PointerWindowOrder::frontTargetOfWaitingEvents()
{
    auto* display = juceDisplay();
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (display == nullptr || messages == nullptr || !messages->isThisTheMessageThread() ||
        juce::ComponentPeer::getNumPeers() < 2 || juce::Component::getNumCurrentlyModalComponents() > 0)
        return;
    const auto check = checkIfEvent();
    if (check == nullptr)
        return;

    MouseWindows windows;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XEvent unused;
        check (display, &unused, noteMouseWindow, reinterpret_cast<XPointer> (&windows)); // reads what came in
    }
    const auto target = windows.target();
    if (target == None)
        return;

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        if ((::Window) (juce::pointer_sized_uint)peer->getNativeHandle() == target)
        {
            if (!isInFront (peer->getComponent()))
                peer->handleBroughtToFront();
            return;
        }
    }
}

void PointerWindowOrder::beforeHandling (int fd)
{
    auto* display = juceDisplay();
    if (display != nullptr && fd == juce::X11Symbols::getInstance()->xConnectionNumber (display))
        frontTargetOfWaitingEvents();
}
#else
void PointerWindowOrder::frontTargetOfWaitingEvents() {}
void PointerWindowOrder::beforeHandling (int) {}
#endif
