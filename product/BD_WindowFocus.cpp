// The X11 declarations of JUCE's window system are needed here only; this is
// the one file that asks for them, before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "BD_WindowFocus.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** Lets X errors pass while it lives: the windows asked about belong to
    other clients (the host, the window manager) and may vanish between the
    question and the answer. Xlib's handler is one per process, and in a
    host it may be one that ends the process on an error. Construct it with
    the display locked. */
class ScopedXErrorTrap
{
public:
    explicit ScopedXErrorTrap (::Display* d)
        : display (d), previous (juce::X11Symbols::getInstance()->xSetErrorHandler (&ignore))
    {
    }

    ~ScopedXErrorTrap()
    {
        auto* x = juce::X11Symbols::getInstance();
        x->xSync (display, False); // any error of the questions arrives under this handler
        x->xSetErrorHandler (previous);
    }

private:
    static int ignore (::Display*, XErrorEvent*) { return 0; }

    ::Display* display;
    XErrorHandler previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedXErrorTrap)
};

/** The ancestor of `window` just below the root: the frame of its top-level
    window under a reparenting window manager; 0 when it cannot be found. */
::Window topLevelOf (::Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    // The depth is bounded: a tree never nests this deep, and a window that
    // vanishes meanwhile ends the walk.
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            x->xFree (children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
    }
    return 0;
}
} // namespace
#endif

bool BD_WindowFocus::isActive (juce::ComponentPeer* peer)
{
    if (peer == nullptr)
        return false;
    if (peer->isFocused())
        return true;

#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (display == nullptr || window == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const ScopedXErrorTrap trap (display);
    ::Window focused = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    if (focused == None || focused == PointerRoot)
        return false;
    const auto frame = topLevelOf (display, window);
    return frame != 0 && frame == topLevelOf (display, focused);
#else
    return false;
#endif
}

bool BD_WindowFocus::reclaimFromHost (juce::Component& editor)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr || peer->isFocused() || ! isActive (peer))
        return false;

    // Pop-up menus are windows of their own; JUCE names them "menu".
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
