#pragma once

#include "SmoothParam1.h"

#include <memory>

/**
    A fixed array of ramp smoothers indexed like the parameters.

    The locked parameter front builds one with an entry per parameter and
    0.1 s and keeps it at the host's sample rate; nothing in this product
    feeds it values. The constructor allocates; nothing else does. No lock:
    the owner serialises access.
*/
class ParamSmoother1
{
public:
    ParamSmoother1 (int count, double seconds);
    ~ParamSmoother1();

    /** Starts a ramp on one entry; an index outside the array is ignored. */
    void pushParamChange (int index, double target) noexcept;

    void applySmoothing() noexcept;
    void reset() noexcept;
    void setSampleRate (double rate) noexcept;

    /** The entry's output; 0 for an index outside the array. */
    double operator[] (int index) const noexcept;

    void setCustomParamSmoothing (int index, double seconds) noexcept;

    int size() const noexcept { return count; }

private:
    std::unique_ptr<SmoothParam1[]> smoothers;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSmoother1)
};
