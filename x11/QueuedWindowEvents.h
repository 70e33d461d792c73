#pragma once

/**
    Hands JUCE the X events that wait in Xlib's queue of its display
    connection.

    JUCE reads its X connection when the connection's socket becomes
    readable: the host polls the socket for a plug-in and calls JUCE back.
    But every Xlib call that waits for a reply (where the pointer is, which
    window has the focus, a window's attributes) reads the events that arrived
    meanwhile off the socket into Xlib's queue. Nothing is left to read, so
    nobody calls JUCE, and a click or a key waits there until the next event
    happens to arrive. The editor's tick calls dispatch() so that nothing
    waits longer than a tick.

    Message thread only (JUCE's handlers run here, as the host's poll would
    run them). Cheap when nothing waits: one look at the queue's length under
    the display lock.
*/
namespace QueuedWindowEvents
{
/** Runs JUCE's handler of its X connection when events wait in Xlib's
    queue; does nothing without a display. */
void dispatch();
} // namespace QueuedWindowEvents
