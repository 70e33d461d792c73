#pragma once

#include "BD_LinearFade.h"

#include <functional>
#include <juce_events/juce_events.h>

/**
    A linear fade that advances itself on a juce::Timer at a fixed tick rate and
    reports every new value and the end of the fade through callbacks.

    Used for visual transitions: start, retarget, stop and the callbacks all run
    on the message thread. Each tick advances by exactly 1000 / tick rate ms,
    whatever time really passed.
*/
class BD_LinearFade_Timer : public BD_LinearFade, public juce::Timer
{
public:
    BD_LinearFade_Timer() = default;
    ~BD_LinearFade_Timer() override;

    void startTimedFade (float from, float to, float windowMs, float waitMs, int hz = 60);
    void retargetTimedFade (float to, float windowMs, float waitMs, int hz = 60);
    void stopTimedFade() { stopTimer(); }

    void timerCallback() override;

    int getTickRateHz() const noexcept { return tickRateHz; }

    /** Called once when a timed fade finishes. */
    std::function<void()> onFadeFinished;
    /** Called with the value after every tick. */
    std::function<void (float)> onFadeValue;

private:
    void startTicking (int hz);

    int tickRateHz = 60;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_LinearFade_Timer)
};
