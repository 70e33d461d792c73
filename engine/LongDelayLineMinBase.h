#pragma once

#include "SampleOps.h"

#include <type_traits>

/**
    Block primitive of the running minimum: the minimum of eight consecutive
    values, the unit in which DelayLineMinBase keeps its block minima and in
    which longer lines summarise their history. Mono in two-wide SSE2 steps,
    stereo per value. Stateless; never allocates.
*/
template <typename T>
class LongDelayLineMinBase
{
public:
    /** *out = the smallest of block[0] ... block[7]. */
    static void getMinPad (const T* block, T* out) noexcept
    {
        if constexpr (std::is_same_v<T, double>)
        {
            const __m128d m = _mm_min_pd (_mm_min_pd (_mm_loadu_pd (block), _mm_loadu_pd (block + 2)),
                                          _mm_min_pd (_mm_loadu_pd (block + 4), _mm_loadu_pd (block + 6)));
            *out = _mm_cvtsd_f64 (_mm_min_sd (m, _mm_unpackhi_pd (m, m)));
        }
        else
        {
            *out = sampleMin (sampleMin (sampleMin (block[0], block[1]), sampleMin (block[2], block[3])),
                              sampleMin (sampleMin (block[4], block[5]), sampleMin (block[6], block[7])));
        }
    }
};
