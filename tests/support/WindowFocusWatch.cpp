#include "support/WindowFocusWatch.h"

#include <X11/Xlib.h>

struct WindowFocusWatch::Connection
{
    Display* display = XOpenDisplay (nullptr);
    Window window = 0;

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

WindowFocusWatch::WindowFocusWatch (unsigned long window) : connection (std::make_unique<Connection>())
{
    if (connection->display == nullptr || window == 0)
        return;
    connection->window = (Window)window;
    XSelectInput (connection->display, connection->window, FocusChangeMask);
    XSync (connection->display, False);
}

WindowFocusWatch::~WindowFocusWatch() = default;

bool WindowFocusWatch::cameIn()
{
    auto* display = connection->display;
    while (!seen && display != nullptr && XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        // The focus set on the window (or a window in it), not the pointer's
        // focus: with the focus on a window around it, moving the pointer in
        // brings a FocusIn of its own before any click has been handled; nor
        // a keyboard grab beginning or ending.
        const auto& focus = event.xfocus;
        seen = event.type == FocusIn && focus.window == connection->window && focus.detail < NotifyPointer
               && (focus.mode == NotifyNormal || focus.mode == NotifyWhileGrabbed);
    }
    return seen;
}
