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
        seen = event.type == FocusIn && event.xfocus.window == connection->window;
    }
    return seen;
}
