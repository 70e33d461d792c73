#pragma once

/**
    A stereo sample in single precision: a pair of floats (left, right) with
    the same arithmetic as S_Sample, each operation applied to both values.

    Eight bytes, so arrays of it load as pairs of pairs into one four-wide SSE
    register (the single-precision three-phase FIR kernel reads it that way).
    A value type: no allocation, safe on any thread.
*/
struct alignas (8) F_Sample
{
    float l;
    float r;

    /** Like a float: uninitialised unless value-initialised (F_Sample{} is zero). */
    F_Sample() noexcept = default;
    explicit F_Sample (float both) noexcept : l (both), r (both) {}
    F_Sample (float left, float right) noexcept : l (left), r (right) {}

    float left() const noexcept { return l; }
    float right() const noexcept { return r; }
    float mean() const noexcept { return 0.5f * (l + r); }

    F_Sample& operator+= (F_Sample o) noexcept { l += o.l; r += o.r; return *this; }
    F_Sample& operator-= (F_Sample o) noexcept { l -= o.l; r -= o.r; return *this; }
    F_Sample& operator*= (F_Sample o) noexcept { l *= o.l; r *= o.r; return *this; }
    F_Sample& operator*= (float f) noexcept { l *= f; r *= f; return *this; }
};

inline F_Sample operator+ (F_Sample a, F_Sample b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline F_Sample operator- (F_Sample a, F_Sample b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline F_Sample operator* (F_Sample a, F_Sample b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline F_Sample operator* (F_Sample a, float f) noexcept { return { a.l * f, a.r * f }; }
inline F_Sample operator* (float f, F_Sample a) noexcept { return { f * a.l, f * a.r }; }

inline bool operator== (F_Sample a, F_Sample b) noexcept { return a.l == b.l && a.r == b.r; }
inline bool operator!= (F_Sample a, F_Sample b) noexcept { return ! (a == b); }
