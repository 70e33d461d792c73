#pragma once

#include "DelayLineExtremeBase.h"
#include "LongDelayLineMinBase.h"
#include "SampleOps.h"

namespace DelayLinePolicies
{
    template <typename T>
    struct Min
    {
        static T padding() noexcept { return sampleHighest<T>(); }
        static T combine (T a, T b) noexcept { return sampleMin (a, b); }
        static void pad (const T* block, T* out) noexcept { LongDelayLineMinBase<T>::getMinPad (block, out); }
    };
}

/**
    A delay line of n values that also knows the minimum of the last n inputs
    (stereo: per value).

    Each push costs one eight-value block update, each getMin() a pass over
    n/8 block minima. Allocates only in the constructor; pushSample() and
    getMin() are audio-thread safe.
*/
template <typename T>
class DelayLineMinBase : public DelayLineExtremeBase<T, DelayLinePolicies::Min<T>>
{
public:
    explicit DelayLineMinBase (unsigned int length) : DelayLineExtremeBase<T, DelayLinePolicies::Min<T>> (length) {}

    /** The smallest of the last n inputs; 0 when n = 0. */
    T getMin() const noexcept { return this->extreme(); }
};
