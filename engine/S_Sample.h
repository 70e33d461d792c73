#pragma once

#include <emmintrin.h>

/**
    A stereo sample: a pair of doubles (left, right) held in one SSE2 register,
    so that every arithmetic operation works on both values at once.

    The filter bases, delay lines, blocks and FIR kernels are written once for
    a sample type and used with `double` (mono) and `S_Sample` (stereo).
    Coefficients stay plain doubles shared by both values. A value type: no
    allocation, safe on any thread. Trivial, so arrays of it may live in raw
    aligned storage and be cleared with memset.
*/
struct alignas (16) S_Sample
{
    __m128d v;

    /** Like a double: uninitialised unless value-initialised (S_Sample{} is zero). */
    S_Sample() noexcept = default;
    explicit S_Sample (double both) noexcept : v (_mm_set1_pd (both)) {}
    S_Sample (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}
    explicit S_Sample (__m128d value) noexcept : v (value) {}

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    /** (left + right) / 2. */
    double mean() const noexcept { return 0.5 * (left() + right()); }

    S_Sample& operator+= (S_Sample o) noexcept { v = _mm_add_pd (v, o.v); return *this; }
    S_Sample& operator-= (S_Sample o) noexcept { v = _mm_sub_pd (v, o.v); return *this; }
    S_Sample& operator*= (S_Sample o) noexcept { v = _mm_mul_pd (v, o.v); return *this; }
    S_Sample& operator/= (S_Sample o) noexcept { v = _mm_div_pd (v, o.v); return *this; }
    S_Sample& operator+= (double d) noexcept { v = _mm_add_pd (v, _mm_set1_pd (d)); return *this; }
    S_Sample& operator-= (double d) noexcept { v = _mm_sub_pd (v, _mm_set1_pd (d)); return *this; }
    S_Sample& operator*= (double d) noexcept { v = _mm_mul_pd (v, _mm_set1_pd (d)); return *this; }
    S_Sample& operator/= (double d) noexcept { v = _mm_div_pd (v, _mm_set1_pd (d)); return *this; }
};

inline S_Sample operator+ (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_add_pd (a.v, b.v)); }
inline S_Sample operator- (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_sub_pd (a.v, b.v)); }
inline S_Sample operator* (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_mul_pd (a.v, b.v)); }
inline S_Sample operator/ (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_div_pd (a.v, b.v)); }
inline S_Sample operator- (S_Sample a) noexcept { return S_Sample (_mm_sub_pd (_mm_setzero_pd(), a.v)); }

inline S_Sample operator+ (S_Sample a, double d) noexcept { return S_Sample (_mm_add_pd (a.v, _mm_set1_pd (d))); }
inline S_Sample operator- (S_Sample a, double d) noexcept { return S_Sample (_mm_sub_pd (a.v, _mm_set1_pd (d))); }
inline S_Sample operator* (S_Sample a, double d) noexcept { return S_Sample (_mm_mul_pd (a.v, _mm_set1_pd (d))); }
inline S_Sample operator/ (S_Sample a, double d) noexcept { return S_Sample (_mm_div_pd (a.v, _mm_set1_pd (d))); }
inline S_Sample operator+ (double d, S_Sample a) noexcept { return S_Sample (_mm_add_pd (_mm_set1_pd (d), a.v)); }
inline S_Sample operator- (double d, S_Sample a) noexcept { return S_Sample (_mm_sub_pd (_mm_set1_pd (d), a.v)); }
inline S_Sample operator* (double d, S_Sample a) noexcept { return S_Sample (_mm_mul_pd (_mm_set1_pd (d), a.v)); }

/** True when both values are equal. */
inline bool operator== (S_Sample a, S_Sample b) noexcept { return _mm_movemask_pd (_mm_cmpeq_pd (a.v, b.v)) == 3; }
inline bool operator!= (S_Sample a, S_Sample b) noexcept { return ! (a == b); }
