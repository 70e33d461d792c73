#pragma once

#include "support/MessagePump.h"

/**
    Waits for the window manager of the test display to catch up, from a
    second X client of the test's own (XTestClient). Its own file because the
    X headers' macros clash with GoogleTest's. Linked into every display test
    binary (solvrin_use_display). Message thread only; the message loop runs
    meanwhile.
*/
namespace WindowManagerSync
{
/** Waits until the window manager has handled everything sent to it before
    this call: the windows shown, moved or closed, the focus asked for, and
    the clicks it answers by focusing a window. True at once when no window
    manager runs; false after `timeoutMs`. */
bool caughtUp (int timeoutMs = MessagePump::generousMs);
} // namespace WindowManagerSync
