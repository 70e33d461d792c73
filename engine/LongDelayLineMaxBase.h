#pragma once

#include "SampleOps.h"

#include <type_traits>

/**
    Block primitive of the running maximum: the maximum of eight consecutive
    values, the unit in which DelayLineMaxBase keeps its block maxima and in
    which longer lines summarise their history. Mono in two-wide SSE2 steps,
    stereo per value. Stateless; never allocates.
*/
template <typename T>
class LongDelayLineMaxBase
{
public:
    /** *out = the largest of block[0] ... block[7]. */
    static void getMaxPad (const T* block, T* out) noexcept
    {
        if constexpr (std::is_same_v<T, double>)
        {
            const __m128d m = _mm_max_pd (_mm_max_pd (_mm_loadu_pd (block), _mm_loadu_pd (block + 2)),
                                          _mm_max_pd (_mm_loadu_pd (block + 4), _mm_loadu_pd (block + 6)));
            *out = _mm_cvtsd_f64 (_mm_max_sd (m, _mm_unpackhi_pd (m, m)));
        }
        else
        {
            *out = sampleMax (sampleMax (sampleMax (block[0], block[1]), sampleMax (block[2], block[3])),
                              sampleMax (sampleMax (block[4], block[5]), sampleMax (block[6], block[7])));
        }
    }
};
