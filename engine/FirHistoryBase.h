#pragma once

#include "FirAlignedBuffer.h"

#include <cstdint>

/**
    Input history of one FIR stage: the newest `length` inputs, newest first,
    always in one contiguous run starting at buffer[position].

    New inputs are written downwards; when the write position reaches the start,
    the newest `length` values are copied once to the top half. Pushing therefore
    costs one store except once every `length` inputs, and a convolution can
    read straight from buffer + position without wrapping.

    The buffer holds 2 * length values plus `extra` readable slots, which lets a
    block-of-8 convolution read a few values past the newest `length` (they are
    multiplied by zero coefficients). Owned by its stage; allocates only in the
    constructor; pushSample() and reset() are audio-thread safe.
*/
template <typename SampleType>
class FirHistoryBase
{
public:
    explicit FirHistoryBase (uint32_t historyLength, uint32_t extra = 0)
        : buffer (2 * (std::size_t) historyLength + extra),
          length (historyLength),
          position (historyLength)
    {
    }

    /** Appends one input. Does nothing for an empty history. */
    __attribute__ ((always_inline)) void pushSample (SampleType x) noexcept
    {
        if (position == 0)
        {
            if (length == 0)
                return;

            moveToTop();
        }

        --position;
        buffer[position] = x;
    }

    /** Zeroes the history and moves back to the start, as when built. */
    void reset() noexcept
    {
        buffer.clear();
        position = length;
    }

    /** The newest input; older ones follow it. */
    const SampleType* newest() const noexcept { return buffer.get() + position; }

    uint32_t getLength() const noexcept { return length; }
    uint32_t getPosition() const noexcept { return position; }

private:
    /** Once every `length` inputs: the newest `length` values go to the top half. */
    __attribute__ ((noinline)) void moveToTop() noexcept
    {
        for (uint32_t i = 0; i < length; ++i)
            buffer[length + i] = buffer[i];

        position = length;
    }

    FirAlignedBuffer<SampleType> buffer;
    uint32_t length;
    uint32_t position;
};
