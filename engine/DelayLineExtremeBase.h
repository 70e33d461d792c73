#pragma once

#include "FirAlignedBuffer.h"

#include <cstdint>

/**
    The shared machinery of DelayLineMaxBase and DelayLineMinBase: a ring of n
    values with one extreme (maximum or minimum, chosen by Policy) per block of
    eight ring values.

    A push stores one value and recomputes the extreme of its block (eight
    values); a query combines the n/8 block extremes. Ring storage is a
    multiple of eight values, aligned for vector loads; the slots past n hold
    Policy::padding(), a value that never wins, so the last block's extreme is
    that of its real values. The ring starts as n zeros.

    Allocates only in the constructor (initialisation); pushSample() and the
    query are audio-thread safe.
*/
template <typename T, typename Policy>
class DelayLineExtremeBase
{
public:
    explicit DelayLineExtremeBase (unsigned int length)
        : ring (roundUp8 (length)),
          n (length),
          writeIndex (0),
          blockExtremes (roundUp8 (length) / 8),
          numBlocks (roundUp8 (length) / 8)
    {
        for (std::size_t i = n; i < ring.getSize(); ++i)
            ring[i] = Policy::padding();

        for (uint32_t b = 0; b < numBlocks; ++b)
            Policy::pad (ring.get() + 8 * b, &blockExtremes[b]);
    }

    /**
        Returns the value written n pushes earlier and stores x in its place
        (the write index wrapping at n). Unless deferBlock is true, the extreme
        of the block that holds the written position is brought up to date;
        deferred pushes leave it stale until a later push into the same block
        does. With n = 0, x comes straight back.
    */
    T pushSample (T x, bool deferBlock) noexcept
    {
        if (n == 0)
            return x;

        const uint32_t w = writeIndex;
        const T old = ring[w];
        ring[w] = x;

        if (! deferBlock)
            Policy::pad (ring.get() + (w & ~7u), &blockExtremes[w >> 3]);

        writeIndex = w + 1 == n ? 0u : w + 1;
        return old;
    }

    /** The extreme of the last n inputs; 0 when n = 0. */
    T extreme() const noexcept
    {
        if (numBlocks == 0)
            return T {};

        T result = blockExtremes[0];

        for (uint32_t b = 1; b < numBlocks; ++b)
            result = Policy::combine (result, blockExtremes[b]);

        return result;
    }

    uint32_t getLength() const noexcept { return n; }
    uint32_t getWriteIndex() const noexcept { return writeIndex; }

private:
    static std::size_t roundUp8 (unsigned int length) noexcept { return ((std::size_t) length + 7u) & ~(std::size_t) 7u; }

    FirAlignedBuffer<T> ring;
    uint32_t n;
    uint32_t writeIndex;
    FirAlignedBuffer<T> blockExtremes;
    uint32_t numBlocks;
};
