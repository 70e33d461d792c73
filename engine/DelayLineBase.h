#pragma once

#include "FirAlignedBuffer.h"
#include "SampleOps.h"

#include <cstdint>

/**
    A plain delay buffer of n values of T (zero at construction), written by
    its owner in whatever order it keeps, with the largest and smallest stored
    value on request (stereo: per value).

    Allocates only in the constructor; getMax() and getMin() are a pass over
    the n values and audio-thread safe.
*/
template <typename T>
class DelayLineBase
{
public:
    explicit DelayLineBase (unsigned int length) : buffer (length), n (length) {}

    T* getBuffer() noexcept { return buffer.get(); }
    const T* getBuffer() const noexcept { return buffer.get(); }
    uint32_t getLength() const noexcept { return n; }

    T& operator[] (uint32_t i) noexcept { return buffer[i]; }
    const T& operator[] (uint32_t i) const noexcept { return buffer[i]; }

    /** The largest stored value; 0 when n = 0. */
    T getMax() const noexcept
    {
        if (n == 0)
            return T {};

        T result = buffer[0];

        for (uint32_t i = 1; i < n; ++i)
            result = sampleMax (result, buffer[i]);

        return result;
    }

    /** The smallest stored value; 0 when n = 0. */
    T getMin() const noexcept
    {
        if (n == 0)
            return T {};

        T result = buffer[0];

        for (uint32_t i = 1; i < n; ++i)
            result = sampleMin (result, buffer[i]);

        return result;
    }

private:
    FirAlignedBuffer<T> buffer;
    uint32_t n;
};
