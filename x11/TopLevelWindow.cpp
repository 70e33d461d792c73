// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "TopLevelWindow.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** Whether the window manager manages `window` (it carries WM_STATE). */
bool isManaged (::Display* display, ::Window window, Atom wmState)
{
    auto* x = juce::X11Symbols::getInstance();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto status = x->xGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                               &items, &after, &data);
    if (data != nullptr)
        x->xFree (data);
    return status == Success && type != None;
}
} // namespace

TopLevelWindow TopLevelWindow::of (::Display* display, ::Window window, const std::function<void (::Window)>& step)
{
    const auto wmState = juce::X11Symbols::getInstance()->xInternAtom (display, "WM_STATE", True);
    TopLevelWindow found;
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        if (step)
            step (window);
        if (found.managed == 0 && wmState != None && isManaged (display, window, wmState))
            found.managed = window;

        ::Window parent = 0, root = 0;
        if (!queryParent (display, window, parent, root))
            return {};
        if (parent == 0 || parent == root)
        {
            found.frame = window;
            found.root = root;
            return found;
        }
        window = parent;
    }
    return {};
}
#endif
