#pragma once

#include <juce_events/juce_events.h>

/**
    Hands JUCE the X events of the host's own windows that Xlib has already
    read off the display connection.

    JUCE reads its connection when the connection's socket becomes readable.
    But every Xlib call that waits for a reply (a window's attributes, the
    focus, the pointer) reads the events that arrived meanwhile into Xlib's
    queue, and there they wait until the socket happens to become readable
    again. The host's window around a plug-in's editor sits still (the
    editor is the plug-in's own window inside it), so the host may not hear
    for a long while that the window manager has framed and placed its
    window, while the editor already takes the user's clicks, and a first
    click then misses its control. While an object of this class exists, a
    timer hands JUCE the queued events every few milliseconds, as a host's
    event loop that reads its connection would.

    Message thread only; does nothing without a display.
*/
class HostWindowEvents : private juce::Timer
{
public:
    HostWindowEvents() { startTimer (10); }
    ~HostWindowEvents() override { stopTimer(); }

    /** Hands JUCE the events waiting in Xlib's queue, if any. */
    static void dispatchQueued();

private:
    void timerCallback() override { dispatchQueued(); }

    JUCE_DECLARE_NON_COPYABLE (HostWindowEvents)
};
