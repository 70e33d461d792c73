#pragma once

#include "F_Sample.h"
#include "S_Sample.h"

#include <cstdint>

/**
    FIR dot-product kernels. fast_convolve is the dot product shared by every
    FIR resampler stage.

    fast_convolve(x, c, n) sums x[i] * c[i] over the first n values, read in
    blocks of eight: n is rounded up to a multiple of 8, so c must hold zeros
    past n and x must be readable that far. The eight products of a block go
    into four two-value partial sums (positions 0-1, 2-3, 4-5 and 6-7), which
    are combined at the end as ((0-1 + 2-3) + (4-5 + 6-7)), the two halves
    added last. Every implementation keeps exactly that order of additions, so
    the result is bit-identical whichever instruction set computes it, and
    whether or not x is aligned.

    fast_convolve_stereo does the two dot products of a stereo pair of stages
    (two histories, one set of coefficients) in one pass over the
    coefficients; each result is summed in exactly the order above, so it is
    bit-identical to fast_convolve of its own channel. The two independent
    sums also keep the arithmetic units busier than one sum alone can.

    fast_convolve_pair serves two consecutive inputs of a stage at once: with
    both pushed, it gives the dot product over x + 1 (the window of the first
    input) and over x (that of the second), two independent sums in one pass
    over the coefficients, each again summed in the order above. It reads
    x[0 .. n8], one value more than fast_convolve. fast_convolve_stereo_pair
    does the same for both channels of a stereo pair of stages.

    The specialisations below add the half-band (02), quarter-band (04) and
    three-phase (_p3) forms for mono and stereo doubles and for floats. Every
    kernel returns 0 for n = 0, reads its operands in whole blocks (so the
    coefficient arrays must be zero-filled to the block size and the input
    readable that far) and accepts an unaligned first operand.

    For doubles the work is done with SSE2, or with AVX when the processor
    supports it (decided once, at load time, by a run-time check). Stateless;
    callable from any thread; never allocates.
*/
template <typename SampleType, typename CoeffType>
class FirFilterBase
{
public:
    static SampleType fast_convolve (const SampleType* x, const CoeffType* c, unsigned int n) noexcept
    {
        return convolveBlocked (x, c, n);
    }

    static void fast_convolve_stereo (const SampleType* xL, const SampleType* xR, const CoeffType* c, unsigned int n,
                                      SampleType& outL, SampleType& outR) noexcept
    {
        outL = convolveBlocked (xL, c, n);
        outR = convolveBlocked (xR, c, n);
    }

    static void fast_convolve_pair (const SampleType* x, const CoeffType* c, unsigned int n, SampleType* out) noexcept
    {
        out[0] = convolveBlocked (x + 1, c, n);
        out[1] = convolveBlocked (x, c, n);
    }

    static void fast_convolve_stereo_pair (const SampleType* xL, const SampleType* xR, const CoeffType* c,
                                           unsigned int n, SampleType* outL, SampleType* outR) noexcept
    {
        fast_convolve_stereo (xL + 1, xR + 1, c, n, outL[0], outR[0]);
        fast_convolve_stereo (xL, xR, c, n, outL[1], outR[1]);
    }

    /** Portable scalar form of the blocked dot product, with the same order of additions. */
    static SampleType convolveBlocked (const SampleType* x, const CoeffType* c, unsigned int n) noexcept
    {
        if (n == 0)
            return SampleType (0);

        const unsigned int n8 = (n + 7u) & ~7u;
        SampleType a[8] = {};

        for (unsigned int i = 0; i < n8; i += 8)
            for (unsigned int k = 0; k < 8; ++k)
                a[k] += x[i + k] * c[i + k];

        const SampleType lo = (a[0] + a[2]) + (a[4] + a[6]);
        const SampleType hi = (a[1] + a[3]) + (a[5] + a[7]);
        return lo + hi;
    }
};

/** Double precision: vectorised, with a run-time choice between SSE2 and AVX. */
template <>
class FirFilterBase<double, double>
{
public:
    static double fast_convolve (const double* x, const double* c, unsigned int n) noexcept;
    static void fast_convolve_stereo (const double* xL, const double* xR, const double* c, unsigned int n,
                                      double& outL, double& outR) noexcept;
    static void fast_convolve_pair (const double* x, const double* c, unsigned int n, double* out) noexcept;
    static void fast_convolve_stereo_pair (const double* xL, const double* xR, const double* c, unsigned int n,
                                           double* outL, double* outR) noexcept;

    /** The same as fast_convolve (mono half-band filters convolve their full branch). */
    static double fast_convolve02 (const double* x, const double* c, unsigned int n) noexcept
    {
        return fast_convolve (x, c, n);
    }

    /** The same as fast_convolve. */
    static double fast_convolve04 (const double* x, const double* c, unsigned int n) noexcept
    {
        return fast_convolve (x, c, n);
    }

    /**
        Three dot products over the same input, for a three-phase filter. The
        coefficients of the phases are interleaved in groups of four: c[0..3]
        phase 0, c[4..7] phase 1, c[8..11] phase 2, c[12..15] phase 0 again,
        and so on, each group applying to the same four inputs. n counts all
        coefficients; they are read in blocks of 12 (and the input in blocks
        of 4), so pad c with zeros to a multiple of 12.
    */
    static void fast_convolve_p3 (const double* x, const double* c, unsigned int n,
                                  double& out0, double& out1, double& out2) noexcept;

    static double convolveBlocked (const double* x, const double* c, unsigned int n) noexcept;
    static double convolveSse2 (const double* x, const double* c, unsigned int n) noexcept;

    static void convolveStereoSse2 (const double* xL, const double* xR, const double* c, unsigned int n,
                                    double& outL, double& outR) noexcept;
    static void convolvePairSse2 (const double* x, const double* c, unsigned int n, double* out) noexcept;

    /** Only to be called when hasAvx() is true. */
    static double convolveAvx (const double* x, const double* c, unsigned int n) noexcept;
    /** Only to be called when hasAvx() is true. */
    static void convolveStereoAvx (const double* xL, const double* xR, const double* c, unsigned int n,
                                   double& outL, double& outR) noexcept;
    /** Only to be called when hasAvx() is true. */
    static void convolvePairAvx (const double* x, const double* c, unsigned int n, double* out) noexcept;
    /** Only to be called when hasAvx() is true. */
    static void convolveStereoPairAvx (const double* xL, const double* xR, const double* c, unsigned int n,
                                       double* outL, double* outR) noexcept;

    /** True when the processor and the OS support AVX, so fast_convolve uses it. */
    static bool hasAvx() noexcept;
};

/**
    Stereo input, mono coefficients: both values of every S_Sample are
    multiplied by the same coefficient. Blocks of 4 coefficients (12 for the
    three-phase form). SSE2; stateless; never allocates.
*/
template <>
class FirFilterBase<S_Sample, double>
{
public:
    /** Sum of x[i] * c[i] over the first n values, four partial sums. */
    static S_Sample fast_convolve (const S_Sample* x, const double* c, unsigned int n) noexcept;

    /**
        Half-band form: the odd-indexed terms plus the centre term
        x[n/2] * c[n/2], for filters whose other even coefficients are zero.
        The centre is added once even when it is itself odd-indexed.
    */
    static S_Sample fast_convolve02 (const S_Sample* x, const double* c, unsigned int n) noexcept;

    /**
        Quarter-band form: every term whose index is not a multiple of 4, plus
        the centre term x[n/2] * c[n/2] (added once, whatever its index).
    */
    static S_Sample fast_convolve04 (const S_Sample* x, const double* c, unsigned int n) noexcept;

    /** Three-phase form, coefficient layout as in FirFilterBase<double, double>::fast_convolve_p3. */
    static void fast_convolve_p3 (const S_Sample* x, const double* c, unsigned int n,
                                  S_Sample& out0, S_Sample& out1, S_Sample& out2) noexcept;
};

/**
    Single precision: four-wide SSE arithmetic, blocks of 16 values (12
    coefficients and 4 inputs for the three-phase form). Stateless; never
    allocates.
*/
template <>
class FirFilterBase<float, float>
{
public:
    static float fast_convolve (const float* x, const float* c, unsigned int n) noexcept;

    /** The same as fast_convolve. */
    static float fast_convolve02 (const float* x, const float* c, unsigned int n) noexcept
    {
        return fast_convolve (x, c, n);
    }

    /** The same as fast_convolve. */
    static float fast_convolve04 (const float* x, const float* c, unsigned int n) noexcept
    {
        return fast_convolve (x, c, n);
    }

    /** Three-phase form, coefficient layout as in FirFilterBase<double, double>::fast_convolve_p3. */
    static void fast_convolve_p3 (const float* x, const float* c, unsigned int n,
                                  float& out0, float& out1, float& out2) noexcept;
};

/** Float pairs: the three-phase form only (12 coefficients and 4 input pairs per block). */
template <>
class FirFilterBase<F_Sample, float>
{
public:
    static void fast_convolve_p3 (const F_Sample* x, const float* c, unsigned int n,
                                  F_Sample& out0, F_Sample& out1, F_Sample& out2) noexcept;
};
