#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

/** A property of `window` that names a window; None when it has none or the
    window is gone. */
inline ::Window xWindowProperty (Display* display, ::Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window value = None;
    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1, False, XA_WINDOW, &type,
                            &format, &count, &after, &data)
            == Success
        && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
        value = *reinterpret_cast<::Window*> (data);
    if (data != nullptr)
        XFree (data);
    return value;
}

/** Whether a window manager runs on the display: one that has ended may
    leave the root's note behind, but not its own window's. */
inline bool xHasWindowManager (Display* display)
{
    const auto check = xWindowProperty (display, DefaultRootWindow (display), "_NET_SUPPORTING_WM_CHECK");
    return check != None && xWindowProperty (display, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

/**
    A question the window manager answers once it has handled everything sent
    to it before: a _NET_REQUEST_FRAME_EXTENTS of a fresh window, which it
    answers by setting _NET_FRAME_EXTENTS, handling its requests in order. The
    window is never mapped, so it is never managed, and goes with the probe.
    The caller reads its connection's events and hands each to isAnswer.
*/
struct WindowManagerProbe
{
    explicit WindowManagerProbe (Display* d)
        : display (d),
          window (XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0)),
          extents (XInternAtom (d, "_NET_FRAME_EXTENTS", False))
    {
        XSelectInput (display, window, PropertyChangeMask);
        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                    &request);
        XFlush (display);
    }

    ~WindowManagerProbe()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    bool isAnswer (const XEvent& event) const
    {
        return event.type == PropertyNotify && event.xproperty.window == window && event.xproperty.atom == extents;
    }

    WindowManagerProbe (const WindowManagerProbe&) = delete;
    WindowManagerProbe& operator= (const WindowManagerProbe&) = delete;

    Display* const display;
    const ::Window window;
    const Atom extents;
};
