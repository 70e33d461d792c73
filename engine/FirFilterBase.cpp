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
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }

    // Zero-initialised before any dynamic initialiser runs, so a call made
    // earlier simply takes the SSE2 road.
    const bool avxAvailable = detectAvx();
}

bool FirFilterBase<double, double>::hasAvx() noexcept
{
    return avxAvailable;
}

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
        convolveStereoSse2 (xL, xR, c, n, outL[1], outR[1]);
    }
}

double FirFilterBase<double, double>::convolveBlocked (const double* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return 0.0;

    const unsigned int n8 = (n + 7u) & ~7u;
    double a[8] = {};

    for (unsigned int i = 0; i < n8; i += 8)
        for (unsigned int k = 0; k < 8; ++k)
            a[k] += x[i + k] * c[i + k];

    const double lo = (a[0] + a[2]) + (a[4] + a[6]);
    const double hi = (a[1] + a[3]) + (a[5] + a[7]);
    return lo + hi;
}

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
        a01 = _mm_add_pd (a01, _mm_mul_pd (_mm_loadu_pd (x + i),     _mm_loadu_pd (c + i)));
        a23 = _mm_add_pd (a23, _mm_mul_pd (_mm_loadu_pd (x + i + 2), _mm_loadu_pd (c + i + 2)));
        a45 = _mm_add_pd (a45, _mm_mul_pd (_mm_loadu_pd (x + i + 4), _mm_loadu_pd (c + i + 4)));
        a67 = _mm_add_pd (a67, _mm_mul_pd (_mm_loadu_pd (x + i + 6), _mm_loadu_pd (c + i + 6)));
    }

    const __m128d s = _mm_add_pd (_mm_add_pd (a01, a23), _mm_add_pd (a45, a67));
    return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s)));
}

__attribute__ ((target ("avx")))
double FirFilterBase<double, double>::convolveAvx (const double* x, const double* c, unsigned int n) noexcept
{
    if (n == 0)
        return 0.0;

    const unsigned int n8 = (n + 7u) & ~7u;
    __m256d a0123 = _mm256_setzero_pd();
    __m256d a4567 = _mm256_setzero_pd();

    for (unsigned int i = 0; i < n8; i += 8)
    {
        a0123 = _mm256_add_pd (a0123, _mm256_mul_pd (_mm256_loadu_pd (x + i),     _mm256_loadu_pd (c + i)));
        a4567 = _mm256_add_pd (a4567, _mm256_mul_pd (_mm256_loadu_pd (x + i + 4), _mm256_loadu_pd (c + i + 4)));
    }

    // (0-1 + 2-3) + (4-5 + 6-7), then the two lanes: the order of the SSE2 form.
    const __m128d s0123 = _mm_add_pd (_mm256_castpd256_pd128 (a0123), _mm256_extractf128_pd (a0123, 1));
    const __m128d s4567 = _mm_add_pd (_mm256_castpd256_pd128 (a4567), _mm256_extractf128_pd (a4567, 1));
    const __m128d s = _mm_add_pd (s0123, s4567);
    return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s)));
}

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
        p67 = _mm_add_pd (p67, _mm_mul_pd (_mm_loadu_pd (x + i + 7), c67));
        q67 = _mm_add_pd (q67, _mm_mul_pd (_mm_loadu_pd (x + i + 6), c67));
    }

    const __m128d sp = _mm_add_pd (_mm_add_pd (p01, p23), _mm_add_pd (p45, p67));
    const __m128d sq = _mm_add_pd (_mm_add_pd (q01, q23), _mm_add_pd (q45, q67));
    out[0] = _mm_cvtsd_f64 (_mm_add_sd (sp, _mm_unpackhi_pd (sp, sp)));
    out[1] = _mm_cvtsd_f64 (_mm_add_sd (sq, _mm_unpackhi_pd (sq, sq)));
}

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
        const __m128d s0123 = _mm_add_pd (_mm256_castpd256_pd128 (a0123), _mm256_extractf128_pd (a0123, 1));
        const __m128d s4567 = _mm_add_pd (_mm256_castpd256_pd128 (a4567), _mm256_extractf128_pd (a4567, 1));
        const __m128d s = _mm_add_pd (s0123, s4567);
        return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s)));
    }
}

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
        l0b = _mm256_add_pd (l0b, _mm256_mul_pd (_mm256_loadu_pd (xL + i + 5), c4567));
        r0b = _mm256_add_pd (r0b, _mm256_mul_pd (_mm256_loadu_pd (xR + i + 5), c4567));
        l1b = _mm256_add_pd (l1b, _mm256_mul_pd (_mm256_loadu_pd (xL + i + 4), c4567));
        r1b = _mm256_add_pd (r1b, _mm256_mul_pd (_mm256_loadu_pd (xR + i + 4), c4567));
    }

    outL[0] = reduceBlocks (l0a, l0b);
    outR[0] = reduceBlocks (r0a, r0b);
    outL[1] = reduceBlocks (l1a, l1b);
    outR[1] = reduceBlocks (r1a, r1b);
}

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
