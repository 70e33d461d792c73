#pragma once

/**
    How the input of JUCE's own X connection stands, for tests that get events
    stuck where JUCE's message loop does not look: how many events Xlib holds
    in its queue, whether the connection's socket has more to read, and a round
    trip that reads whatever the server sent so far into Xlib's queue without
    handing it to JUCE.

    Its own file because the X headers' macros (None, Bool, ...) clash with
    GoogleTest's. Message thread only; needs JUCE's window system (a display).
*/
namespace XInputQueue
{
int queued();
bool socketReadable();
void roundTrip();
} // namespace XInputQueue
