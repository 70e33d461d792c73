/*
 * Checks the FIR dot-product kernels for mono, stereo and three-phase coefficient layouts against
 * plain long double sums. A test fills buffers with seeded random values, runs a kernel over a
 * range of lengths and sample offsets, and hands the result with the matching naive sum to
 * closeTo, whose bound grows with the length and the size of the terms. In these sweeps the
 * coefficients past the length are zero, so a kernel may read on to the end of a block without
 * changing its sum. Kernels that must agree to the last bit are compared with EXPECT_EQ instead.
 */
#include "FilterTestSupport.h"
#include "FirAlignedBuffer.h"
#include "FirFilterHalfBandBase.h"
#include "vfilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace FilterTestSupport;

namespace
{
    // Lengths on and beside block boundaries, such as 15, 16 and 17, exercise full blocks as well
    // as remainders. 125 is the tap count the half-band test below uses, and 62 is the number of
    // its odd taps.
    const unsigned int lengths[] { 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 24, 31, 36, 62, 64, 100, 125, 127, 128, 129 };

    // The largest demand is the 384 coefficients of the three-phase test; the sample side needs
    // about 128 values plus the offset. Raise this before adding longer lengths.
    constexpr std::size_t room = 512; // every buffer holds more than the longest read

    /** An aligned buffer of random values of which the first `zeroFrom` are kept and the rest zeroed. */
    template <typename Value>
    struct Buffer
    {
        FirAlignedBuffer<Value> data { room };

        Buffer (unsigned seed, std::size_t keep = room)
        {
            const auto v = randomValues (room, seed);
            // The zeros from `keep` on make block reads past the end harmless to the sum, while a
            // kernel that drops a term before `keep` still gives a wrong result.
            for (std::size_t i = 0; i < room; ++i)
                data[i] = i < keep ? (Value) v[i] : Value (0);
        }
    };

    /** Sum of x[i] c[i] for the indices `use` admits, and the sum of magnitudes for the rounding bound. */
    struct Naive
    {
        // The magnitude adds absolute products, so terms that cancel in the sum still widen the
        // error bound. With products 1 and -1 the sum is 0 but the magnitude is 2.
        long double sum = 0, magnitude = 0;

        void add (double x, double c)
        {
            sum += (long double) x * (long double) c;
            magnitude += std::abs ((long double) x * (long double) c);
        }
    };

    template <typename X, typename C>
    Naive naiveDot (const X* x, const C* c, unsigned int n, const std::function<bool (unsigned int)>& use)
    {
        // Terms are added singly in index order. A blocked kernel adds them in another order, so
        // its result may differ from this sum by rounding, which is why closeTo compares them and
        // not EXPECT_EQ.
        Naive r;
        for (unsigned int i = 0; i < n; ++i)
            if (use (i))
                r.add ((double) x[i], (double) c[i]);
        return r;
    }

    /** A blocked sum of n products is within n ulps-of-the-magnitude of the exact sum. */
    ::testing::AssertionResult closeTo (double got, const Naive& expected, unsigned int n, double epsilon)
    {
        // For n = 125, a magnitude of 10 and the double epsilon the bound is 127 * 1.11e-16 * 10,
        // about 1.4e-13. The tiny last term keeps it above zero when all products are zero. A NaN
        // result fails, since its comparison is false.
        const double bound = (double) (n + 2) * epsilon * (double) expected.magnitude + 1e-300;
        if (std::abs (got - (double) expected.sum) <= bound)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << got << " vs " << (double) expected.sum << " (bound " << bound << ")";
    }

    // These are 2^-53 and 2^-24, the largest relative error of one correctly rounded operation,
    // and so half of what std::numeric_limits calls epsilon.
    constexpr double doubleEpsilon = 1.1102230246251565e-16;
    constexpr double floatEpsilon = 5.9604644775390625e-08;

    bool every (unsigned int) { return true; }
}

//==============================================================================
TEST (FirKernels, MonoDoubleFormsEqualANaiveDotProductAndEachOther)
{
    using K = FirFilterBase<double, double>;
    const Buffer<double> x (1);

    for (const unsigned int n : lengths)
    {
        const Buffer<double> c (2, n);

        // Moving only the samples by 0 to 3 doubles takes them off 16- and 32-byte boundaries
        // while the coefficients stay at the start of their buffer.
        for (const std::size_t offset : { 0, 1, 2, 3 })
        {
            SCOPED_TRACE ("n " + std::to_string (n) + " offset " + std::to_string (offset));
            const double* xp = x.data.get() + offset;
            const double plain = K::fast_convolve (xp, c.data.get(), n);

            EXPECT_TRUE (closeTo (plain, naiveDot (xp, c.data.get(), n, every), n, doubleEpsilon));
            // The mono 02 and 04 forms may not skip terms as the stereo ones do: the even
            // coefficients are random here, so leaving them out would break this equality.
            EXPECT_EQ (K::fast_convolve02 (xp, c.data.get(), n), plain);
            EXPECT_EQ (K::fast_convolve04 (xp, c.data.get(), n), plain);
        }
    }

    EXPECT_EQ (K::fast_convolve (x.data.get(), x.data.get(), 0), 0.0);
}

TEST (FirKernels, FloatFormsEqualANaiveDotProductAlignedOrNot)
{
    using K = FirFilterBase<float, float>;
    const Buffer<float> x (3);

    for (const unsigned int n : lengths)
    {
        const Buffer<float> c (4, n);

        for (const std::size_t offset : { 0, 1, 2, 3 })
        {
            SCOPED_TRACE ("n " + std::to_string (n) + " offset " + std::to_string (offset));
            const float* xp = x.data.get() + offset;
            const float plain = K::fast_convolve (xp, c.data.get(), n);

            // Floats convert to double exactly and the naive sum runs in long double, so
            // practically all of the error measured here is the kernel's own float rounding.
            EXPECT_TRUE (closeTo (plain, naiveDot (xp, c.data.get(), n, every), n, floatEpsilon));
            EXPECT_EQ (K::fast_convolve02 (xp, c.data.get(), n), plain);
            EXPECT_EQ (K::fast_convolve04 (xp, c.data.get(), n), plain);
        }
    }

    EXPECT_EQ (K::fast_convolve (x.data.get(), x.data.get(), 0), 0.0f);
}

namespace
{
    /** Stereo input as two mono lanes, for the naive sums. */
    struct StereoBuffer
    {
        FirAlignedBuffer<S_Sample> data { room };
        std::vector<double> left, right;

        // The lanes come from neighbouring seeds, so a kernel that swaps or mixes left and right
        // cannot pass by chance. They are kept as separate vectors because naiveDot works on one
        // lane at a time.
        explicit StereoBuffer (unsigned seed) : left (randomValues (room, seed)), right (randomValues (room, seed + 1))
        {
            for (std::size_t i = 0; i < room; ++i)
                data[i] = S_Sample (left[i], right[i]);
        }
    };

    struct StereoForm
    {
        const char* name;
        S_Sample (*kernel) (const S_Sample*, const double*, unsigned int);
        std::function<bool (unsigned int i, unsigned int n)> uses; // which terms the form sums
    };

    // With n = 9 the centre is index 4: the half-band form sums 1, 3, 4, 5, 7 and the quarter-band
    // form 1 to 7. With n = 7 the centre is 3, already an odd term, and must not be added twice.
    const StereoForm stereoForms[] {
        { "plain", FirFilterBase<S_Sample, double>::fast_convolve, [] (unsigned int, unsigned int) { return true; } },
        // Half-band: odd terms and the centre, the centre once even when it is odd.
        { "half-band", FirFilterBase<S_Sample, double>::fast_convolve02,
          [] (unsigned int i, unsigned int n) { return (i % 2) == 1 || i == n / 2; } },
        // Quarter-band: every term but those at multiples of 4, and the centre.
        { "quarter-band", FirFilterBase<S_Sample, double>::fast_convolve04,
          [] (unsigned int i, unsigned int n) { return (i % 4) != 0 || i == n / 2; } },
    };
}

TEST (FirKernels, StereoFormsEqualNaiveSumsOverTheTermsTheyUse)
{
    const StereoBuffer x (5);

    for (const auto& form : stereoForms)
    {
        for (const unsigned int n : lengths)
        {
            // All coefficients random (those a form skips must not count), zero past n.
            const Buffer<double> c (6, n);

            for (const std::size_t offset : { 0, 1, 3 })
            {
                SCOPED_TRACE (std::string (form.name) + " n " + std::to_string (n) + " offset " + std::to_string (offset));
                // Fixes n so that the two-argument rule fits the one-argument predicate naiveDot
                // expects. Both lanes are then summed over the same terms.
                const auto use = [&form, n] (unsigned int i) { return form.uses (i, n); };
                const S_Sample got = form.kernel (x.data.get() + offset, c.data.get(), n);

                EXPECT_TRUE (closeTo (got.left(), naiveDot (x.left.data() + offset, c.data.get(), n, use), n, doubleEpsilon));
                EXPECT_TRUE (closeTo (got.right(), naiveDot (x.right.data() + offset, c.data.get(), n, use), n, doubleEpsilon));
            }
        }

        // At n = 0 the centre index n / 2 is 0, so a form that added its centre without checking
        // the length would return x[0] * c[0] instead of zero.
        const S_Sample empty = form.kernel (x.data.get(), x.left.data(), 0);
        EXPECT_EQ (empty.left(), 0.0);
        EXPECT_EQ (empty.right(), 0.0);
    }
}

TEST (FirKernels, HalfBandFormOfATrueHalfBandFilterEqualsTheFullDotProduct)
{
    // The resamplers' 125-tap design: zero even taps but the centre.
    const auto taps = FirFilterHalfBandBase<double, double>::designTaps (125);
    // 128 is 125 rounded up to a multiple of 8, which leaves three places after the last tap.
    FirAlignedBuffer<double> c (128);
    for (std::size_t i = 0; i < taps.size(); ++i)
        c[i] = taps[i];

    const StereoBuffer x (9);
    // Leaving out taps that are zero does not change the exact sum, but the two forms may group
    // their additions differently, hence a tolerance and not equality.
    const S_Sample half = FirFilterBase<S_Sample, double>::fast_convolve02 (x.data.get(), c.get(), 125);
    const S_Sample full = FirFilterBase<S_Sample, double>::fast_convolve (x.data.get(), c.get(), 125);
    EXPECT_NEAR (half.left(), full.left(), 1e-14);
    EXPECT_NEAR (half.right(), full.right(), 1e-14);
}

//==============================================================================
namespace
{
    /** The three naive sums of a three-phase layout: groups of four coefficients per phase, in turn. */
    template <typename X, typename C>
    std::array<Naive, 3> naiveThreePhase (const X* x, const C* c, unsigned int n)
    {
        std::array<Naive, 3> r;
        for (unsigned int j = 0; j < n; ++j)
        {
            // For j = 17 this gives block 1, phase 1 and k = 1, so c[17] multiplies x[5]. The same
            // x[5] also meets c[13] in phase 0 and c[21] in phase 2.
            const unsigned int block = j / 12, phase = (j % 12) / 4, k = j % 4;
            r[phase].add ((double) x[4 * block + k], (double) c[j]);
        }
        return r;
    }

    // Lengths that are not multiples of 12 end inside a block: 4 feeds phase 0 alone, 11 leaves
    // phase 2 one coefficient short, and 13 starts a second block with a single value.
    const unsigned int threePhaseLengths[] { 0, 4, 11, 12, 13, 24, 36, 60, 96, 100, 192, 384 };
}

TEST (FirKernels, ThreePhaseFormsEqualThreeNaiveSumsOverTheInterleavedCoefficients)
{
    const Buffer<double> xd (31);
    const Buffer<float> xf (32);
    const StereoBuffer xs (33);

    FirAlignedBuffer<F_Sample> xfs (room);
    const auto fl = randomValues (room, 34), fr = randomValues (room, 35);
    // Rounding to float first lets the naive sums use the very values the kernel reads, so the
    // conversion of the inputs does not eat into the float bound.
    std::vector<float> flf (fl.begin(), fl.end()), frf (fr.begin(), fr.end());
    for (std::size_t i = 0; i < room; ++i)
        xfs[i] = F_Sample (flf[i], frf[i]);

    for (const unsigned int n : threePhaseLengths)
    {
        const Buffer<double> cd (36, n);
        const Buffer<float> cf (37, n);

        for (const std::size_t offset : { 0, 1 })
        {
            SCOPED_TRACE ("n " + std::to_string (n) + " offset " + std::to_string (offset));
            // An upper limit for the products in one phase. For n = 100, phase 0 gets 8 * 4 + 4 =
            // 36 of them and the formula gives 37.
            const unsigned int terms = n / 3 + 4;

            double d[3];
            FirFilterBase<double, double>::fast_convolve_p3 (xd.data.get() + offset, cd.data.get(), n, d[0], d[1], d[2]);
            const auto expectD = naiveThreePhase (xd.data.get() + offset, cd.data.get(), n);

            float f[3];
            FirFilterBase<float, float>::fast_convolve_p3 (xf.data.get() + offset, cf.data.get(), n, f[0], f[1], f[2]);
            const auto expectF = naiveThreePhase (xf.data.get() + offset, cf.data.get(), n);

            S_Sample s[3];
            FirFilterBase<S_Sample, double>::fast_convolve_p3 (xs.data.get() + offset, cd.data.get(), n, s[0], s[1], s[2]);
            const auto expectSL = naiveThreePhase (xs.left.data() + offset, cd.data.get(), n);
            const auto expectSR = naiveThreePhase (xs.right.data() + offset, cd.data.get(), n);

            F_Sample p[3];
            FirFilterBase<F_Sample, float>::fast_convolve_p3 (xfs.get() + offset, cf.data.get(), n, p[0], p[1], p[2]);
            const auto expectPL = naiveThreePhase (flf.data() + offset, cf.data.get(), n);
            const auto expectPR = naiveThreePhase (frf.data() + offset, cf.data.get(), n);

            for (int phase = 0; phase < 3; ++phase)
            {
                SCOPED_TRACE ("phase " + std::to_string (phase));
                EXPECT_TRUE (closeTo (d[phase], expectD[(std::size_t) phase], terms, doubleEpsilon));
                EXPECT_TRUE (closeTo (f[phase], expectF[(std::size_t) phase], terms, floatEpsilon));
                EXPECT_TRUE (closeTo (s[phase].left(), expectSL[(std::size_t) phase], terms, doubleEpsilon));
                EXPECT_TRUE (closeTo (s[phase].right(), expectSR[(std::size_t) phase], terms, doubleEpsilon));
                EXPECT_TRUE (closeTo (p[phase].left(), expectPL[(std::size_t) phase], terms, floatEpsilon));
                EXPECT_TRUE (closeTo (p[phase].right(), expectPR[(std::size_t) phase], terms, floatEpsilon));
            }
        }
    }
}
