/*
 * Moves one value along a straight line: begin, beginFade and retarget arm the state, advance uses
 * up the wait or takes a step, and checkFadeFinished ends the ramp.
 */
#include "BD_LinearFade.h"

void BD_LinearFade::setDirection (bool fromOne) noexcept
{
    start = fromOne ? 1.0f : 0.0f;
    end = fromOne ? 0.0f : 1.0f;
}

void BD_LinearFade::configure (float newStart, float newEnd, float newWindow, float wait) noexcept
{
    start = newStart;
    end = newEnd;
    window = newWindow;
    waitTime = wait > 0.0f ? wait : 0.0f;
}

void BD_LinearFade::begin() noexcept
{
    value = start;
    finished = false;
    elapsedWait = 0.0f;
    waiting = waitTime > 0.0f;
}

void BD_LinearFade::beginFade (float newStart, float newEnd, float newWindow, float wait) noexcept
{
    window = newWindow;
    start = newStart;
    end = newEnd;
    waiting = wait > 0.0f;
    waitTime = waiting ? wait : 0.0f;
    finished = false;
    elapsedWait = 0.0f;
    value = newStart;
}

void BD_LinearFade::retarget (float newEnd, float newWindow, float wait) noexcept
{
    // Starts from the value reached so far, so a new goal in mid-ramp causes no jump.
    start = value;
    end = newEnd;
    window = newWindow;
    waitTime = wait;
    elapsedWait = 0.0f;
    waiting = wait > 0.0f;
    finished = (value == newEnd);
}

void BD_LinearFade::advance (float dt) noexcept
{
    if (waiting)
    {
        elapsedWait += dt;
        if (elapsedWait >= waitTime)
        {
            waiting = false;
            elapsedWait = waitTime;
        }
        // Time beyond the wait is dropped: with a wait of 10 and dt 4, the third call ends the
        // wait and the fourth takes the first step.
        return;
    }

    // The slope uses the whole range, so it stays constant: 0 to 1 over a window of 10 with dt 0.5
    // gives 0.05.
    const float step = dt * (end - start) / window;
    lastStep = step;
    value += step;
    checkFadeFinished();
}

bool BD_LinearFade::checkFadeFinished() noexcept
{
    if (end == start)
    {
        finished = true;
    }
    else if ((end > start && value >= end) || (end < start && value <= end))
    {
        // Steps can overshoot, so the value is set to the end exactly.
        value = end;
        finished = true;
    }
    else
    {
        finished = false;
    }
    return finished;
}

// Works out the step without moving the value, but overwrites lastStep.
float BD_LinearFade::calcDelta (float dt) noexcept
{
    lastStep = dt * (end - start) / window;
    return lastStep;
}

void BD_LinearFade::reverse() noexcept
{
    if (finished && value == end)
        return;

    if (value == end)
        end = start;
    start = value;
    finished = false;
    waiting = false;
}
