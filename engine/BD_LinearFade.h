#pragma once

#include <string>

/**
    A linear ramp of one float from a start value to an end value over a window,
    with an optional wait before the ramp begins.

    The caller advances it with update(dt) in its own time unit (ms on the audio
    thread), so it serves the engine's instance cross-fade and the processor's
    bypass and sleep fades. Not shared between threads; never allocates (except
    setName).
*/
class BD_LinearFade
{
public:
    BD_LinearFade() = default;
    virtual ~BD_LinearFade() = default;
    BD_LinearFade (const BD_LinearFade&) = default;
    BD_LinearFade& operator= (const BD_LinearFade&) = default;

    void setDirection (bool fromOne) noexcept;
    void setRange (float newStart, float newEnd) noexcept
    {
        start = newStart;
        end = newEnd;
    }
    void setWindow (float newWindow) noexcept { window = newWindow; }
    void setWaitTime (float wait) noexcept { waitTime = wait > 0.0f ? wait : 0.0f; }
    void configure (float newStart, float newEnd, float newWindow, float wait) noexcept;

    void begin() noexcept;
    void restart() noexcept { begin(); }
    void beginFade (float newStart, float newEnd, float newWindow, float wait) noexcept;
    void retarget (float newEnd, float newWindow, float wait) noexcept;

    /** One time step; returns the value. */
    float update (float dt) noexcept
    {
        if (waiting || ! finished)
            advance (dt);
        return value;
    }

    void finish() noexcept
    {
        value = end;
        finished = true;
    }
    void stop() noexcept { finished = true; }
    void resetTo (float v) noexcept
    {
        value = v;
        finished = true;
    }
    void reverse() noexcept;

    float getValue() const noexcept { return value; }
    void setValue (float v) noexcept { value = v; }
    void setName (const std::string& newName) { name = newName; }
    const std::string& getName() const noexcept { return name; }
    bool isFinished() const noexcept { return finished; }
    bool isWaiting() const noexcept { return waiting; }
    bool isConfigured() const noexcept { return window > 0.0f; }
    float calcDelta (float dt) noexcept;
    bool checkFadeFinished() noexcept;

    float getStart() const noexcept { return start; }
    float getEnd() const noexcept { return end; }
    float getWindow() const noexcept { return window; }
    float getWaitTime() const noexcept { return waitTime; }
    float getElapsedWait() const noexcept { return elapsedWait; }
    float getLastStep() const noexcept { return lastStep; }

protected:
    /** Waiting: counts dt against the wait. Otherwise one ramp step with the end test. */
    void advance (float dt) noexcept;

    bool finished = true;
    bool waiting = false;
    float value = 0.0f;
    float lastStep = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float window = -1.0f;
    float waitTime = 0.0f;
    float elapsedWait = 0.0f;
    std::string name;
};
