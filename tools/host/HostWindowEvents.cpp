// The X11 declarations of JUCE's window system, for the round trip of settle().
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostWindowEvents.h"

#include "JuceX11.h"
#include "QueuedWindowEvents.h"

#include <memory>

void HostWindowEvents::timerCallback()
{
    QueuedWindowEvents::dispatch();
}

void HostWindowEvents::settle()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    if (display == nullptr)
        return;

    // A few rounds at most: each takes in what the server has sent so far and
    // lets the messages its handling posts run; a round that finds nothing
    // new ends it.
    for (int round = 0; round < 8; ++round)
    {
        int arrived = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync (display, False);
            arrived = juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
        }
        QueuedWindowEvents::dispatch();

        // Messages run in the order they were posted: once this one has run,
        // so has every message posted before it.
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        while (!*reached)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        if (arrived == 0)
            return;
    }
#endif
}
