#pragma once

#include <memory>

/**
    Moves the X keyboard focus as a window manager does, from a connection of
    its own: each request carries a time stamp, and the X server ignores one
    whose time is earlier than the last change of the focus. Also reads the
    server's time and what a window of another client selects, for a test that
    makes such requests race a program's own.

    Display tests only (they link libX11). Message thread only; nothing happens
    without a display (the answers are 0 and false).
*/
class TimedFocus
{
public:
    TimedFocus();
    ~TimedFocus();

    /** The X server's time now (the time of a change made to a window of its own). */
    unsigned long serverTime();

    /** Blocks until the server's time has passed `time` (a millisecond at most). */
    void waitPast (unsigned long time);

    /** Gives the focus to `window` (an X id) stamped with `time`, as a window
        manager activating a window does; returns once the server has handled it. */
    void focus (unsigned long window, unsigned long time);

    /** The window that has the focus now (0 when none or the root). */
    unsigned long focused();

    /** Whether any client selects key presses on `window`. */
    bool keysSelected (unsigned long window);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
