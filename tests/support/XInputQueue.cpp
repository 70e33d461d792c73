// The X11 declarations of JUCE's window system, before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XInputQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

namespace
{
::Display* display() { return juce::XWindowSystem::getInstance()->getDisplay(); }
} // namespace

int XInputQueue::queued()
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready counts without flushing or reading the socket, so asking leaves the state as
    // it was.
    return juce::X11Symbols::getInstance()->xEventsQueued (display(), QueuedAlready);
}

bool XInputQueue::socketReadable()
{
    // The timeout of 0 makes poll answer at once, and nothing is read.
    pollfd p { juce::X11Symbols::getInstance()->xConnectionNumber (display()), POLLIN, 0 };
    return ::poll (&p, 1, 0) > 0;
}

void XInputQueue::roundTrip()
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // False keeps the queued events; True would discard them before JUCE handles them.
    juce::X11Symbols::getInstance()->xSync (display(), False);
}
