#pragma once

#include "FilterDesigns.h"
#include "SampleLineBase.h"
#include "SampleOps.h"

#include <type_traits>
#include <utility>

/**
    Second-order IIR filter (biquad) over mono (`double`) or stereo
    (`S_Sample`) samples: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2, the
    feedback coefficients stored with the sign with which they are added
    (a0 is 1 and not used in processing). Coefficients are doubles shared by
    both values of a stereo sample.

    The designs (LPFilter2, HPFilter2, the shelves, PeakFilter2, APFilter2,
    LPBessel2, TiltFilter2) derive from it and only set the coefficients.
    Fields are public so that a design, a cross-fade partner or a test can
    read and set them. The "AB" forms run this filter's state with another
    filter's coefficients, for cross-fading between two designs.
    Owned by its user; every method is audio-thread safe and never allocates.
*/
template <typename T>
class Filter2Base
{
public:
    T x1 {}, x2 {}, y1 {}, y2 {};
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    Filter2Base() noexcept = default;

    void setCoefficients (const FilterDesigns::Second& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a0 = 1.0;
        a1 = c.a1;
        a2 = c.a2;
    }

    void clearState() noexcept { x1 = x2 = y1 = y2 = T {}; }

    //==============================================================================
    T processSample (T x) noexcept
    {
        const T y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        shift (x, y);
        return y;
    }

    /** One output with the other filter's coefficients and this filter's state. */
    T processSampleAB (T x, const Filter2Base& other) noexcept
    {
        const T y = other.b0 * x + other.b1 * x1 + other.b2 * x2 + other.a1 * y1 + other.a2 * y2;
        shift (x, y);
        return y;
    }

    void processSamples (const T* in, T* out, unsigned int n) noexcept { run<true> (in, out, n, *this); }

    void processSamplesAB (const T* in, T* out, unsigned int n, const Filter2Base& other) noexcept
    {
        run<true> (in, out, n, other);
    }

    /** Runs the filter over n inputs and keeps only the state. */
    void processSamplesConst (const T* in, unsigned int n) noexcept { run<false> (in, nullptr, n, *this); }

    void processSamplesConstAB (const T* in, unsigned int n, const Filter2Base& other) noexcept
    {
        run<false> (in, nullptr, n, other);
    }

    /**
        processSamples with cheaper loops for degenerate coefficient sets: a
        first-order loop when b2 = a2 = 0, and a copy (scaled by b0 unless it
        is 1) for a pure gain. The outputs and the state are those of
        processSamples.
    */
    void processSamplesSmart (const T* in, T* out, unsigned int n) noexcept
    {
        if (b2 != 0.0 || a2 != 0.0)
        {
            processSamples (in, out, n);
            return;
        }

        if (n == 0)
            return;

        if (b1 != 0.0 || a1 != 0.0)
        {
            T lx1 = x1, lx2 = x2, ly1 = y1, ly2 = y2;

            for (unsigned int i = 0; i < n; ++i)
            {
                const T x = in[i];
                const T y = b0 * x + b1 * lx1 + a1 * ly1;
                lx2 = lx1;
                lx1 = x;
                ly2 = ly1;
                ly1 = y;
                out[i] = y;
            }

            x1 = lx1;
            x2 = lx2;
            y1 = ly1;
            y2 = ly2;
            return;
        }

        // A pure gain: the state must still look as if the samples had been filtered.
        const T last = in[n - 1];
        const T beforeLast = n > 1 ? in[n - 2] : x1;
        const T outBeforeLast = n > 1 ? b0 * beforeLast : y1;

        if (b0 == 1.0)
        {
            if (out != in)
                for (unsigned int i = 0; i < n; ++i)
                    out[i] = in[i];
        }
        else
        {
            for (unsigned int i = 0; i < n; ++i)
                out[i] = b0 * in[i];
        }

        x1 = last;
        x2 = beforeLast;
        y1 = b0 * last;
        y2 = outBeforeLast;
    }

    /**
        Two samples at once, given newest first (in[1] is the earlier one).
        Returns both outputs in the same order; the state is as after the two.
    */
    std::pair<T, T> process2SamplesNative (const T* in) noexcept
    {
        const T earlier = in[1];
        const T newer = in[0];
        const T yEarlier = b0 * earlier + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        const T yNewer = b0 * newer + b1 * earlier + b2 * x1 + a1 * yEarlier + a2 * y1;
        x2 = earlier;
        x1 = newer;
        y2 = yEarlier;
        y1 = yNewer;
        return { yNewer, yEarlier };
    }

    /** The output for x, leaving the state as it is. */
    T predictSample (T x) const noexcept { return b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2; }

    /** Splits the next output into y = gain * x + rest: gain = b0, rest the contribution of the state. */
    void geta0B (double& gain, T& rest) const noexcept { geta0B (gain, rest, *this); }

    /** The same with the other filter's coefficients and this filter's state. */
    void geta0B (double& gain, T& rest, const Filter2Base& other) const noexcept
    {
        gain = other.b0;
        rest = other.b1 * x1 + other.b2 * x2 + other.a1 * y1 + other.a2 * y2;
    }

    /**
        Filters a block in place, except that a sample on the instant side of
        the previous output passes unchanged: with fromAbove false a rise is
        followed at once and a fall goes through the filter; with true the
        other way round. Stereo values decide independently. The histories
        hold the last inputs and outputs of the block.
    */
    void processIfRelease (SampleLineBase<T, 32>& line, bool fromAbove) noexcept
    {
        T lx1 = x1, lx2 = x2, ly1 = y1, ly2 = y2;

        for (int i = 0; i < line.count; ++i)
        {
            const T x = line.values[i];
            const T filtered = b0 * x + b1 * lx1 + b2 * lx2 + a1 * ly1 + a2 * ly2;
            const T y = releaseSelect (x, ly1, filtered, fromAbove);
            lx2 = lx1;
            lx1 = x;
            ly2 = ly1;
            ly1 = y;
            line.values[i] = y;
        }

        x1 = lx1;
        x2 = lx2;
        y1 = ly1;
        y2 = ly2;
    }

    /**
        Mono, one sample, the same test as processIfRelease. Afterwards x1 holds
        the output, x2 the input and y1 = y2 = the output, so that the filter
        goes on from the output level.
    */
    template <typename U = T>
    std::enable_if_t<std::is_same_v<U, double>, double> processSampleIfRelease (double x, bool fromAbove) noexcept
    {
        const double y = releaseSelect (x, y1, predictSample (x), fromAbove);
        x1 = y;
        x2 = x;
        y1 = y;
        y2 = y;
        return y;
    }

    /** Mono: the mean of a's and b's states; stereo: left from a, right from b. Coefficients stay. */
    void copyState (const Filter2Base<double>& a, const Filter2Base<double>& b) noexcept
    {
        combineStates (x1, a.x1, b.x1);
        combineStates (x2, a.x2, b.x2);
        combineStates (y1, a.y1, b.y1);
        combineStates (y2, a.y2, b.y2);
    }

private:
    void shift (T x, T y) noexcept
    {
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }

    template <bool writeOutput>
    void run (const T* in, T* out, unsigned int n, const Filter2Base& c) noexcept
    {
        const double c0 = c.b0, c1 = c.b1, c2 = c.b2, d1 = c.a1, d2 = c.a2;
        T lx1 = x1, lx2 = x2, ly1 = y1, ly2 = y2;

        for (unsigned int i = 0; i < n; ++i)
        {
            const T x = in[i];
            const T y = c0 * x + c1 * lx1 + c2 * lx2 + d1 * ly1 + d2 * ly2;
            lx2 = lx1;
            lx1 = x;
            ly2 = ly1;
            ly1 = y;

            if constexpr (writeOutput)
                out[i] = y;
        }

        x1 = lx1;
        x2 = lx2;
        y1 = ly1;
        y2 = ly2;
    }
};
