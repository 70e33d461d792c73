/*
 * Computes FIR dot products, turning a window of inputs and a coefficient array into one to four
 * sums per call. Most double-precision calls go through thin dispatchers that test one flag, set
 * during static initialisation, and pass on to an SSE2 or an AVX kernel; the three-phase,
 * stereo-sample and float kernels have a single SSE form. The kernels share a shape: round n up to
 * whole blocks, gather products in several partial sums, then fold these after the loop.
 * Floating-point addition is not associative, so the folding order is part of the result, and a
 * change to one double kernel must be matched in its scalar, SSE2 and AVX counterparts.
 */
#include "FirFilterBase.h"

#include <immintrin.h>

// The library is built for the x86-64 baseline (SSE2). The AVX kernel is
// compiled for AVX alone, through a target attribute, and only called after
// a run-time check: the plug-in must still load on processors without AVX.
// FMA is deliberately not used: a fused multiply-add rounds differently, and
// the output should not depend on the machine the project is rendered on.

namespace
{
    bool detectAvx() noexcept
    {
        // The feature data must be filled in before it is queried. This function runs during
        // static initialisation, so it does not count on the runtime's own constructor having done
        // that already.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }

    // Zero-initialised before any dynamic initialiser runs, so a call made
    // earlier simply takes the SSE2 road.
    const bool avxAvailable = detectAvx();
}

// Reports the stored flag without probing again, so it agrees with the choice the dispatchers
// make.
bool FirFilterBase<double, double>::hasAvx() noexcept
{
    return avxAvailable;
}

// The branch affects speed alone: both kernels add the same products in the same order, so a
// caller cannot tell from the result which one ran.
double FirFilterBase<double, double>::fast_convolve (const double* x, const double* c, unsigned int n) noexcept
{
    return avxAvailable ? convolveAvx (x, c, n) : convolveSse2 (x, c, n);
}

void FirFilterBase<double, double>::fast_convolve_stereo (const double* xL, const double* xR, const double* c,
                                                          unsigned int n, double& outL, double& outR) noexcept
{
    if (avxAvailable)
        convolveStereoAvx (xL, xR, c, n, outL, outR);
    else
        convolveStereoSse2 (xL, xR, c, n, outL, outR);
}

void FirFilterBase<double, double>::fast_convolve_pair (const double* x, const double* c, unsigned int n,
                                                        double* out) noexcept
{
    if (avxAvailable)
        convolvePairAvx (x, c, n, out);
    else
        convolvePairSse2 (x, c, n, out);
}

// Writes the older window's results to index 0 and the newer window's to index 1 on both paths.
// The paths differ in the number of passes over the coefficients, not in the values.
void FirFilterBase<double, double>::fast_convolve_stereo_pair (const double* xL, const double* xR, const double* c,
                                                               unsigned int n, double* outL, double* outR) noexcept
{
    if (avxAvailable)
    {
        convolveStereoPairAvx (xL, xR, c, n, outL, outR);
    }
    else
    {
        // Sixteen two-value sums do not fit the SSE2 registers: two passes.
        convolveStereoSse2 (xL + 1, xR + 1, c, n, outL[0], outR[0]);
        // By now outL[0] and outR[0] are written while xL and xR are still to be read, so the
        // outputs must not overlap the histories or the coefficients. The AVX path stores its
        // results after its loop, so an overlap could show up on one path and not on the other.
        convolveStereoSse2 (xL, xR, c, n, outL[1], outR[1]);
    }
}

// Scalar model of the vector kernels: a[k] plays the part of one register lane and gathers the
// products whose index is k modulo 8. It is the plainest place to read the required order of
// additions.
double FirFilterBase<double, double>::convolveBlocked (const double* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return 0.0;

    // Adding 7 and clearing the low three bits rounds up to a multiple of 8: 13 becomes 16, and 16
    // stays 16. For n = 13 the products at 13 to 15 are computed too. Zero coefficients cancel
    // them only if those inputs are finite, since zero times infinity or NaN is NaN.
    const unsigned int n8 = (n + 7u) & ~7u;
    double a[8] = {};

    for (unsigned int i = 0; i < n8; i += 8)
        for (unsigned int k = 0; k < 8; ++k)
            a[k] += x[i + k] * c[i + k];

    // The even lanes are folded first, then the odd ones, because a vector addition of two-value
    // sums keeps lane 0 and lane 1 apart. Adding a[0] + a[1] first would be equal on paper but
    // could round differently from the SSE2 and AVX kernels.
    const double lo = (a[0] + a[2]) + (a[4] + a[6]);
    const double hi = (a[1] + a[3]) + (a[5] + a[7]);
    return lo + hi;
}

// Four independent accumulators let additions overlap in the processor instead of each waiting for
// the one before. With x = 1 to 8 and all coefficients 1, they end as (1,2), (3,4), (5,6) and
// (7,8).
double FirFilterBase<double, double>::convolveSse2 (const double* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return 0.0;

    const unsigned int n8 = (n + 7u) & ~7u;
    __m128d a01 = _mm_setzero_pd();
    __m128d a23 = _mm_setzero_pd();
    __m128d a45 = _mm_setzero_pd();
    __m128d a67 = _mm_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        // Unaligned loads are needed for x, whose window may start at any value; the pair kernels,
        // for instance, also read from x + 1.
        a01 = _mm_add_pd (a01, _mm_mul_pd (_mm_loadu_pd (x + i),     _mm_loadu_pd (c + i)));
        a23 = _mm_add_pd (a23, _mm_mul_pd (_mm_loadu_pd (x + i + 2), _mm_loadu_pd (c + i + 2)));
        a45 = _mm_add_pd (a45, _mm_mul_pd (_mm_loadu_pd (x + i + 4), _mm_loadu_pd (c + i + 4)));
        a67 = _mm_add_pd (a67, _mm_mul_pd (_mm_loadu_pd (x + i + 6), _mm_loadu_pd (c + i + 6)));
    }

    // The lanes stay separate here: in the example above, (4,6) + (12,14) gives (16,20).
    const __m128d s = _mm_add_pd (_mm_add_pd (a01, a23), _mm_add_pd (a45, a67));
    // Copies the upper lane down and adds it to the lower one, lower operand first: 16 + 20 = 36.
    return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s)));
}

// Each four-value register holds two of the SSE2 accumulators side by side, positions 0-1 in its
// lower half and 2-3 in its upper half. The target must stay at plain AVX: naming FMA as well
// could let the compiler fuse the separate multiply and add, which would change the rounding.
__attribute__ ((target ("avx")))
double FirFilterBase<double, double>::convolveAvx (const double* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return 0.0;

    const unsigned int n8 = (n + 7u) & ~7u;
    // Two registers carry the same eight lanes as the four SSE2 accumulators, so each lane sees
    // the same sequence of additions.
    __m256d a0123 = _mm256_setzero_pd();
    __m256d a4567 = _mm256_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        a0123 = _mm256_add_pd (a0123, _mm256_mul_pd (_mm256_loadu_pd (x + i),     _mm256_loadu_pd (c + i)));
        a4567 = _mm256_add_pd (a4567, _mm256_mul_pd (_mm256_loadu_pd (x + i + 4), _mm256_loadu_pd (c + i + 4)));
    }

    // (0-1 + 2-3) + (4-5 + 6-7), then the two lanes: the order of the SSE2 form.
    const __m128d s0123 = _mm_add_pd (_mm256_castpd256_pd128 (a0123), _mm256_extractf128_pd (a0123, 1));
    // The upper half is extracted and added to the lower half, which restores the 4-5 + 6-7 step.
    // A horizontal-add instruction would pair neighbouring lanes instead and change the order.
    const __m128d s4567 = _mm_add_pd (_mm256_castpd256_pd128 (a4567), _mm256_extractf128_pd (a4567, 1));
    const __m128d s = _mm_add_pd (s0123, s4567);
    return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s)));
}

// Loads each coefficient pair once and applies it to both channels, while the left and right sums
// never mix. With n = 0 the outputs are still written, so callers need not clear them beforehand.
void FirFilterBase<double, double>::convolveStereoSse2 (const double* xL, const double* xR, const double* c,
                                                        unsigned int n, double& outL, double& outR) noexcept
{
    if (n == 0)
    {
        outL = outR = 0.0;
        return;
    }

    const unsigned int n8 = (n + 7u) & ~7u;
    __m128d l01 = _mm_setzero_pd(), l23 = _mm_setzero_pd(), l45 = _mm_setzero_pd(), l67 = _mm_setzero_pd();
    __m128d r01 = _mm_setzero_pd(), r23 = _mm_setzero_pd(), r45 = _mm_setzero_pd(), r67 = _mm_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        // Kept in registers because each of these is used twice, once per channel.
        const __m128d c01 = _mm_loadu_pd (c + i);
        const __m128d c23 = _mm_loadu_pd (c + i + 2);
        const __m128d c45 = _mm_loadu_pd (c + i + 4);
        const __m128d c67 = _mm_loadu_pd (c + i + 6);
        l01 = _mm_add_pd (l01, _mm_mul_pd (_mm_loadu_pd (xL + i),     c01));
        r01 = _mm_add_pd (r01, _mm_mul_pd (_mm_loadu_pd (xR + i),     c01));
        l23 = _mm_add_pd (l23, _mm_mul_pd (_mm_loadu_pd (xL + i + 2), c23));
        r23 = _mm_add_pd (r23, _mm_mul_pd (_mm_loadu_pd (xR + i + 2), c23));
        l45 = _mm_add_pd (l45, _mm_mul_pd (_mm_loadu_pd (xL + i + 4), c45));
        r45 = _mm_add_pd (r45, _mm_mul_pd (_mm_loadu_pd (xR + i + 4), c45));
        l67 = _mm_add_pd (l67, _mm_mul_pd (_mm_loadu_pd (xL + i + 6), c67));
        r67 = _mm_add_pd (r67, _mm_mul_pd (_mm_loadu_pd (xR + i + 6), c67));
    }

    const __m128d sl = _mm_add_pd (_mm_add_pd (l01, l23), _mm_add_pd (l45, l67));
    const __m128d sr = _mm_add_pd (_mm_add_pd (r01, r23), _mm_add_pd (r45, r67));
    outL = _mm_cvtsd_f64 (_mm_add_sd (sl, _mm_unpackhi_pd (sl, sl)));
    outR = _mm_cvtsd_f64 (_mm_add_sd (sr, _mm_unpackhi_pd (sr, sr)));
}

// Both windows meet the same coefficients, but the inputs are offset by one value. In effect this
// is the stereo kernel with x + 1 in the place of one channel and x in the place of the other.
void FirFilterBase<double, double>::convolvePairSse2 (const double* x, const double* c, unsigned int n,
                                                      double* out) noexcept
{
    if (n == 0)
    {
        out[0] = out[1] = 0.0;
        return;
    }

    // Window 0 starts at x + 1 (the older input), window 1 at x.
    const unsigned int n8 = (n + 7u) & ~7u;
    // The p sums belong to window 0 and the q sums to window 1, each with its own four
    // accumulators so that neither result depends on the other.
    __m128d p01 = _mm_setzero_pd(), p23 = _mm_setzero_pd(), p45 = _mm_setzero_pd(), p67 = _mm_setzero_pd();
    __m128d q01 = _mm_setzero_pd(), q23 = _mm_setzero_pd(), q45 = _mm_setzero_pd(), q67 = _mm_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        const __m128d c01 = _mm_loadu_pd (c + i);
        const __m128d c23 = _mm_loadu_pd (c + i + 2);
        const __m128d c45 = _mm_loadu_pd (c + i + 4);
        const __m128d c67 = _mm_loadu_pd (c + i + 6);
        p01 = _mm_add_pd (p01, _mm_mul_pd (_mm_loadu_pd (x + i + 1), c01));
        q01 = _mm_add_pd (q01, _mm_mul_pd (_mm_loadu_pd (x + i),     c01));
        p23 = _mm_add_pd (p23, _mm_mul_pd (_mm_loadu_pd (x + i + 3), c23));
        q23 = _mm_add_pd (q23, _mm_mul_pd (_mm_loadu_pd (x + i + 2), c23));
        p45 = _mm_add_pd (p45, _mm_mul_pd (_mm_loadu_pd (x + i + 5), c45));
        q45 = _mm_add_pd (q45, _mm_mul_pd (_mm_loadu_pd (x + i + 4), c45));
        // In the last block this load reaches x[n8], one past the rounded length. For n = 5, n8 is
        // 8 and the loop reads x[0] to x[8], nine values in all.
        p67 = _mm_add_pd (p67, _mm_mul_pd (_mm_loadu_pd (x + i + 7), c67));
        q67 = _mm_add_pd (q67, _mm_mul_pd (_mm_loadu_pd (x + i + 6), c67));
    }

    const __m128d sp = _mm_add_pd (_mm_add_pd (p01, p23), _mm_add_pd (p45, p67));
    const __m128d sq = _mm_add_pd (_mm_add_pd (q01, q23), _mm_add_pd (q45, q67));
    out[0] = _mm_cvtsd_f64 (_mm_add_sd (sp, _mm_unpackhi_pd (sp, sp)));
    out[1] = _mm_cvtsd_f64 (_mm_add_sd (sq, _mm_unpackhi_pd (sq, sq)));
}

// Does the work of the SSE2 stereo kernel with four accumulators instead of eight, each covering
// four positions of one channel.
__attribute__ ((target ("avx")))
void FirFilterBase<double, double>::convolveStereoAvx (const double* xL, const double* xR, const double* c,
                                                       unsigned int n, double& outL, double& outR) noexcept
{
    if (n == 0)
    {
        outL = outR = 0.0;
        return;
    }

    const unsigned int n8 = (n + 7u) & ~7u;
    __m256d l0123 = _mm256_setzero_pd(), l4567 = _mm256_setzero_pd();
    __m256d r0123 = _mm256_setzero_pd(), r4567 = _mm256_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        const __m256d c0123 = _mm256_loadu_pd (c + i);
        const __m256d c4567 = _mm256_loadu_pd (c + i + 4);
        l0123 = _mm256_add_pd (l0123, _mm256_mul_pd (_mm256_loadu_pd (xL + i),     c0123));
        r0123 = _mm256_add_pd (r0123, _mm256_mul_pd (_mm256_loadu_pd (xR + i),     c0123));
        l4567 = _mm256_add_pd (l4567, _mm256_mul_pd (_mm256_loadu_pd (xL + i + 4), c4567));
        r4567 = _mm256_add_pd (r4567, _mm256_mul_pd (_mm256_loadu_pd (xR + i + 4), c4567));
    }

    // Per channel the order of the mono kernel: (0-1 + 2-3) + (4-5 + 6-7), then the two lanes.
    const __m128d sl = _mm_add_pd (_mm_add_pd (_mm256_castpd256_pd128 (l0123), _mm256_extractf128_pd (l0123, 1)),
                                   _mm_add_pd (_mm256_castpd256_pd128 (l4567), _mm256_extractf128_pd (l4567, 1)));
    // The right channel is folded exactly like the left. If the two expressions drifted apart,
    // identical channels could give slightly different outputs.
    const __m128d sr = _mm_add_pd (_mm_add_pd (_mm256_castpd256_pd128 (r0123), _mm256_extractf128_pd (r0123, 1)),
                                   _mm_add_pd (_mm256_castpd256_pd128 (r4567), _mm256_extractf128_pd (r4567, 1)));
    outL = _mm_cvtsd_f64 (_mm_add_sd (sl, _mm_unpackhi_pd (sl, sl)));
    outR = _mm_cvtsd_f64 (_mm_add_sd (sr, _mm_unpackhi_pd (sr, sr)));
}

namespace
{
    /** (0-1 + 2-3) + (4-5 + 6-7), then the two lanes: the order of every kernel here. */
    __attribute__ ((target ("avx"))) inline double reduceBlocks (__m256d a0123, __m256d a4567) noexcept
    {
        // Adding the lower and upper halves gives 0-1 + 2-3. The helper carries the same AVX
        // target as its callers, which it needs for its 256-bit arguments and which lets it be
        // inlined into them.
        const __m128d s0123 = _mm_add_pd (_mm256_castpd256_pd128 (a0123), _mm256_extractf128_pd (a0123, 1));
        const __m128d s4567 = _mm_add_pd (_mm256_castpd256_pd128 (a4567), _mm256_extractf128_pd (a4567, 1));
        const __m128d s = _mm_add_pd (s0123, s4567);
        return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s)));
    }
}

// Computes four dot products in one pass. This takes eight accumulators and two coefficient
// registers, which fits the sixteen AVX registers, so each coefficient block is loaded once for
// both channels and both windows.
__attribute__ ((target ("avx")))
void FirFilterBase<double, double>::convolveStereoPairAvx (const double* xL, const double* xR, const double* c,
                                                           unsigned int n, double* outL, double* outR) noexcept
{
    if (n == 0)
    {
        outL[0] = outL[1] = outR[0] = outR[1] = 0.0;
        return;
    }

    const unsigned int n8 = (n + 7u) & ~7u;
    // In these names l or r is the channel, 0 or 1 the window (0 starts one value later in
    // memory), and a or b the positions 0-3 or 4-7 of a block.
    __m256d l0a = _mm256_setzero_pd(), l0b = _mm256_setzero_pd(), l1a = _mm256_setzero_pd(), l1b = _mm256_setzero_pd();
    __m256d r0a = _mm256_setzero_pd(), r0b = _mm256_setzero_pd(), r1a = _mm256_setzero_pd(), r1b = _mm256_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        const __m256d c0123 = _mm256_loadu_pd (c + i);
        const __m256d c4567 = _mm256_loadu_pd (c + i + 4);
        l0a = _mm256_add_pd (l0a, _mm256_mul_pd (_mm256_loadu_pd (xL + i + 1), c0123));
        r0a = _mm256_add_pd (r0a, _mm256_mul_pd (_mm256_loadu_pd (xR + i + 1), c0123));
        l1a = _mm256_add_pd (l1a, _mm256_mul_pd (_mm256_loadu_pd (xL + i),     c0123));
        r1a = _mm256_add_pd (r1a, _mm256_mul_pd (_mm256_loadu_pd (xR + i),     c0123));
        // The offset 5 is position 4 of the block plus the one-value shift of window 0. Like the
        // SSE2 pair form, this reads up to index n8 of each history.
        l0b = _mm256_add_pd (l0b, _mm256_mul_pd (_mm256_loadu_pd (xL + i + 5), c4567));
        r0b = _mm256_add_pd (r0b, _mm256_mul_pd (_mm256_loadu_pd (xR + i + 5), c4567));
        l1b = _mm256_add_pd (l1b, _mm256_mul_pd (_mm256_loadu_pd (xL + i + 4), c4567));
        r1b = _mm256_add_pd (r1b, _mm256_mul_pd (_mm256_loadu_pd (xR + i + 4), c4567));
    }

    // Each a sum must be folded with the b sum of the same channel and window; the argument order
    // also matters for keeping the 0-3 half first.
    outL[0] = reduceBlocks (l0a, l0b);
    outR[0] = reduceBlocks (r0a, r0b);
    outL[1] = reduceBlocks (l1a, l1b);
    outR[1] = reduceBlocks (r1a, r1b);
}

// Same window layout as the SSE2 pair kernel: p runs over x + 1 and q over x, each with two
// four-value accumulators.
__attribute__ ((target ("avx")))
void FirFilterBase<double, double>::convolvePairAvx (const double* x, const double* c, unsigned int n,
                                                     double* out) noexcept
{
    if (n == 0)
    {
        out[0] = out[1] = 0.0;
        return;
    }

    const unsigned int n8 = (n + 7u) & ~7u;
    __m256d p0123 = _mm256_setzero_pd(), p4567 = _mm256_setzero_pd();
    __m256d q0123 = _mm256_setzero_pd(), q4567 = _mm256_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        const __m256d c0123 = _mm256_loadu_pd (c + i);
        const __m256d c4567 = _mm256_loadu_pd (c + i + 4);
        p0123 = _mm256_add_pd (p0123, _mm256_mul_pd (_mm256_loadu_pd (x + i + 1), c0123));
        q0123 = _mm256_add_pd (q0123, _mm256_mul_pd (_mm256_loadu_pd (x + i),     c0123));
        p4567 = _mm256_add_pd (p4567, _mm256_mul_pd (_mm256_loadu_pd (x + i + 5), c4567));
        q4567 = _mm256_add_pd (q4567, _mm256_mul_pd (_mm256_loadu_pd (x + i + 4), c4567));
    }

    out[0] = reduceBlocks (p0123, p4567);
    out[1] = reduceBlocks (q0123, q4567);
}

//==============================================================================
void FirFilterBase<double, double>::fast_convolve_p3 (const double* x, const double* c, unsigned int n,
                                                      double& out0, double& out1, double& out2) noexcept
{
    // Per phase two partial sums (inputs 0-1 and 2-3 of each group of four).
    __m128d a0 = _mm_setzero_pd(), b0 = _mm_setzero_pd();
    __m128d a1 = _mm_setzero_pd(), b1 = _mm_setzero_pd();
    __m128d a2 = _mm_setzero_pd(), b2 = _mm_setzero_pd();

    // Rounds up to whole groups of 12 coefficients: n = 30 gives 41 / 12 = 3 blocks, which read
    // c[0] to c[35] and x[0] to x[11]. With n = 0 there are no blocks and the zeroed sums give 0,
    // so no early return is needed.
    const unsigned int blocks = (n + 11u) / 12u;

    // The input moves on by 4 while the coefficients move on by 12, because three groups of four
    // coefficients, one per phase, are applied to the same four inputs.
    for (unsigned int b = 0; b < blocks; ++b, x += 4, c += 12)
    {
        const __m128d x01 = _mm_loadu_pd (x);
        const __m128d x23 = _mm_loadu_pd (x + 2);
        a0 = _mm_add_pd (a0, _mm_mul_pd (x01, _mm_loadu_pd (c)));
        b0 = _mm_add_pd (b0, _mm_mul_pd (x23, _mm_loadu_pd (c + 2)));
        a1 = _mm_add_pd (a1, _mm_mul_pd (x01, _mm_loadu_pd (c + 4)));
        b1 = _mm_add_pd (b1, _mm_mul_pd (x23, _mm_loadu_pd (c + 6)));
        a2 = _mm_add_pd (a2, _mm_mul_pd (x01, _mm_loadu_pd (c + 8)));
        b2 = _mm_add_pd (b2, _mm_mul_pd (x23, _mm_loadu_pd (c + 10)));
    }

    // Adds the two lanes of one phase. As a and b were added first, positions 0 and 2 of the
    // groups are joined before they meet 1 and 3. There is no AVX variant, so this order has no
    // counterpart to match.
    const auto horizontal = [] (__m128d s) { return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s))); };
    out0 = horizontal (_mm_add_pd (a0, b0));
    out1 = horizontal (_mm_add_pd (a1, b1));
    out2 = horizontal (_mm_add_pd (a2, b2));
}

//==============================================================================
namespace
{
    // Reads sixteen bytes as two doubles, so S_Sample must consist of exactly two adjacent
    // doubles; an extra member would break both this load and the stepping of x. The unaligned
    // load puts no demand on the address.
    inline __m128d loadStereo (const S_Sample* x) noexcept
    {
        return _mm_loadu_pd (reinterpret_cast<const double*> (x));
    }

    // Takes the centre from the true length, not the rounded one: n = 47 gives index 23, whereas
    // the padded length 48 would give 24 and pick the wrong tap. Callers rule out n = 0 first, as
    // it would still read element 0.
    inline __m128d centreTerm (const S_Sample* x, const double* c, unsigned int n) noexcept
    {
        const unsigned int m = n / 2;
        return _mm_mul_pd (loadStereo (x + m), _mm_set1_pd (c[m]));
    }
}

// One accumulator for each position modulo 4. The lanes are the two channels and are never added
// together, so no horizontal sum follows.
S_Sample FirFilterBase<S_Sample, double>::fast_convolve (const S_Sample* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return {};

    const unsigned int n4 = (n + 3u) & ~3u;
    __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd(), a2 = _mm_setzero_pd(), a3 = _mm_setzero_pd();

    for (unsigned int i = 0; i < n4; i += 4)
    {
        const __m128d c01 = _mm_loadu_pd (c + i);
        const __m128d c23 = _mm_loadu_pd (c + i + 2);
        // Unpacking a register with itself doubles one coefficient: (c0, c1) becomes (c0, c0) here
        // and (c1, c1) on the next line, so both channels get the same factor.
        a0 = _mm_add_pd (a0, _mm_mul_pd (loadStereo (x + i), _mm_unpacklo_pd (c01, c01)));
        a1 = _mm_add_pd (a1, _mm_mul_pd (loadStereo (x + i + 1), _mm_unpackhi_pd (c01, c01)));
        a2 = _mm_add_pd (a2, _mm_mul_pd (loadStereo (x + i + 2), _mm_unpacklo_pd (c23, c23)));
        a3 = _mm_add_pd (a3, _mm_mul_pd (loadStereo (x + i + 3), _mm_unpackhi_pd (c23, c23)));
    }

    return S_Sample (_mm_add_pd (_mm_add_pd (a0, a1), _mm_add_pd (a2, a3)));
}

// Skips the even positions altogether, which halves the multiplications; a nonzero even
// coefficient other than the centre is silently ignored. For n = 47 the centre is 23, which the
// loop has covered. For n = 45 it is 22, which has to be added separately.
S_Sample FirFilterBase<S_Sample, double>::fast_convolve02 (const S_Sample* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return {};

    const unsigned int n4 = (n + 3u) & ~3u;
    __m128d a1 = _mm_setzero_pd(), a3 = _mm_setzero_pd();

    for (unsigned int i = 0; i < n4; i += 4)
    {
        a1 = _mm_add_pd (a1, _mm_mul_pd (loadStereo (x + i + 1), _mm_set1_pd (c[i + 1])));
        a3 = _mm_add_pd (a3, _mm_mul_pd (loadStereo (x + i + 3), _mm_set1_pd (c[i + 3])));
    }

    __m128d sum = _mm_add_pd (a1, a3);

    // The centre joins the sum unless the loop above already took it.
    if (((n / 2) & 1u) == 0)
        sum = _mm_add_pd (sum, centreTerm (x, c, n));

    return S_Sample (sum);
}

// Leaves out the positions 0, 4, 8 and so on, saving a quarter of the multiplications.
// Coefficients there are ignored unless one is the centre.
S_Sample FirFilterBase<S_Sample, double>::fast_convolve04 (const S_Sample* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return {};

    const unsigned int n4 = (n + 3u) & ~3u;
    __m128d a1 = _mm_setzero_pd(), a2 = _mm_setzero_pd(), a3 = _mm_setzero_pd();

    for (unsigned int i = 0; i < n4; i += 4)
    {
        const __m128d c23 = _mm_loadu_pd (c + i + 2);
        a1 = _mm_add_pd (a1, _mm_mul_pd (loadStereo (x + i + 1), _mm_set1_pd (c[i + 1])));
        a2 = _mm_add_pd (a2, _mm_mul_pd (loadStereo (x + i + 2), _mm_unpacklo_pd (c23, c23)));
        a3 = _mm_add_pd (a3, _mm_mul_pd (loadStereo (x + i + 3), _mm_unpackhi_pd (c23, c23)));
    }

    // This order differs from that of the full form, so the two may differ in the last bits even
    // when the skipped coefficients are all zero.
    __m128d sum = _mm_add_pd (_mm_add_pd (a1, a2), a3);

    // Tests whether the centre is a multiple of 4, the one case the loop leaves out. For n = 49
    // the centre is 24 and is added here; for n = 45 it is 22, already in a2, and adding it again
    // would count it twice.
    if (((n / 2) & 3u) == 0)
        sum = _mm_add_pd (sum, centreTerm (x, c, n));

    return S_Sample (sum);
}

void FirFilterBase<S_Sample, double>::fast_convolve_p3 (const S_Sample* x, const double* c, unsigned int n,
                                                        S_Sample& out0, S_Sample& out1, S_Sample& out2) noexcept
{
    // Per phase two partial sums (even and odd inputs of each group of four).
    __m128d acc[3][2] = {};
    const unsigned int blocks = (n + 11u) / 12u;

    for (unsigned int b = 0; b < blocks; ++b, x += 4, c += 12)
    {
        // The four stereo inputs are loaded once per block and reused by all three phases.
        const __m128d x0 = loadStereo (x), x1 = loadStereo (x + 1), x2 = loadStereo (x + 2), x3 = loadStereo (x + 3);

        for (int p = 0; p < 3; ++p)
        {
            // Phase p owns the four coefficients starting at 4 * p within the block, so phase 2
            // reads c[8] to c[11].
            const __m128d c01 = _mm_loadu_pd (c + 4 * p);
            const __m128d c23 = _mm_loadu_pd (c + 4 * p + 2);
            acc[p][0] = _mm_add_pd (acc[p][0], _mm_mul_pd (x0, _mm_unpacklo_pd (c01, c01)));
            acc[p][1] = _mm_add_pd (acc[p][1], _mm_mul_pd (x1, _mm_unpackhi_pd (c01, c01)));
            // Input 2 joins the sum that already holds input 0, and input 3 joins that of input 1.
            // Each phase thus has two dependency chains, and the order of these four lines fixes
            // the rounding.
            acc[p][0] = _mm_add_pd (acc[p][0], _mm_mul_pd (x2, _mm_unpacklo_pd (c23, c23)));
            acc[p][1] = _mm_add_pd (acc[p][1], _mm_mul_pd (x3, _mm_unpackhi_pd (c23, c23)));
        }
    }

    out0 = S_Sample (_mm_add_pd (acc[0][0], acc[0][1]));
    out1 = S_Sample (_mm_add_pd (acc[1][0], acc[1][1]));
    out2 = S_Sample (_mm_add_pd (acc[2][0], acc[2][1]));
}

//==============================================================================
namespace
{
    // Folds four lanes into one value: (1, 2, 3, 4) gives 1 + 3 = 4 and 2 + 4 = 6, then 10.
    inline float horizontalSum (__m128 s) noexcept
    {
        const __m128 t = _mm_add_ps (s, _mm_movehl_ps (s, s));          // (0 + 2, 1 + 3, ...)
        return _mm_cvtss_f32 (_mm_add_ss (t, _mm_shuffle_ps (t, t, 1)));
    }
}

float FirFilterBase<float, float>::fast_convolve (const float* x, const float* c, unsigned int n) noexcept
{
    if (n == 0)
        return 0.0f;

    // Blocks here are 16 values, twice those of the double kernels, so padding to 8 is not enough:
    // n = 20 becomes 32, and c[20] to c[31] must be zero.
    const unsigned int n16 = (n + 15u) & ~15u;
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();

    for (unsigned int i = 0; i < n16; i += 16)
    {
        a0 = _mm_add_ps (a0, _mm_mul_ps (_mm_loadu_ps (x + i),      _mm_loadu_ps (c + i)));
        a1 = _mm_add_ps (a1, _mm_mul_ps (_mm_loadu_ps (x + i + 4),  _mm_loadu_ps (c + i + 4)));
        a2 = _mm_add_ps (a2, _mm_mul_ps (_mm_loadu_ps (x + i + 8),  _mm_loadu_ps (c + i + 8)));
        a3 = _mm_add_ps (a3, _mm_mul_ps (_mm_loadu_ps (x + i + 12), _mm_loadu_ps (c + i + 12)));
    }

    return horizontalSum (_mm_add_ps (_mm_add_ps (a0, a1), _mm_add_ps (a2, a3)));
}

// One register holds all four inputs of a block, so a single accumulator per phase is enough, and
// its lanes are added together once the loop is done.
void FirFilterBase<float, float>::fast_convolve_p3 (const float* x, const float* c, unsigned int n,
                                                    float& out0, float& out1, float& out2) noexcept
{
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps();
    const unsigned int blocks = (n + 11u) / 12u;

    for (unsigned int b = 0; b < blocks; ++b, x += 4, c += 12)
    {
        const __m128 xv = _mm_loadu_ps (x);
        a0 = _mm_add_ps (a0, _mm_mul_ps (xv, _mm_loadu_ps (c)));
        a1 = _mm_add_ps (a1, _mm_mul_ps (xv, _mm_loadu_ps (c + 4)));
        a2 = _mm_add_ps (a2, _mm_mul_ps (xv, _mm_loadu_ps (c + 8)));
    }

    out0 = horizontalSum (a0);
    out1 = horizontalSum (a1);
    out2 = horizontalSum (a2);
}

//==============================================================================
void FirFilterBase<F_Sample, float>::fast_convolve_p3 (const F_Sample* x, const float* c, unsigned int n,
                                                       F_Sample& out0, F_Sample& out1, F_Sample& out2) noexcept
{
    // Four input pairs are two registers (l0 r0 l1 r1) and (l2 r2 l3 r3); each
    // coefficient is doubled to meet both values of its pair.
    __m128 acc[3][2] = {};
    const unsigned int blocks = (n + 11u) / 12u;
    // Viewing the pairs as plain floats requires F_Sample to be exactly two adjacent floats. The
    // pointer then advances by 8 floats per block, which is four pairs.
    const float* xf = reinterpret_cast<const float*> (x);

    for (unsigned int b = 0; b < blocks; ++b, xf += 8, c += 12)
    {
        const __m128 x01 = _mm_loadu_ps (xf);
        const __m128 x23 = _mm_loadu_ps (xf + 4);

        for (int p = 0; p < 3; ++p)
        {
            const __m128 cp = _mm_loadu_ps (c + 4 * p);
            // Turns (c0, c1, c2, c3) into (c0, c0, c1, c1), which lines up with l0 r0 l1 r1; the
            // next line makes (c2, c2, c3, c3) for the other two pairs.
            acc[p][0] = _mm_add_ps (acc[p][0], _mm_mul_ps (x01, _mm_unpacklo_ps (cp, cp)));
            acc[p][1] = _mm_add_ps (acc[p][1], _mm_mul_ps (x23, _mm_unpackhi_ps (cp, cp)));
        }
    }

    // Folds the four pairs' worth of sums down to one pair, adding left to left and right to
    // right.
    const auto pairSum = [] (__m128 a, __m128 b)
    {
        const __m128 s = _mm_add_ps (a, b);                               // (l, r, l, r)
        const __m128 t = _mm_add_ps (s, _mm_movehl_ps (s, s));
        alignas (16) float v[4];
        // This store requires a 16-byte aligned address, hence the alignas on v. Just the two
        // lowest lanes are used; the upper two hold leftovers of the fold.
        _mm_store_ps (v, t);
        return F_Sample (v[0], v[1]);
    };

    out0 = pairSum (acc[0][0], acc[0][1]);
    out1 = pairSum (acc[1][0], acc[1][1]);
    out2 = pairSum (acc[2][0], acc[2][1]);
}
