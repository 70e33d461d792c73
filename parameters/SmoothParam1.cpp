/*
 * Moves a value along a cubic whose position runs from 0 to 1. setNewValue fits the cubic, each
 * applySmoothing call evaluates it and advances, and refresh derives the step size from time and
 * rate.
 */
#include "SmoothParam1.h"

#include <cmath>

SmoothParam1::SmoothParam1() noexcept = default;

void SmoothParam1::setSmoothing (double seconds) noexcept
{
    smoothingTime = seconds;
    refresh();
}

void SmoothParam1::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    refresh();
}

void SmoothParam1::refresh() noexcept
{
    // At least one step, so the increment stays finite for a zero time or rate.
    const double steps = std::ceil (smoothingTime * sampleRate);
    // Capped before the cast, which is undefined beyond 32 bits; 0.1 s at 44100 gives 4410 steps.
    rampSteps = steps >= 1.0 ? (steps < 4294967295.0 ? (juce::uint32)steps : 4294967295u) : 1u;
    rampIncrement = 1.0 / (double)rampSteps;
}

void SmoothParam1::setNewValue (double target) noexcept
{
    if (target == targetValue)
        return;

    targetValue = target;

    const double t = rampPosition;
    const double slope =
        isSmoothing ? coefficients[1] + 2.0 * coefficients[2] * t + 3.0 * coefficients[3] * t * t : 0.0;

    isSmoothing = true;
    rampPosition = 0.0;
    stepCounter = 0;

    // From 0 to 1 without slope this gives 3t^2 - 2t^3, so 0.5 halfway.
    coefficients[0] = currentValue;
    coefficients[1] = slope;
    coefficients[2] = -2.0 * slope - 3.0 * currentValue + 3.0 * target;
    coefficients[3] = 2.0 * currentValue + slope - 2.0 * target;
}

void SmoothParam1::applySmoothing() noexcept
{
    if (!isSmoothing)
        return;

    ++stepCounter;

    const double t = rampPosition;
    currentValue = coefficients[0] + t * (coefficients[1] + t * (coefficients[2] + t * coefficients[3]));
    rampPosition += rampIncrement;

    // With 4 steps the calls evaluate at 0, 0.25, 0.5, 0.75 and 1; the fifth ends on the exact
    // target, free of rounding.
    if (stepCounter > rampSteps)
    {
        isSmoothing = false;
        currentValue = targetValue;
    }
}

void SmoothParam1::reset() noexcept
{
    isSmoothing = false;
    coefficients[0] = coefficients[1] = coefficients[2] = coefficients[3] = 0.0;
    rampPosition = 0.0;
    stepCounter = 0;
    currentValue = targetValue;
}
