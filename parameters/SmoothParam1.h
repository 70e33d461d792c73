#pragma once

#include <juce_core/juce_core.h>

/**
    One ramp smoother: moves its output from where it stands to a new target
    along a cubic that starts with the output's present slope and arrives
    with zero slope, in ceil (smoothingTime * sampleRate) steps.

    A lone entry has no ramp length until setSmoothing, setSampleRate or
    refresh computes it; ParamSmoother1 computes it for its entries. No lock,
    nothing allocates: the owner serialises access, and every step may run
    on the audio thread.
*/
class SmoothParam1
{
public:
    SmoothParam1() noexcept;

    void setSmoothing (double seconds) noexcept;
    void setSampleRate (double rate) noexcept;

    /** Computes the ramp length again. */
    void refresh() noexcept;

    /** Starts a ramp to target; the present target changes nothing. */
    void setNewValue (double target) noexcept;

    /** One step of the running ramp. */
    void applySmoothing() noexcept;

    /** Stops any ramp and jumps to the target. */
    void reset() noexcept;

    double getCurrentValue() const noexcept { return currentValue; }
    double getTargetValue() const noexcept { return targetValue; }
    bool isRunning() const noexcept { return isSmoothing; }
    juce::uint32 getRampSteps() const noexcept { return rampSteps; }

private:
    double smoothingTime = 0.1;
    double sampleRate = 44100.0;
    bool isSmoothing = false;
    juce::uint32 stepCounter = 0;
    juce::uint32 rampSteps = 0;
    double rampPosition = 0.0;
    double rampIncrement = 0.0;
    double coefficients[4]{};
    double currentValue = 0.0;
    double targetValue = 0.0;
};
