/*
 * Hands each call to an array of smoothers, one per parameter index. Calls that take an index
 * check it, and the others loop over the entries.
 */
#include "ParamSmoother1.h"

// A negative count is clamped to 0 for both the allocation and the loops, so the object is then
// empty: writes are ignored and reads give 0.
ParamSmoother1::ParamSmoother1 (int countToUse, double seconds)
    : smoothers (new SmoothParam1[(size_t)juce::jmax (0, countToUse)]), count (juce::jmax (0, countToUse))
{
    for (int i = 0; i < count; ++i)
    {
        // 44100 is only a starting rate, and setSampleRate replaces it on every entry.
        smoothers[(size_t)i].setSampleRate (44100.0);
        smoothers[(size_t)i].setSmoothing (seconds);
    }
}

ParamSmoother1::~ParamSmoother1() = default;

void ParamSmoother1::pushParamChange (int index, double target) noexcept
{
    if (index >= 0 && index < count)
        smoothers[(size_t)index].setNewValue (target);
}

void ParamSmoother1::applySmoothing() noexcept
{
    for (int i = 0; i < count; ++i)
        smoothers[(size_t)i].applySmoothing();
}

void ParamSmoother1::reset() noexcept
{
    for (int i = 0; i < count; ++i)
        smoothers[(size_t)i].reset();
}

void ParamSmoother1::setSampleRate (double rate) noexcept
{
    for (int i = 0; i < count; ++i)
        smoothers[(size_t)i].setSampleRate (rate);
}

double ParamSmoother1::operator[] (int index) const noexcept
{
    return index >= 0 && index < count ? smoothers[(size_t)index].getCurrentValue() : 0.0;
}

void ParamSmoother1::setCustomParamSmoothing (int index, double seconds) noexcept
{
    if (index >= 0 && index < count)
        smoothers[(size_t)index].setSmoothing (seconds);
}
