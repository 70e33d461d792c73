// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedWindowEvents.h"
#include "JuceX11.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

void QueuedWindowEvents::dispatch()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    int queued = 0, connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x->xEventsQueued (display, QueuedAlready);
        connection = x->xConnectionNumber (display);
    }

    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
#endif
}
