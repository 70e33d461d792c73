/*
 * Turns the window into one-pole coefficients and runs the sample path for settings the inline
 * shortcut does not cover.
 */
#include "BD_RMS.h"

#include <cmath>

void BD_RMS::setWindow (float ms) noexcept
{
    windowMs = ms;
    updatePlain();
    if (ms == 0.0f)
    {
        coeffA = 0.0f;
        coeffB = 1.0f;
        return;
    }
    // Needs the sample rate set beforehand: 10 ms at 44100 Hz gives exp(-1/441), about 0.9977.
    coeffA = std::exp (-1.0f / (ms * 0.001f * sampleRate));
    coeffB = 1.0f - coeffA;
}

float BD_RMS::input (float x) const noexcept
{
    if (squareMode)
        return x * x;
    return doAbs ? std::abs (x) : x;
}

float BD_RMS::calcGeneral (float x) noexcept
{
    // Without a window the stored value stays untouched.
    if (windowMs == 0.0f)
        return squareMode ? std::abs (x) : input (x);

    if (numIterations <= 0)
        return getValue();

    value = coeffA * value + coeffB * input (x);
    for (int i = 1; i < numIterations; ++i)
        value = coeffA * value + coeffB * input (getValue());

    return getValue();
}
