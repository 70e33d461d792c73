#pragma once

#include <juce_events/juce_events.h>

/**
    Hands JUCE the X events of the host's own windows that Xlib has already
    read off the display connection (QueuedWindowEvents), every few
    milliseconds while an object of this class exists, as a host's event loop
    that reads its connection would.

    The host's window around a plug-in's editor sits still (the editor is the
    plug-in's own window inside it), so without this the host may not hear
    for a long while that the window manager has framed and placed its
    window, while the editor already takes the user's clicks.

    Message thread only; does nothing without a display.
*/
class HostWindowEvents : private juce::Timer
{
public:
    HostWindowEvents() { startTimer (10); }
    ~HostWindowEvents() override { stopTimer(); }

    /** Handles every X event the server has sent the host so far, and runs
        every message their handling posts. Call it before deleting a
        plug-in's editor: JUCE's embedding of the plug-in's window answers a
        resize of it with a message that points at the embedding itself, and
        such a message run after the editor is gone runs on freed memory. */
    static void settle();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (HostWindowEvents)
};
