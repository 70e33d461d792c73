#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** The message loop of a test, run until something has happened. */
namespace MessagePump
{
/** Runs the message loop until `condition` holds or `timeoutMs` has passed;
    returns the condition. The default is generous: on a loaded 2-core runner,
    under the sanitizers too, messages and windows lag by seconds. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace MessagePump
