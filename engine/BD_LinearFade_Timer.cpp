/*
 * Drives the base ramp from a timer: the start and retarget methods set it up and start the ticks,
 * and timerCallback advances it, reports the value and stops the timer at the end.
 */
#include "BD_LinearFade_Timer.h"

BD_LinearFade_Timer::~BD_LinearFade_Timer()
{
    stopTimer();
}

void BD_LinearFade_Timer::startTicking (int hz)
{
    if (! isTimerRunning())
        startTimerHz (hz);
}

void BD_LinearFade_Timer::startTimedFade (float from, float to, float windowMs, float waitMs, int hz)
{
    window = windowMs;
    tickRateHz = hz;
    start = from;
    end = to;
    waitTime = waitMs > 0.0f ? waitMs : 0.0f;

    // With nothing to ramp, neither callback runs.
    if (from == to)
    {
        value = to;
        finished = true;
        stopTimer();
        return;
    }

    finished = false;
    elapsedWait = 0.0f;
    value = from;
    waiting = waitTime > 0.0f;
    startTicking (hz);
}

void BD_LinearFade_Timer::retargetTimedFade (float to, float windowMs, float waitMs, int hz)
{
    tickRateHz = hz;
    elapsedWait = 0.0f;
    waiting = waitMs > 0.0f;
    start = value;
    end = to;
    window = windowMs;
    waitTime = waitMs;

    if (value == to)
    {
        finished = true;
        stopTimer();
        return;
    }

    finished = false;
    startTicking (hz);
}

void BD_LinearFade_Timer::timerCallback()
{
    if (finished)
    {
        stopTimer();
        return;
    }

    // At 50 Hz a tick counts as 20 ms, so 0 to 1 over 200 ms moves 0.1 per tick.
    advance (1000.0f / (float) tickRateHz);

    if (onFadeValue)
        onFadeValue (value);

    if (finished)
    {
        // Stopped before the callback, so that onFadeFinished can start a new fade whose timer
        // keeps running.
        stopTimer();
        if (onFadeFinished)
            onFadeFinished();
    }
}
