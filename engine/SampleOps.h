#pragma once

#include "S_Sample.h"

#include <cmath>
#include <limits>

/*
    The few operations the filter library's templates need beyond plain
    arithmetic, overloaded for mono (`double`) and stereo (`S_Sample`) samples.
    Stereo forms work on both values independently, each with its own result.
*/

inline double sampleMax (double a, double b) noexcept { return a < b ? b : a; }
inline double sampleMin (double a, double b) noexcept { return b < a ? b : a; }
inline S_Sample sampleMax (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_max_pd (a.v, b.v)); }
inline S_Sample sampleMin (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_min_pd (a.v, b.v)); }

/**
    x when it is finite, else 0. Guards the engine's input: one NaN or infinity
    from upstream would otherwise stay in every recursive filter and detector
    state until the next flush.
*/
inline double finiteOrZero (double x) noexcept { return std::isfinite (x) ? x : 0.0; }

/** The lowest (highest) finite value in every lane: padding that never wins a maximum (minimum). */
template <typename T> T sampleLowest() noexcept;
template <typename T> T sampleHighest() noexcept;
template <> inline double sampleLowest<double>() noexcept { return std::numeric_limits<double>::lowest(); }
template <> inline double sampleHighest<double>() noexcept { return std::numeric_limits<double>::max(); }
template <> inline S_Sample sampleLowest<S_Sample>() noexcept { return S_Sample (std::numeric_limits<double>::lowest()); }
template <> inline S_Sample sampleHighest<S_Sample>() noexcept { return S_Sample (std::numeric_limits<double>::max()); }

/**
    The choice of the release filters: x itself when it lies on the instant side
    of the previous output (above it when fromAbove is false, below it when
    true), otherwise the filtered value. Stereo: decided per value.
*/
inline double releaseSelect (double x, double previous, double filtered, bool fromAbove) noexcept
{
    const bool instant = fromAbove ? x < previous : x > previous;
    return instant ? x : filtered;
}

inline S_Sample releaseSelect (S_Sample x, S_Sample previous, S_Sample filtered, bool fromAbove) noexcept
{
    const __m128d instant = fromAbove ? _mm_cmplt_pd (x.v, previous.v) : _mm_cmpgt_pd (x.v, previous.v);
    return S_Sample (_mm_or_pd (_mm_and_pd (instant, x.v), _mm_andnot_pd (instant, filtered.v)));
}

/** Two mono state values into one: their mean for mono, left and right for stereo. */
inline void combineStates (double& destination, double a, double b) noexcept { destination = 0.5 * (a + b); }
inline void combineStates (S_Sample& destination, double a, double b) noexcept { destination = S_Sample (a, b); }
