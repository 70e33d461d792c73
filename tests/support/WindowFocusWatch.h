#pragma once

#include <memory>

/**
    Watches one X window gain the keyboard focus, from a connection of its own
    (as another program would): JUCE takes the focus for a window of every
    click on it, so the window of a hosted editor hearing the focus come in
    tells that the editor has handled a click.

    Display tests only (they link libX11). Message thread only.
*/
class WindowFocusWatch
{
public:
    /** Starts watching `window` (an X id); nothing is seen without a display. */
    explicit WindowFocusWatch (unsigned long window);
    ~WindowFocusWatch();

    /** Whether the focus has been set on the window since the watch began
        (not merely the pointer moved into it while a window around it had
        the focus). */
    bool cameIn();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    bool seen = false;
};
