#pragma once

#include <xcb/xcb.h>

/**
    The libxcb functions of the module's own X connection (GrabThread), from
    libxcb.so.1, opened once for the module (Xlib itself is built on it, so
    the library is there wherever Xlib is). Only Debian's header is used at
    build time: the module links no X library. Without the library, or with
    a function missing, `connect` is null.

    Errors of requests made through libxcb come back on the connection that
    made them, as events, never through Xlib's error handler, which is the
    process's. Any thread.
*/
struct XcbCalls
{
    decltype (&::xcb_connect) connect = nullptr;
    decltype (&::xcb_disconnect) disconnect = nullptr;
    decltype (&::xcb_connection_has_error) hasError = nullptr;
    decltype (&::xcb_get_file_descriptor) fileDescriptor = nullptr;
    decltype (&::xcb_flush) flush = nullptr;
    decltype (&::xcb_poll_for_event) pollForEvent = nullptr;
    decltype (&::xcb_grab_key) grabKey = nullptr;
    decltype (&::xcb_ungrab_key) ungrabKey = nullptr;
    decltype (&::xcb_allow_events) allowEvents = nullptr;
    decltype (&::xcb_send_event) sendEvent = nullptr;
    decltype (&::xcb_get_input_focus) getInputFocus = nullptr;
    decltype (&::xcb_get_input_focus_reply) getInputFocusReply = nullptr;

    static const XcbCalls& get();
};
