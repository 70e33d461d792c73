/*
 * Sets and reads the X input focus over one connection, opened by the constructor and shared by
 * the methods. A property change on the unmapped clock window brings back a notice carrying the
 * server's time, which a caller can use to stamp a focus request. Without a display the methods
 * return early.
 */
#include "support/TimedFocus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

struct TimedFocus::Connection
{
    Display* display = XOpenDisplay (nullptr);
    Window clock = 0; // a window of its own, never mapped: its property changes tell the time
    Atom tick = 0;

    Connection()
    {
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        clock = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent,
                               CWEventMask, &attributes);
        tick = XInternAtom (display, "SOLVRIN_TEST_CLOCK", False);
        XSync (display, False);
    }

    ~Connection()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, clock);
        XCloseDisplay (display);
    }
};

TimedFocus::TimedFocus() : connection (std::make_unique<Connection>()) {}

TimedFocus::~TimedFocus() = default;

unsigned long TimedFocus::serverTime()
{
    auto* c = connection.get();
    if (c->display == nullptr)
        return 0;
    const unsigned char none = 0;
    // Writing zero elements still counts as a change, so a PropertyNotify comes each time though
    // the property stays empty.
    XChangeProperty (c->display, c->clock, c->tick, XA_INTEGER, 8, PropModeReplace, &none, 0);
    XEvent event;
    // The change's notice is the only event this connection selects on its window.
    XWindowEvent (c->display, c->clock, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void TimedFocus::waitPast (unsigned long time)
{
    if (connection->display == nullptr)
        return;
    // Each turn is a round trip to the server: for a `time` of 500, stamps of 500, 500 and 501
    // take three turns.
    while (serverTime() <= time)
    {
    }
}

void TimedFocus::focus (unsigned long window, unsigned long time)
{
    if (connection->display == nullptr)
        return;
    XSetInputFocus (connection->display, (Window)window, RevertToParent, (Time)time);
    // Xlib only buffers the request; the sync returns once the server has taken or ignored it.
    XSync (connection->display, False);
}

unsigned long TimedFocus::focused()
{
    if (connection->display == nullptr)
        return 0;
    Window window = 0;
    int revertTo = 0;
    XGetInputFocus (connection->display, &window, &revertTo);
    // None is 0 already; PointerRoot is 1 and would otherwise pass for a window id.
    return window == PointerRoot || window == DefaultRootWindow (connection->display) ? 0 : (unsigned long)window;
}

bool TimedFocus::keysSelected (unsigned long window)
{
    if (connection->display == nullptr)
        return false;
    XWindowAttributes attributes{};
    // all_event_masks joins the selections of all clients; your_event_mask would hold only this
    // connection's.
    return XGetWindowAttributes (connection->display, (Window)window, &attributes) != 0 &&
           (attributes.all_event_masks & KeyPressMask) != 0;
}
