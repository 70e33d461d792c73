#pragma once

#include "FilterDesigns.h"
#include "SampleLineBase.h"
#include "SampleOps.h"

/**
    First-order IIR filter over mono (`double`) or stereo (`S_Sample`) samples:
    y = b0 x + b1 x1 + a1 y1, the feedback coefficient stored with the sign
    with which it is added. Coefficients are doubles shared by both values of
    a stereo sample.

    The designs (ButLPFilter1, ButHPFilter1) derive from it and only set the
    coefficients. Fields are public so that a design, a cross-fade partner or
    a test can read and set them. The "AB" forms run this filter's state with
    another filter's coefficients, for cross-fading between two designs.
    Owned by its user; every method is audio-thread safe and never allocates.
*/
template <typename T>
class Filter1Base
{
public:
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    T x1 {}, y1 {};

    Filter1Base() noexcept = default;

    void setCoefficients (const FilterDesigns::First& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        a1 = c.a1;
    }

    void clearState() noexcept { x1 = y1 = T {}; }

    //==============================================================================
    T processSample (T x) noexcept { return step (x, b0, b1, a1); }

    /** One output with the other filter's coefficients and this filter's state. */
    T processSampleAB (T x, const Filter1Base& other) noexcept { return step (x, other.b0, other.b1, other.a1); }

    void processSamples (const T* in, T* out, unsigned int n) noexcept
    {
        T lx1 = x1, ly1 = y1;

        for (unsigned int i = 0; i < n; ++i)
        {
            const T x = in[i];
            const T y = b0 * x + b1 * lx1 + a1 * ly1;
            lx1 = x;
            ly1 = y;
            out[i] = y;
        }

        x1 = lx1;
        y1 = ly1;
    }

    /** Runs the filter over n inputs and keeps only the state. */
    void processSamplesConst (const T* in, unsigned int n) noexcept
    {
        T lx1 = x1, ly1 = y1;

        for (unsigned int i = 0; i < n; ++i)
        {
            const T x = in[i];
            ly1 = b0 * x + b1 * lx1 + a1 * ly1;
            lx1 = x;
        }

        x1 = lx1;
        y1 = ly1;
    }

    /** The output for x, leaving the state as it is. */
    T predictSample (T x) const noexcept { return b0 * x + b1 * x1 + a1 * y1; }

    /**
        Filters a block in place, except that a sample on the instant side of
        the previous output passes unchanged: with fromAbove false a rise is
        followed at once and a fall goes through the filter; with true the
        other way round. The state holds the last input and output.
    */
    void processIfRelease (SampleLineBase<T, 32>& line, bool fromAbove) noexcept
    {
        T lx1 = x1, ly1 = y1;

        for (int i = 0; i < line.count; ++i)
        {
            const T x = line.values[i];
            const T y = releaseSelect (x, ly1, b0 * x + b1 * lx1 + a1 * ly1, fromAbove);
            lx1 = x;
            ly1 = y;
            line.values[i] = y;
        }

        x1 = lx1;
        y1 = ly1;
    }

    /** Mono: the mean of a's and b's states; stereo: left from a, right from b. Coefficients stay. */
    void copyState (const Filter1Base<double>& a, const Filter1Base<double>& b) noexcept
    {
        combineStates (x1, a.x1, b.x1);
        combineStates (y1, a.y1, b.y1);
    }

private:
    T step (T x, double c0, double c1, double d1) noexcept
    {
        const T y = c0 * x + c1 * x1 + d1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};
