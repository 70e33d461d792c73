#pragma once

#include "DelayLineExtremeBase.h"
#include "LongDelayLineMaxBase.h"
#include "SampleOps.h"

namespace DelayLinePolicies
{
    template <typename T>
    struct Max
    {
        static T padding() noexcept { return sampleLowest<T>(); }
        static T combine (T a, T b) noexcept { return sampleMax (a, b); }
        static void pad (const T* block, T* out) noexcept { LongDelayLineMaxBase<T>::getMaxPad (block, out); }
    };
}

/**
    A delay line of n values that also knows the maximum of the last n inputs
    (stereo: per value).

    Each push costs one eight-value block update, each getMax() a pass over
    n/8 block maxima. Allocates only in the constructor; pushSample() and
    getMax() are audio-thread safe.
*/
template <typename T>
class DelayLineMaxBase : public DelayLineExtremeBase<T, DelayLinePolicies::Max<T>>
{
public:
    explicit DelayLineMaxBase (unsigned int length) : DelayLineExtremeBase<T, DelayLinePolicies::Max<T>> (length) {}

    /** The largest of the last n inputs; 0 when n = 0. */
    T getMax() const noexcept { return this->extreme(); }
};
