#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** The message loop of a test, run until something has happened. */
namespace MessagePump
{
/** How long a test waits for the result of what it did: on a loaded 2-core
    runner, under the sanitizers too, messages, the virtual display, the
    window manager and a hosted editor lag by seconds. A wait that succeeds
    costs no more than the result takes. */
constexpr int generousMs = 30000;

/** Runs the message loop until `condition` holds or `timeoutMs` has passed;
    returns the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = generousMs)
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

/** Runs the message loop until `condition` holds or a timer of `periodMs`,
    started now, has fired; returns the condition. JUCE's timer thread calls
    timers in the order they fall due, so by then every timer of a shorter
    period already running has fired at least once, however late the loop
    runs: for a check that a component ticking on its own timer does not do
    something. */
inline bool holdsBeforeTimer (const std::function<bool()>& condition, int periodMs)
{
    struct Once : juce::Timer
    {
        void timerCallback() override
        {
            fired = true;
            stopTimer();
        }
        bool fired = false;
    } once;
    once.startTimer (periodMs);
    pumpUntil ([&] { return condition() || once.fired; });
    return condition();
}
} // namespace MessagePump
