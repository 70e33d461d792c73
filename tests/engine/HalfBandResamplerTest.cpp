/*
 * Tests the half-band up- and downsampling stages, the convolution kernels under them, and whole
 * oversampling chains that go up and straight back down. Kernels are first tied to a naive sum and
 * then to each other bit for bit, stages are compared with a convolution over the full input, and
 * paired or stereo calls must equal single calls. Stages keep a history between calls, so samples
 * have to arrive in time order, and each sequence under comparison needs its own stage objects.
 */
#include "Downsampler2xBase.h"
#include "Downsampler4xBase.h"
#include "FirFilterBase.h"
#include "FirFilterHalfBandBase.h"
#include "Upsampler4xBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
    using HalfBand = FirFilterHalfBandBase<double, double>;
    using Kernel = FirFilterBase<double, double>;

    // A fixed seed makes a run repeatable, but the standard leaves the algorithm of
    // uniform_real_distribution to the library. Expected results are therefore computed from the
    // returned values and not written down as constants.
    std::vector<double> noise (std::size_t count, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (-1.0, 1.0);
        std::vector<double> v (count);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    /** One oversampling road with an identity in the middle, built the way the engine chains its stages. */
    class Road
    {
    public:
        // Factors 2, 4 and 8 select a chain; with another value process returns its input
        // unchanged.
        explicit Road (int factorToUse) : factor (factorToUse) {}

        // Takes one host-rate sample and returns one. `sub` holds the samples at the high rate, 8
        // at most, and nothing is done to them between the way up and the way down.
        double process (double x) noexcept
        {
            double sub[8];

            switch (factor)
            {
                case 2:
                    up2.processSample (x, sub);
                    return down2.processSample (sub);
                case 4:
                    up4.processSample (x, sub);
                    return down4.processSample (sub);
                case 8:
                {
                    double half[2];
                    up2.processSample (x, half);
                    // Both halves pass through the same stateful 4x stage, so the earlier one must
                    // go first. Its four outputs fill sub[0] to sub[3], the later one's sub[4] to
                    // sub[7].
                    up4For8.processSample (half[0], sub);
                    up4For8.processSample (half[1], sub + 4);
                    // Initialisers inside braces are evaluated from left to right, so the earlier
                    // four samples reach down4For8 first. Passing both calls as arguments of one
                    // function would not guarantee that order.
                    const double mid[2] = { down4For8.processSample (sub), down4For8.processSample (sub + 4) };
                    return down2.processSample (mid);
                }
                default:
                    return x;
            }
        }

        // Clears the stages of all three chains, whichever factor is in use, so a new stage added
        // to the class has to be added here too.
        void reset() noexcept
        {
            up2.reset();
            down2.reset();
            up4.reset();
            down4.reset();
            up4For8.reset();
            down4For8.reset();
        }

    private:
        int factor;
        // Up-stages use a gain of 2 because each of their two output phases uses about half of the
        // taps' unit sum: the centre 0.5 becomes 1.0, and the odd taps together come to about 1.
        // The down-stages use both phases, so they need no such gain.
        HalfBand up2 { 125, 2.0 };
        Downsampler2xBase<double> down2 { 125 };
        Upsampler4xBase<double> up4 { 125, 2.0 };
        Downsampler4xBase<double> down4 { 125 };
        Upsampler4xBase<double> up4For8 { 125, 2.0 };
        Downsampler4xBase<double> down4For8 { 125 };
    };
}

//==============================================================================
TEST (FirFilterHalfBandBase, DesignIsAUnitySumHalfBandWithZeroEvenTaps)
{
    // With 125 taps the centre is index 62. The even indices other than 62 hold zeros, which
    // leaves 62 odd taps for the branch.
    const auto taps = HalfBand::designTaps (125);
    ASSERT_EQ (taps.size(), 125u);

    double sum = 0;
    for (auto t : taps)
        sum += t;

    EXPECT_NEAR (sum, 1.0, 2e-11);
    EXPECT_EQ (taps[62], 0.5);

    for (int j = 0; j < 125; ++j)
    {
        if (j % 2 == 0 && j != 62)
        {
            EXPECT_EQ (taps[(size_t) j], 0.0) << "tap " << j;
        }

        EXPECT_NEAR (taps[(size_t) j], taps[(size_t) (124 - j)], 1e-16) << "tap " << j;
    }

    const HalfBand up (125, 2.0);
    EXPECT_EQ (up.getBranchLength(), 62u);
    EXPECT_EQ (up.getCentre(), 1.0);

    // The branch packs the odd taps closely, already multiplied by the gain: entry 0 is twice tap
    // 1 and entry 61 is twice tap 123.
    for (int i = 0; i < 62; ++i)
        EXPECT_EQ (up.getBranch()[i], 2.0 * taps[(size_t) (2 * i + 1)]);

    // 62 entries are padded to 64, a multiple of 8, so the kernels can read whole blocks. Anything
    // but zero here would leak into the sum.
    for (int i = 62; i < 64; ++i)
        EXPECT_EQ (up.getBranch()[i], 0.0) << "padding must be zero";

    const Downsampler2xBase<double> down (125);
    EXPECT_EQ (down.getCentre(), 0.5);
    EXPECT_EQ (down.getDelayLength(), 30u);
}

TEST (FirFilterHalfBandBase, GivenCoefficientsAreUsedAsTheyAre)
{
    // The given values are neither symmetric nor of unit sum, so a stage that normalised or
    // redesigned them would be caught. Tap 61 lands in branch entry (61 - 1) / 2 = 30, and the
    // gain doubles it to 0.25.
    std::vector<double> coeffs (125, 0.0);
    coeffs[62] = 0.25;
    coeffs[61] = 0.125;
    const HalfBand stage (125, 2.0, coeffs.data());

    EXPECT_EQ (stage.getTaps(), coeffs);
    EXPECT_EQ (stage.getCentre(), 0.5);
    EXPECT_EQ (stage.getBranch()[30], 0.25);
}

TEST (FirFilterHalfBandBase, UpsampledImpulseHasItsCentreAndBranchPeaksWhereTheDesignPutsThem)
{
    HalfBand up (125, 2.0);
    std::vector<double> even, odd;

    // An impulse reads the filter out: call n returns twice tap 2n in out[0] and twice tap 2n + 1
    // in out[1].
    for (int n = 0; n < 200; ++n)
    {
        double out[2];
        up.processSample (n == 0 ? 1.0 : 0.0, out);
        even.push_back (out[0]);
        odd.push_back (out[1]);
    }

    // Tap 62 is the one even tap that is not zero, so the even outputs are just the input delayed
    // by 62 / 2 = 31 host samples.
    for (int n = 0; n < 200; ++n)
        EXPECT_EQ (even[(size_t) n], n == 31 ? 1.0 : 0.0) << "host sample " << n;

    // Twice tap 61, and by symmetry twice tap 63 as well. These two lie on either side of the
    // centre and come out at calls 30 and 31.
    const double peak = 0.6349142989091254;
    EXPECT_NEAR (odd[30], peak, 1e-15);
    EXPECT_NEAR (odd[31], peak, 1e-15);

    for (int n = 0; n < 200; ++n)
    {
        if (n != 30 && n != 31)
        {
            EXPECT_LT (std::abs (odd[(size_t) n]), peak - 0.1) << "host sample " << n;
        }
    }
}

//==============================================================================
TEST (FirFilterBase, EveryKernelMatchesANaiveDotProductBitForBitAcrossLengthsAndAlignments)
{
    const auto x = noise (128, 1);
    auto c = noise (80, 2);

    for (unsigned int n : { 0u, 1u, 7u, 8u, 9u, 31u, 62u, 64u })
    {
        // Coefficients past n are zero, as in a padded branch.
        std::vector<double> cn (c.begin(), c.begin() + ((n + 7) & ~7u));
        // For n = 9 the copy above holds 16 values and the last 7 are cleared here; the resize
        // then adds further zeros up to 72.
        std::fill (cn.begin() + n, cn.end(), 0.0);
        cn.resize (72, 0.0);

        for (unsigned int offset : { 0u, 1u, 3u })
        {
            const double* xp = x.data() + offset;
            double naive = 0;
            for (unsigned int i = 0; i < n; ++i)
                naive += xp[i] * cn[i];

            // The blocked form is the yardstick for the SIMD versions. It may differ from the
            // naive sum by rounding, but they must add in the same grouping as it does, since the
            // checks below allow no difference at all.
            const double blocked = Kernel::convolveBlocked (xp, cn.data(), n);
            EXPECT_NEAR (blocked, naive, 1e-14) << "n " << n;
            EXPECT_EQ (Kernel::convolveSse2 (xp, cn.data(), n), blocked) << "n " << n << " offset " << offset;
            EXPECT_EQ (Kernel::fast_convolve (xp, cn.data(), n), blocked) << "n " << n << " offset " << offset;

            // AVX code would stop with an illegal instruction on a processor that lacks it, so
            // this check depends on the machine. The fast_convolve check above runs everywhere.
            if (Kernel::hasAvx())
            {
                EXPECT_EQ (Kernel::convolveAvx (xp, cn.data(), n), blocked) << "n " << n << " offset " << offset;
            }
        }
    }
}

TEST (FirFilterBase, StereoKernelsGiveEachChannelAndInputExactlyTheMonoResult)
{
    const auto left = noise (128, 6);
    const auto right = noise (128, 7);
    auto c = noise (72, 8);

    for (unsigned int n : { 0u, 1u, 7u, 8u, 9u, 62u, 64u })
    {
        std::vector<double> cn (c.begin(), c.end());
        std::fill (cn.begin() + n, cn.end(), 0.0);

        for (unsigned int offset : { 0u, 1u, 3u })
        {
            const double* xl = left.data() + offset;
            // At offset 0 the channels start at elements 0 and 1, at offset 1 they start at 1 and
            // 3, so their alignment differs.
            const double* xr = right.data() + 2 * offset + 1; // the two histories need not be aligned alike
            const double expectedL = Kernel::convolveBlocked (xl, cn.data(), n);
            const double expectedR = Kernel::convolveBlocked (xr, cn.data(), n);

            // For n = 0 the expected result is 0, so starting from -1 shows up a kernel that
            // returns without writing its outputs. The pair arrays below start the same way.
            double l = -1, r = -1;
            Kernel::convolveStereoSse2 (xl, xr, cn.data(), n, l, r);
            EXPECT_EQ (l, expectedL) << "SSE2, n " << n << " offset " << offset;
            EXPECT_EQ (r, expectedR) << "SSE2, n " << n << " offset " << offset;

            Kernel::fast_convolve_stereo (xl, xr, cn.data(), n, l, r);
            EXPECT_EQ (l, expectedL) << "n " << n << " offset " << offset;
            EXPECT_EQ (r, expectedR) << "n " << n << " offset " << offset;

            if (Kernel::hasAvx())
            {
                Kernel::convolveStereoAvx (xl, xr, cn.data(), n, l, r);
                EXPECT_EQ (l, expectedL) << "AVX, n " << n << " offset " << offset;
                EXPECT_EQ (r, expectedR) << "AVX, n " << n << " offset " << offset;
            }

            // Two consecutive inputs: the windows at x + 1 (the older input) and at x.
            const double olderL = Kernel::convolveBlocked (xl + 1, cn.data(), n);
            // Histories run from newest to oldest, so x + 1 is the window as it stood one input
            // ago. Pair results come in time order, with the older window in element 0 and the
            // newer in element 1.
            const double olderR = Kernel::convolveBlocked (xr + 1, cn.data(), n);
            double pair[2] = { -1, -1 };
            Kernel::convolvePairSse2 (xl, cn.data(), n, pair);
            EXPECT_EQ (pair[0], olderL) << "SSE2 pair, n " << n << " offset " << offset;
            EXPECT_EQ (pair[1], expectedL) << "SSE2 pair, n " << n << " offset " << offset;
            Kernel::fast_convolve_pair (xr, cn.data(), n, pair);
            EXPECT_EQ (pair[0], olderR) << "pair, n " << n << " offset " << offset;
            EXPECT_EQ (pair[1], expectedR) << "pair, n " << n << " offset " << offset;

            double pairL[2] = { -1, -1 }, pairR[2] = { -1, -1 };
            Kernel::fast_convolve_stereo_pair (xl, xr, cn.data(), n, pairL, pairR);
            EXPECT_EQ (pairL[0], olderL) << "pair, n " << n << " offset " << offset;
            EXPECT_EQ (pairR[0], olderR) << "pair, n " << n << " offset " << offset;
            EXPECT_EQ (pairL[1], expectedL) << "pair, n " << n << " offset " << offset;
            EXPECT_EQ (pairR[1], expectedR) << "pair, n " << n << " offset " << offset;
        }
    }
}

TEST (FirFilterBase, StageOutputEqualsANaiveConvolutionOverManyHistoryWraps)
{
    // 1000 pushes wrap the 63-value history about 16 times; the stage must
    // keep matching a convolution over an unbounded history.
    HalfBand up (125, 2.0);
    // The downsampler gets no gain argument, so its naive sum uses the plain taps, whereas the
    // upsampler's doubles them.
    Downsampler2xBase<double> down (125);
    const auto& taps = up.getTaps();
    const auto input = noise (1000, 3);
    std::vector<double> seen, seenOdd;
    double maxError = 0;

    for (size_t n = 0; n < input.size(); ++n)
    {
        double out[2];
        up.processSample (input[n], out);
        seen.push_back (input[n]);

        double naive = 0;
        // Starts at the newest input and goes back through the odd taps. The i <= n limit stands
        // for a history that begins as silence.
        for (size_t i = 0; i < 62 && i <= n; ++i)
            naive += 2.0 * taps[2 * i + 1] * seen[n - i];

        maxError = std::max (maxError, std::abs (out[1] - naive));
        EXPECT_EQ (out[0], n >= 31 ? seen[n - 31] : 0.0);

        // Down-sampler: pairs (input[n], -input[n] / 2) as the 2x-rate stream v.
        const double pair[2] = { input[n], -0.5 * input[n] };
        // The second sample of each pair is the first times -0.5, which is exact in binary.
        // Swapping the two phases would therefore change the result clearly.
        const double got = down.processSample (pair);
        seenOdd.push_back (pair[1]);

        double naiveDown = 0;
        // result of call n = sum_j taps[j] * v[2n + 2 - j]
        for (size_t j = 1; j < 125; ++j)
        {
            // For j = 1 this is 2n + 1, the newest sample. For the centre, j = 62, it is 2n - 60,
            // which is input[n - 30] and matches the delay length of 30. Tap 0 would need sample
            // 2n + 2, which has not arrived yet, but that tap is zero, so the loop starts at 1.
            const long k = 2 * (long) n + 2 - (long) j;
            // Negative positions lie before the first sample, where the stage's history holds
            // zeros.
            if (k < 0)
                continue;
            const double v = (k % 2 == 0) ? input[(size_t) k / 2] : seenOdd[(size_t) k / 2];
            naiveDown += taps[j] * v;
        }

        maxError = std::max (maxError, std::abs (got - naiveDown));
    }

    EXPECT_LT (maxError, 1e-14);
}

TEST (FirFilterHalfBandBase, PairedAndStereoCallsGiveExactlyWhatSingleCallsGive)
{
    // 1500 pairs wrap each 63-value history about 48 times, at both inputs of a pair.
    HalfBand upRef (125, 2.0), upPair (125, 2.0), upL (125, 2.0), upR (125, 2.0), upRefR (125, 2.0);
    Downsampler2xBase<double> downRef (125), downPair (125), downL (125), downR (125), downRefR (125);
    const auto left = noise (6000, 9);
    const auto right = noise (6000, 10);

    // Each step takes four values per channel. The up-stages use the first two as two inputs, and
    // the down-stages use all four as two pairs at the double rate.
    for (size_t i = 0; i + 3 < left.size(); i += 4)
    {
        const double* l = left.data() + i;
        const double* r = right.data() + i;

        double expected[4], expectedR[4];
        upRef.processSample (l[0], expected);
        upRef.processSample (l[1], expected + 2);
        upRefR.processSample (r[0], expectedR);
        upRefR.processSample (r[1], expectedR + 2);

        double pair[4], stereoL[4], stereoR[4];
        upPair.processPair (l[0], l[1], pair);
        HalfBand::processPairStereo (upL, upR, l[0], r[0], l[1], r[1], stereoL, stereoR);

        for (int k = 0; k < 4; ++k)
        {
            // ASSERT stops at the first mismatch; a history that has gone wrong would otherwise
            // report thousands of follow-on failures.
            ASSERT_EQ (pair[k], expected[k]) << "up, input " << i << " output " << k;
            ASSERT_EQ (stereoL[k], expected[k]) << "up stereo, input " << i << " output " << k;
            ASSERT_EQ (stereoR[k], expectedR[k]) << "up stereo, input " << i << " output " << k;
        }

        // Brace order again makes the earlier pair go through the reference stage first.
        const double downExpected[2] = { downRef.processSample (l), downRef.processSample (l + 2) };
        const double downExpectedR[2] = { downRefR.processSample (r), downRefR.processSample (r + 2) };
        double downGot[2], downStereoL[2], downStereoR[2];
        downPair.processPair (l, l + 2, downGot);
        Downsampler2xBase<double>::processPairStereo (downL, downR, l, r, l + 2, r + 2, downStereoL, downStereoR);

        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ (downGot[k], downExpected[k]) << "down, input " << i << " output " << k;
            ASSERT_EQ (downStereoL[k], downExpected[k]) << "down stereo, input " << i << " output " << k;
            ASSERT_EQ (downStereoR[k], downExpectedR[k]) << "down stereo, input " << i << " output " << k;
        }
    }
}

//==============================================================================
struct RoadCase
{
    // The delay is counted in host samples. For factor 2 it is 31 from the upsampler's centre plus
    // 30 from the downsampler's, which makes 61.
    int factor;
    int delay;
};

class OversamplingRoad : public ::testing::TestWithParam<RoadCase> {};

TEST_P (OversamplingRoad, ImpulsePeaksAtTheRoadDelayAndIsSymmetricWithUnityDcGain)
{
    const auto [factor, delay] = GetParam();
    Road road (factor);
    std::vector<double> response;

    // Runs exactly far enough for the response to be mirrored about its peak: with a delay of 61
    // the indices go from 0 to 122.
    for (int n = 0; n < 2 * delay + 1; ++n)
        response.push_back (road.process (n == 0 ? 1.0 : 0.0));

    const auto peak = std::max_element (response.begin(), response.end()) - response.begin();
    EXPECT_EQ (peak, delay);

    for (int k = 1; k <= delay; ++k)
        EXPECT_NEAR (response[(size_t) (delay - k)], response[(size_t) (delay + k)], 1e-15) << "offset " << k;

    if (factor == 2)
    {
        // The centre taps contribute 1.0 * 0.5 = 0.5. The rest, about 0.4736, is twice the sum of
        // the squared odd taps, as the mirrored branches of the two stages line up at this sample.
        EXPECT_NEAR (response[(size_t) delay], 0.9736169227272, 1e-12);
    }

    // A new road is needed because the first still carries the impulse's history. At a delay of
    // 107 the loop runs 307 samples, past the 215 that the symmetry check covers, so the last
    // output has settled.
    Road dc (factor);
    double out = 0;
    for (int n = 0; n < delay + 200; ++n)
        out = dc.process (1.0);

    EXPECT_NEAR (out, 1.0, 1e-10);
}

// Factor 8 wraps the 4x chain in the 2x one. The inner delay of 92 samples at the double rate is
// 46 host samples, and 61 + 46 = 107.
INSTANTIATE_TEST_SUITE_P (HalfBandResamplers, OversamplingRoad,
                          ::testing::Values (RoadCase { 2, 61 }, RoadCase { 4, 92 }, RoadCase { 8, 107 }),
                          [] (const auto& testInfo) { return "Factor" + std::to_string (testInfo.param.factor); });

TEST (HalfBandResamplers, AResetRoadBehavesExactlyLikeANewOne)
{
    const auto warmUp = noise (500, 4);
    const auto input = noise (300, 5);

    for (int factor : { 2, 4, 8 })
    {
        auto used = std::make_unique<Road> (factor);
        for (auto x : warmUp)
            used->process (x);

        // The warm-up leaves old samples in the histories. Exact equality with a new road over the
        // next 300 samples shows that nothing of them remains.
        used->reset();
        auto fresh = std::make_unique<Road> (factor);

        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_EQ (used->process (input[n]), fresh->process (input[n])) << "factor " << factor << ", sample " << n;
    }
}
