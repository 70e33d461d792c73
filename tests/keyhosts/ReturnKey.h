#pragma once

/* What the key hosts share: the plug-in's window inside their container, and
   a key handed back to it as a host that returns the keys it does not use
   sends it, an X key event with the fields it received. C and C++. */

#include <X11/Xlib.h>

/** The window embedded in `container` (the innermost one, the plug-in's own
    window inside the windows that hold it); 0 when there is none. */
static inline Window embeddedWindow (Display* display, Window container)
{
    Window window = container;
    for (int depth = 0; depth < 16; ++depth)
    {
        Window root = 0, parent = 0, *children = 0;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (count == 0)
        {
            if (children != 0)
                XFree (children);
            return window == container ? 0 : window;
        }
        window = children[count - 1];
        XFree (children);
    }
    return 0;
}

/** Sends the key (as received: keycode, state and time) to the window
    embedded in `container`. */
static inline void returnKey (Display* display, Window container, int isPress, unsigned int keycode, unsigned int state,
                              unsigned long time)
{
    Window target = embeddedWindow (display, container);
    if (target == 0)
        return;

    XEvent event;
    XKeyEvent* key = &event.xkey;
    key->type = isPress ? 2 /* KeyPress */ : KeyRelease;
    key->serial = 0;
    key->send_event = True;
    key->display = display;
    key->window = target;
    key->root = DefaultRootWindow (display);
    key->subwindow = None;
    key->time = time;
    key->x = key->y = key->x_root = key->y_root = 1;
    key->state = state;
    key->keycode = keycode;
    key->same_screen = True;
    XSendEvent (display, target, False, isPress ? KeyPressMask : KeyReleaseMask, &event);
    XFlush (display);
}
