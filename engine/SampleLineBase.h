#pragma once

#include "S_Sample.h"

#include <type_traits>

/**
    A short block of samples (up to Size, normally 32) with element-wise
    arithmetic, for mono (`double`) or stereo (`S_Sample`) values.

    Storage holds Size + 1 values, of which the first `count` are in use; every
    operation works on those only. The loops are plain element-wise passes that
    the compiler turns into two-wide SSE2 arithmetic for doubles; for stereo
    each value already is one two-wide operation. Binary operators give a new
    block with the left operand's count; both operands are expected to hold the
    same count. A value type: no allocation, audio-thread safe.
*/
template <typename T, int Size>
class SampleLineBase
{
public:
    static_assert (std::is_same_v<T, double> || std::is_same_v<T, S_Sample>, "mono or stereo samples only");

    alignas (16) T values[Size + 1] {};
    int count = 0;

    SampleLineBase() noexcept = default;

    T& operator[] (int i) noexcept { return values[i]; }
    const T& operator[] (int i) const noexcept { return values[i]; }

    //==============================================================================
    /** dest[i] += value i. */
    void accumulate (T* dest) const noexcept
    {
        for (int i = 0; i < count; ++i)
            dest[i] += values[i];
    }

    SampleLineBase& operator*= (double g) noexcept
    {
        for (int i = 0; i < count; ++i)
            values[i] *= g;
        return *this;
    }

    /** Division by a multiplication with the reciprocal. */
    SampleLineBase& operator/= (double g) noexcept { return *this *= 1.0 / g; }

    SampleLineBase& operator+= (double d) noexcept
    {
        for (int i = 0; i < count; ++i)
            values[i] += d;
        return *this;
    }

    /** Mono: by the mean of the two gains; stereo: left by left, right by right. */
    SampleLineBase& operator*= (S_Sample g) noexcept
    {
        if constexpr (std::is_same_v<T, double>)
            return *this *= g.mean();
        else
        {
            for (int i = 0; i < count; ++i)
                values[i] *= g;
            return *this;
        }
    }

    /** Mono: by the mean of the two values; stereo: value by value (multiplying by the reciprocals). */
    SampleLineBase& operator/= (S_Sample g) noexcept
    {
        if constexpr (std::is_same_v<T, double>)
            return *this /= g.mean();
        else
            return *this *= S_Sample (_mm_div_pd (_mm_set1_pd (1.0), g.v));
    }

    SampleLineBase& operator+= (const SampleLineBase& o) noexcept
    {
        for (int i = 0; i < count; ++i)
            values[i] += o.values[i];
        return *this;
    }

    SampleLineBase& operator-= (const SampleLineBase& o) noexcept
    {
        for (int i = 0; i < count; ++i)
            values[i] -= o.values[i];
        return *this;
    }

    SampleLineBase& operator*= (const SampleLineBase& o) noexcept
    {
        for (int i = 0; i < count; ++i)
            values[i] *= o.values[i];
        return *this;
    }

    SampleLineBase operator+ (const SampleLineBase& o) const noexcept { return SampleLineBase (*this) += o; }
    SampleLineBase operator- (const SampleLineBase& o) const noexcept { return SampleLineBase (*this) -= o; }
    SampleLineBase operator* (const SampleLineBase& o) const noexcept { return SampleLineBase (*this) *= o; }
    SampleLineBase operator* (double g) const noexcept { return SampleLineBase (*this) *= g; }
    SampleLineBase operator/ (double g) const noexcept { return SampleLineBase (*this) /= g; }
    SampleLineBase operator* (S_Sample g) const noexcept { return SampleLineBase (*this) *= g; }
    SampleLineBase operator/ (S_Sample g) const noexcept { return SampleLineBase (*this) /= g; }

    //==============================================================================
    /** Mono: a plain gain. (On a stereo block it scales mid and side alike, i.e. the same.) */
    void boostMS (double g) noexcept { *this *= g; }

    /**
        Stereo: g = (mid gain, side gain). Equal gains scale everything (nothing
        to do for 1); otherwise each (l, r) becomes (m + s, m - s) with
        m = (l + r) / 2 * mid gain and s = (l - r) / 2 * side gain.
    */
    template <typename U = T>
    std::enable_if_t<std::is_same_v<U, S_Sample>> boostMS (S_Sample g) noexcept
    {
        const double mid = g.left();
        const double side = g.right();

        if (mid == side)
        {
            if (mid != 1.0)
                *this *= mid;
            return;
        }

        const __m128d halfMid = _mm_set1_pd (0.5 * mid);
        const __m128d halfSide = _mm_set1_pd (0.5 * side);

        for (int i = 0; i < count; ++i)
        {
            const __m128d v = values[i].v;
            const __m128d swapped = _mm_shuffle_pd (v, v, 1);
            // (l + r, r + l) * mid / 2 + (l - r, r - l) * side / 2 = (m + s, m - s)
            const __m128d m = _mm_mul_pd (_mm_add_pd (v, swapped), halfMid);
            const __m128d s = _mm_mul_pd (_mm_sub_pd (v, swapped), halfSide);
            values[i].v = _mm_add_pd (m, s);
        }
    }
};
