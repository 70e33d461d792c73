#pragma once

#include "FilterDesigns.h"

/**
    Third-order IIR filter over mono (`double`) or stereo (`S_Sample`) samples:
    y = b0 x + b1 x1 + b2 x2 + b3 x3 + a1 y1 + a2 y2 + a3 y3, the feedback
    coefficients stored with the sign with which they are added (a0 is 1 and
    not used in processing).

    The design LPBessel3 derives from it and only sets the coefficients.
    Fields are public. Owned by its user; audio-thread safe, never allocates.
*/
template <typename T>
class Filter3Base
{
public:
    T x1 {}, x2 {}, x3 {}, y1 {}, y2 {}, y3 {};
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;

    Filter3Base() noexcept = default;

    void setCoefficients (const FilterDesigns::Third& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        b3 = c.b3;
        a0 = 1.0;
        a1 = c.a1;
        a2 = c.a2;
        a3 = c.a3;
    }

    void clearState() noexcept { x1 = x2 = x3 = y1 = y2 = y3 = T {}; }

    //==============================================================================
    T processSample (T x) noexcept
    {
        const T y = b0 * x + b1 * x1 + b2 * x2 + b3 * x3 + a1 * y1 + a2 * y2 + a3 * y3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    void processSamples (const T* in, T* out, unsigned int n) noexcept
    {
        T lx1 = x1, lx2 = x2, lx3 = x3, ly1 = y1, ly2 = y2, ly3 = y3;

        for (unsigned int i = 0; i < n; ++i)
        {
            const T x = in[i];
            const T y = b0 * x + b1 * lx1 + b2 * lx2 + b3 * lx3 + a1 * ly1 + a2 * ly2 + a3 * ly3;
            lx3 = lx2;
            lx2 = lx1;
            lx1 = x;
            ly3 = ly2;
            ly2 = ly1;
            ly1 = y;
            out[i] = y;
        }

        x1 = lx1;
        x2 = lx2;
        x3 = lx3;
        y1 = ly1;
        y2 = ly2;
        y3 = ly3;
    }
};
