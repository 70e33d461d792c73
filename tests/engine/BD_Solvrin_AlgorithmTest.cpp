/*
 * Exercises a level-dependent band reducer, from its static depth curves up to whole signals.
 * Tests past the static curves build an AlgorithmRig, set parameters, push sub-samples through it
 * and then read the algorithm's internal followers, weights and gains as well as its output. After
 * a plain set, at least one sub-sample is processed before derived values are read; setAndReload
 * is used where the new state must hold at once. The closing tests copy the algorithm into a twin
 * and demand exactly equal results from block runs and single steps, which makes the order of
 * parameter smoothing and processing part of the contract.
 */
#include <gtest/gtest.h>

#include "AlgorithmRig.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

//==============================================================================
TEST (BD_Solvrin_Algorithm, DepthSetsTargetDistanceAndMaximumReduction)
{
    // The distance falls by 1.2 per unit of depth up to 10 (18 - 1.2 * 5 = 12), then by 0.6 (depth
    // 15 gives 3), and stops at 0.1 where the line would reach 0. The reduction limit is -6 at
    // both 1 and 5, -8 at 7.5, and minus the depth at 10, 15 and 20. Depth 0.005 must give 0, not
    // the -0.03 that a straight line from 0 to -6 would.
    const struct
    {
        double depth, target, maxReduction;
    } cases[] = { { 0, 18, 0 },      { 0.005, 17.994, 0 }, { 0.5, 17.4, -3 }, { 1, 16.8, -6 }, { 5, 12, -6 },
                  { 7.5, 9, -8 },    { 10, 6, -10 },       { 15, 3, -15 },    { 20, 0.1, -20 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (BD_Solvrin_Algorithm::targetDistanceForDepth (c.depth), c.target, 1e-9) << c.depth;
        EXPECT_NEAR (BD_Solvrin_Algorithm::maxReductionForDepth (c.depth), c.maxReduction, 1e-9) << c.depth;
    }
}

TEST (BD_Solvrin_Algorithm, GainLawAtDepthTen)
{
    const double target = BD_Solvrin_Algorithm::targetDistanceForDepth (10);
    const double deepest = BD_Solvrin_Algorithm::maxReductionForDepth (10);
    // With target 6 and limit -10, the gain is minus twice the excess above the target, held
    // between -10 and 0. An excess of 9 gives -2 * (9 - 6) = -6, while 12 would give -12 and is
    // held at -10. An excess at or below 6, negative ones included, leaves the gain at 0.
    const struct
    {
        double excess, gainDb;
    } cases[] = { { 9, -6 }, { 12, -10 }, { 6, 0 }, { 0, 0 }, { -3, 0 }, { 7, -2 }, { 40, -10 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (BD_Solvrin_Algorithm::gainDbForExcess (c.excess, target, deepest), c.gainDb) << c.excess;
}

TEST (BD_Solvrin_Algorithm, FreqAndQShapeTheBandFilterAndTheFastFollower)
{
    // The window is 6 - freq / 50 milliseconds with a floor of 1: 50 gives 5, and 250 reaches the
    // floor, so 8000 gives 1 as well. The filter's Q is 0.71 times the parameter, so 10 becomes
    // 7.1.
    const struct
    {
        float freq, q;
        double window, filterQ;
    } cases[] = { { 0, 1, 6, 0.71 }, { 50, 1, 5, 0.71 }, { 100, 10, 4, 7.1 }, { 250, 1, 1, 0.71 }, { 8000, 0.1f, 1, 0.071 } };

    AlgorithmRig rig;
    for (const auto& c : cases)
    {
        rig.set (BDP.freq, c.freq);
        rig.set (BDP.q, c.q);
        // The parameters reach the filters and the window while a sub-sample is processed, so one
        // silent step has to run before the checks.
        rig.stereo (0, 0);
        EXPECT_DOUBLE_EQ (rig.algo.gainFastWindowMs, c.window) << c.freq;
        for (const auto& f : rig.algo.bandFilters)
        {
            EXPECT_NEAR (f.getQ(), c.filterQ, 1e-6);
            EXPECT_EQ (f.getFrequency(), c.freq);
        }
        EXPECT_FLOAT_EQ (rig.algo.gainFastRms[0].getWindow(), (float) c.window);
    }
}

// Guards against recomputing the filter once per changed parameter. The remaining cross-fade count
// shows how far the fade has got after a single sub-sample.
TEST (BD_Solvrin_Algorithm, FreqAndQInOnePassRecomputeTheFilterOnce)
{
    AlgorithmRig rig;
    for (int i = 0; i < 1000; ++i)
        rig.stereo (0, 0); // let the flush's cross-fade run out
    rig.set (BDP.freq, 5000);
    rig.set (BDP.q, 2);
    rig.stereo (0, 0);
    // One recomputation: one cross-fade started (220 at 44.1 kHz), one sample consumed.
    EXPECT_EQ (rig.algo.bandFilters[0].getFadeCount(), 219);
    // 0.71 * 2 = 1.42 shows that the single recomputation already used the new Q together with the
    // new frequency.
    EXPECT_NEAR (rig.algo.bandFilters[0].getQ(), 1.42, 1e-9);
}

TEST (BD_Solvrin_Algorithm, ChannelModesSetLinkingAndReductionWeights)
{
    // Modes 3 and 4 keep the reduction on one component only, through a zero weight for the other.
    // Mode 0 is the only linked one and stands last, so the link weights read after the loop
    // belong to linked operation.
    const struct
    {
        int mode;
        double linked, w0, w1;
    } cases[] = { { 3, 0, 1, 0 }, { 4, 0, 0, 1 }, { 1, 0, 1, 1 }, { 2, 0, 1, 1 }, { 0, 1, 1, 1 } };
    AlgorithmRig rig;
    for (const auto& c : cases)
    {
        // The derived fields are read straight after this call with no sample processed, so the
        // reload itself has to bring them up to date.
        rig.setAndReload (BDP.ch_mode, (float) c.mode);
        EXPECT_EQ (rig.algo.channelMode, c.mode);
        EXPECT_EQ (rig.algo.linked, c.linked) << c.mode;
        EXPECT_EQ (rig.algo.reductionWeights[0], c.w0) << c.mode;
        EXPECT_EQ (rig.algo.reductionWeights[1], c.w1) << c.mode;
    }
    EXPECT_EQ (rig.algo.linkWeights[0], 0.5);
    EXPECT_EQ (rig.algo.linkWeights[1], 0.5);
}

// Rate-dependent values must be rebuilt, and the followers returned to their resting state, when
// oversampling changes the processing rate.
TEST (BD_Solvrin_Algorithm, ReinitialisationFollowsTheProcessingRate)
{
    AlgorithmRig rig;
    EXPECT_EQ (rig.algo.processingRate, 44100);
    // The meter interval is the processing rate divided by 120, rounded down: 44100 / 120 = 367.5
    // gives 367, and 88200 / 120 gives 735 below.
    EXPECT_EQ (rig.algo.meterInterval, 367);

    // Loads the long-term follower first; without a non-zero level here, the zero checks after the
    // reload would prove nothing.
    for (int i = 0; i < 2000; ++i)
        rig.stereo (AlgorithmRig::sine (5000, 0.5, i), 0);
    EXPECT_GT (rig.algo.bandLongRms[0].getValue(), 0.0f);

    rig.setAndReload (BDP.oversampling, 2);
    EXPECT_EQ (rig.algo.processingRate, 88200);
    EXPECT_EQ (rig.algo.meterInterval, 735);
    // 882 sub-samples are 10 ms at 88.2 kHz, so the coefficient follows the oversampled rate, not
    // the host rate.
    EXPECT_NEAR (rig.algo.smoothingCoeff, std::exp (-1.0 / 882.0), 1e-15);
    EXPECT_NEAR (rig.algo.bandLongRms[0].getCoeffA(), 0.9999622f, 2e-7);
    // Band levels restart at 0, but the gain followers restart at 1, which is unity gain. Starting
    // those at 0 would stand for full attenuation.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (rig.algo.bandShortRms[ch].getValue(), 0.0f);
        EXPECT_EQ (rig.algo.bandLongRms[ch].getValue(), 0.0f);
        EXPECT_EQ (rig.algo.gainFastRms[ch].getValue(), 1.0f);
        EXPECT_EQ (rig.algo.gainSlowRms[ch].getValue(), 1.0f);
        EXPECT_EQ (rig.algo.bandFilters[ch].getSampleRate(), 88200.0);
    }
    EXPECT_EQ (rig.algo.focusMix, 0.0);
    EXPECT_EQ (rig.algo.focusGain, 1.0);
}

//==============================================================================
TEST (BD_Solvrin_Algorithm, SilenceInSilenceOutWithNoReduction)
{
    AlgorithmRig rig;
    rig.set (BDP.depth, 20);
    for (int i = 0; i < 44100; ++i)
    {
        const auto [l, r] = rig.stereo (0, 0);
        // The comparison is exact: even at the largest depth, no residue from filters or gain
        // smoothing may reach the output.
        ASSERT_EQ (l, 0.0);
        ASSERT_EQ (r, 0.0);
    }
    EXPECT_NEAR (rig.algo.gainDb[0], 0.0, 1e-6);
    // Starting from -1 means the check on c0 can pass only if the read really stored a value.
    double c0 = -1, c1 = -1;
    ASSERT_TRUE (rig.bridge.readMeterValues (c0, c1));
    EXPECT_NEAR (c0, 0.0, 1e-6);
}

TEST (BD_Solvrin_Algorithm, InactiveLeavesTheSignalUntouched)
{
    AlgorithmRig rig;
    rig.set (BDP.depth, 20);
    rig.set (BDP.compensate, 1);
    rig.setAndReload (BDP.active, 0); // no ramp: off from the first sample
    double worst = 0;
    for (long n = 0; n < 44100; ++n)
    {
        // The first 200 of each 4410 samples are four times louder, peaking at 3.2 instead of 0.8.
        // Such jumps would provoke a reduction if processing were active, so the test covers more
        // than a steady tone.
        const double x = AlgorithmRig::sine (6000, 0.8, n) * (n % 4410 < 200 ? 4 : 1);
        const auto [l, r] = rig.stereo (x, -x);
        worst = std::max ({ worst, std::abs (l - x), std::abs (r + x) });
    }
    EXPECT_LT (worst, 1e-12);
}

/** Feeds a steady in-band sine, then a +12 dB burst of it; Depth 10 at 44.1 kHz. */
class SteadyAndBurst : public ::testing::Test
{
protected:
    AlgorithmRig rig;
    static constexpr double freq = 6000, level = 0.1;
    // Five seconds let the slow level follower reach the steady level; the burst then lasts 100
    // ms.
    static constexpr long settle = 5 * 44100, burst = 4410;

    void SetUp() override
    {
        rig.set (BDP.freq, (float) freq);
        rig.set (BDP.depth, 10);
    }
};

TEST_F (SteadyAndBurst, SteadySineIsUntouchedOnceLevelsSettle)
{
    double worst = 0;
    for (long n = 0; n < settle; ++n)
    {
        const double x = AlgorithmRig::sine (freq, level, n);
        const auto [l, r] = rig.stereo (x, x);
        // Only the last second counts, because the start of the sine is itself a jump in level and
        // may be reduced.
        if (n > settle - 44100)
            worst = std::max ({ worst, std::abs (l - x), std::abs (r - x) });
    }
    // The bound scales with the input: 1e-6 of the level is 120 dB below the sine.
    EXPECT_LT (worst, 1e-6 * level);
}

TEST_F (SteadyAndBurst, BurstIsPulledDownByAtMostTheMaximumReduction)
{
    // Brings the long-term level to the quiet sine, so that the burst is measured against it. The
    // burst loop goes on from the same n, which keeps the sine's phase continuous.
    for (long n = 0; n < settle; ++n)
    {
        const double x = AlgorithmRig::sine (freq, level, n);
        rig.stereo (x, x);
    }

    // The onset is pulled down hardest; as the long-term level catches up the
    // excess (and so the reduction) shrinks.
    double deepest = 0, inOnset = 0, outOnset = 0, inAll = 0, outAll = 0;
    for (long n = settle; n < settle + burst; ++n)
    {
        // Four times the level is about 12 dB. At depth 10 an excess of 12 asks for -2 * (12 - 6)
        // = -12 dB, which the limit turns into -10.
        const double x = AlgorithmRig::sine (freq, level * 4, n);
        const auto [l, r] = rig.stereo (x, x);
        deepest = std::min (deepest, rig.algo.gainDb[0]);
        inAll += x * x;
        outAll += l * l;
        // 882 samples are the first 20 ms of the burst, where the reduction is strongest.
        if (n < settle + 882)
        {
            inOnset += x * x;
            outOnset += l * l;
        }
    }

    // The small margin allows for rounding at the -10 dB limit. The upper bound of -8 makes sure
    // that the burst really comes close to that limit.
    EXPECT_GE (deepest, -10.0 - 1e-6);
    EXPECT_LT (deepest, -8.0);
    // Output and input are compared as energy sums, hence 10 * log10. The onset must lose more
    // than 6 dB, while the burst as a whole loses less than the 10 dB limit.
    EXPECT_LT (10.0 * std::log10 (outOnset / inOnset), -6.0);
    EXPECT_GT (10.0 * std::log10 (outAll / inAll), -10.0);
}

TEST (BD_Solvrin_Algorithm, ABurstBelowTheGateAtMinus140DbIsLeftAlone)
{
    // Levels are compared in dB, so the same steady sine and burst are treated
    // alike at any scale, except where the burst's band level stays at or
    // below -140 dB.
    const struct
    {
        // The burst peaks at four times the scale: 4e-6 is about -108 dB and is reduced, while
        // 4e-8 is about -148 dB and stays under the gate.
        double scale;
        bool reduced;
    } cases[] = { { 1e-5, true }, { 1e-6, true }, { 1e-8, false }, { 1e-9, false } };

    for (const auto& c : cases)
    {
        // A new rig for each scale keeps the levels of the previous case out of the followers.
        AlgorithmRig rig;
        rig.set (BDP.freq, 6000);
        rig.set (BDP.depth, 10);
        double deepest = 0;
        for (long n = 0; n < 44100 + 4410; ++n)
        {
            const double x = AlgorithmRig::sine (6000, n < 44100 ? c.scale : 4 * c.scale, n);
            rig.stereo (x, x);
            deepest = std::min (deepest, rig.algo.gainDb[0]);
        }

        if (c.reduced)
            EXPECT_LT (deepest, -8.0) << "scale " << c.scale;
        else
            EXPECT_GT (deepest, -1e-3) << "scale " << c.scale;
    }
}

// Only the left channel carries signal. Linked, the silent right channel must take on the same
// reduction; unlinked, its reduction must stay exactly 0.
TEST (BD_Solvrin_Algorithm, LinkedModeGivesBothChannelsTheSameGain)
{
    AlgorithmRig linkedRig, unlinkedRig;
    for (auto* rig : { &linkedRig, &unlinkedRig })
    {
        rig->set (BDP.freq, 6000);
        rig->set (BDP.depth, 15);
    }
    unlinkedRig.setAndReload (BDP.ch_mode, 1);

    for (long n = 0; n < 44100; ++n)
    {
        // The level jumps tenfold, by 20 dB, for 500 of each 8820 samples, so reductions keep
        // coming back throughout the second.
        const double x = AlgorithmRig::sine (6000, n % 8820 < 500 ? 0.5 : 0.05, n);
        linkedRig.stereo (x, 0.0);
        unlinkedRig.stereo (x, 0.0);
        ASSERT_DOUBLE_EQ (linkedRig.algo.reduction[0], linkedRig.algo.reduction[1]);
        ASSERT_EQ (unlinkedRig.algo.reduction[1], 0.0);
    }
    // Without this the equality above would also hold if neither channel had ever been reduced.
    EXPECT_GT (linkedRig.algo.slowReduction[1], 0.0);
}

TEST (BD_Solvrin_Algorithm, MidAndSideModesLeaveTheOtherComponentAlone)
{
    // Mode 3 (M) on side-only content, mode 4 (S) on mid-only content: untouched.
    for (int mode : { 3, 4 })
    {
        AlgorithmRig rig;
        rig.set (BDP.freq, 6000);
        rig.set (BDP.depth, 20);
        rig.setAndReload (BDP.ch_mode, (float) mode);
        double worst = 0;
        for (long n = 0; n < 44100; ++n)
        {
            const double x = AlgorithmRig::sine (6000, n % 8820 < 500 ? 0.5 : 0.05, n);
            // Right = -left cancels the mid and leaves only side, while right = left cancels the
            // side. Each mode is thus fed only the component it must not touch.
            const double sign = mode == 3 ? -1.0 : 1.0;
            const auto [l, r] = rig.stereo (x, sign * x);
            worst = std::max ({ worst, std::abs (l - x), std::abs (r - sign * x) });
        }
        // A tiny tolerance stands in for exact equality, leaving room for rounding in the signal
        // path.
        EXPECT_LT (worst, 1e-12) << "mode " << mode;
    }
}

TEST (BD_Solvrin_Algorithm, FocusListenMovesTowardsTheTreatedBandUnlessDeltaIsOn)
{
    for (bool deltaOn : { false, true })
    {
        AlgorithmRig rig;
        rig.set (BDP.freq, 1000);
        rig.set (BDP.q, 5);
        rig.set (BDP.delta, deltaOn ? 1.0f : 0.0f);
        rig.setAndReload (BDP.focus_listen, 1);

        // One counter runs through all three loops, so the sine never jumps in phase and no click
        // disturbs the peak reading.
        long n = 0;
        for (; n < 2205; ++n) // 50 ms: one time constant
            rig.stereo (AlgorithmRig::sine (1000, 0.1, n), 0);
        if (deltaOn)
        {
            // With delta on, the mix must not move at all, and the remaining listening checks do
            // not apply.
            EXPECT_EQ (rig.algo.focusMix, 0.0);
            continue;
        }
        // After one time constant a one-pole approach has covered 1 - 1/e, about 0.632 of the way.
        EXPECT_NEAR (rig.algo.focusMix, 1.0 - std::exp (-1.0), 0.01);

        // Running on to one second makes 20 time constants in all, which leaves about 2e-9 of the
        // distance, well inside the tolerance below.
        for (; n < 44100; ++n)
            rig.stereo (AlgorithmRig::sine (1000, 0.1, n), 0);
        EXPECT_NEAR (rig.algo.focusGain, 2.0, 1e-6);
        // Far outside the band almost nothing is heard; at its centre the band comes up by 1 + 0.2 Q.
        double peak = 0;
        for (long k = 0; k < 4410; ++k, ++n)
            peak = std::max (peak, std::abs (rig.stereo (AlgorithmRig::sine (1000, 0.1, n), 0).first));
        // With Q 5 the gain is 1 + 0.2 * 5 = 2, so a sine of 0.1 at the band's centre peaks at
        // 0.2.
        EXPECT_NEAR (peak, 0.2, 0.01);
    }
}

TEST (BD_Solvrin_Algorithm, CompensationIsHeardUnderDeltaOnlyWhenIncluded)
{
    const struct
    {
        float delta, include;
        bool heard;
    } cases[] = { { 0, 0, true }, { 1, 0, false }, { 1, 1, true } };

    for (const auto& c : cases)
    {
        AlgorithmRig rig;
        rig.set (BDP.freq, 6000);
        rig.set (BDP.depth, 20);
        rig.set (BDP.compensate, 1);
        rig.set (BDP.delta, c.delta);
        rig.set (BDP.delta_include_compensate, c.include);

        double withComp = 0, without = 0;
        for (long n = 0; n < 22050; ++n)
        {
            const double x = AlgorithmRig::sine (6000, n % 4410 < 300 ? 0.5 : 0.05, n);
            const double y = rig.stereo (x, x).first;
            const double r = rig.algo.reduction[0];
            const double b = rig.algo.band[0];
            // The input less the reduced share of the band is the output without compensation;
            // whatever y differs from it is the compensation. The same formula serves with delta
            // on, so the output checked here is still the processed signal and not the difference.
            const double plain = x - r * b;
            withComp = std::max (withComp, std::abs (y - plain));
            without = std::max (without, std::abs (plain - x)); // there is a reduction at all
        }
        // Proves that the band was reduced; otherwise a missing compensation would say nothing in
        // the case where it must be absent.
        EXPECT_GT (without, 0.01);
        if (c.heard)
            EXPECT_GT (withComp, 1e-4) << c.delta << " " << c.include;
        else
            EXPECT_LT (withComp, 1e-15) << c.delta << " " << c.include;
    }
}

//==============================================================================
TEST (BD_Solvrin_Algorithm, MeterPushesTheDeepestReductionEvery367SubSamples)
{
    AlgorithmRig rig;
    rig.set (BDP.freq, 6000);
    rig.set (BDP.depth, 20);

    // 200 lies above any gain the reducer gives, so the first sub-sample of each interval replaces
    // it.
    double minSinceRead[2] = { 200, 200 };
    int pushes = 0;
    long n = 0;
    for (; n < 367 * 40; ++n)
    {
        rig.stereo (AlgorithmRig::sine (6000, n % 3000 < 300 ? 0.5 : 0.05, n), AlgorithmRig::sine (6000, 0.05, n));
        minSinceRead[0] = std::min (minSinceRead[0], rig.algo.gainDb[0]);
        minSinceRead[1] = std::min (minSinceRead[1], rig.algo.gainDb[1]);
        // n counts from 0, so the first push comes with n = 366, the 367th sub-sample.
        if ((n + 1) % 367 == 0)
        {
            ASSERT_TRUE (rig.bridge.hasNewData()) << n;
            ++pushes;
            // The reader sees the push before the newest: compare with the newest push directly instead.
            EXPECT_EQ (rig.algo.meterData[0][0], minSinceRead[0]);
            EXPECT_EQ (rig.algo.meterData[1][0], minSinceRead[1]);
            // The minimum starts afresh after each push, as each meter value covers its own
            // interval only. Reading the bridge clears its new-data flag, which lets the other
            // branch catch a push that comes too early.
            minSinceRead[0] = minSinceRead[1] = 200;
            rig.bridge.readData();
        }
        else
        {
            ASSERT_FALSE (rig.bridge.hasNewData()) << n;
        }
    }
    EXPECT_EQ (pushes, 40);
}

TEST (BD_Solvrin_Algorithm, UnlinkedInstanceNeverPushesAndMonoFillsBothColumns)
{
    AlgorithmRig unlinked;
    unlinked.algo.linkGuiBridge (nullptr);
    // 2000 sub-samples span five meter intervals, so a linked instance would have pushed by now.
    for (int i = 0; i < 2000; ++i)
        unlinked.stereo (0.1, 0.1);
    EXPECT_FALSE (unlinked.bridge.hasNewData());

    AlgorithmRig mono (44100, 1);
    mono.set (BDP.freq, 6000);
    mono.set (BDP.depth, 20);
    // Two intervals are needed because the reader sees the push before the newest; after one, the
    // reading would not yet hold a measured value.
    for (long n = 0; n < 367 * 2; ++n)
        mono.mono (AlgorithmRig::sine (6000, 0.5, n));
    // The two values start out different, so their equality below shows that both columns were
    // filled.
    double c0 = 0, c1 = 1;
    ASSERT_TRUE (mono.bridge.readMeterValues (c0, c1));
    EXPECT_EQ (c0, c1);
    EXPECT_LT (c0, -1.0);
}

//==============================================================================
TEST (BD_Solvrin_Algorithm, ARunOfSubSamplesIsExactlyThatManySingleSteps)
{
    for (int channels : { 1, 2 })
    {
        AlgorithmRig rig (44100, channels);
        rig.set (BDP.freq, 6000);
        rig.set (BDP.depth, 15);
        rig.set (BDP.compensate, 1);  // a ramp in the stack: the steps must interleave with the samples
        // The copy is taken after the parameters are set and before any processing, so both start
        // from the same state with the same changes still pending.
        BD_Solvrin_Algorithm twin (rig.algo);

        long n = 0;
        for (int block = 0; block < 3000; ++block)
        {
            double inL[8], inR[8], runL[8], runR[8];
            // Run lengths cycle from 1 to 8, the size of the buffers, so runs begin and end at
            // shifting places relative to bursts, ramps and meter pushes.
            const int count = 1 + block % 8;
            for (int j = 0; j < count; ++j, ++n)
            {
                inL[j] = AlgorithmRig::sine (6000, n % 4410 < 300 ? 0.5 : 0.05, n);
                inR[j] = -0.5 * inL[j];
            }

            if (channels == 2)
                rig.algo.processStereoRun (inL, inR, runL, runR, count);
            else
                rig.algo.processMonoRun (inL, runL, count);

            for (int j = 0; j < count; ++j)
            {
                // A run advances the parameter ramps itself, once per sub-sample. The single-step
                // calls leave that to the caller, and it must come before the processing, or the
                // twin would lag by one ramp step.
                twin.stack.smoothAll();
                double l = inL[j], r = inR[j], outL = 0, outR = 0;
                if (channels == 2)
                    twin.processStereo (l, r, outL, outR);
                else
                    twin.processMono (l, outL);

                ASSERT_EQ (runL[j], outL) << channels << " channel(s), block " << block;
                if (channels == 2)
                {
                    ASSERT_EQ (runR[j], outR) << "block " << block;
                }
            }
        }
        // The counters must agree as well, or later meter pushes would drift apart even though the
        // audio matches.
        EXPECT_EQ (rig.algo.meterCounter, twin.meterCounter);
    }
}

class AlgorithmRunsInEveryMode : public ::testing::TestWithParam<int> {};

TEST_P (AlgorithmRunsInEveryMode, RunsGiveExactlyWhatSingleStepsGiveThroughAParameterScript)
{
    // A run keeps both channels side by side while nothing changes; its twin
    // steps one sub-sample at a time. The script passes through every road:
    // reductions (and the band hovering at the threshold), a filter
    // cross-fade, ramps of Active and Compensate, Delta with and without the
    // compensation, focus listening, a slower fast follower, and meter pushes.
    const int mode = GetParam();
    AlgorithmRig rig (48000, 2, 2);
    rig.set (BDP.depth, 10);
    rig.set (BDP.freq, 5900);
    rig.set (BDP.compensate, 0.5f);
    rig.setAndReload (BDP.ch_mode, (float) mode);
    BD_Solvrin_Algorithm twin (rig.algo);
    // The twin needs a bridge of its own; with a shared one, reading one side's push would clear
    // the other's.
    BD_Algorithm_GUI_Bridge twinBridge;
    twin.linkGuiBridge (&twinBridge);

    // Sets a parameter on both stacks between runs, so that the two sides see the change at the
    // same sub-sample.
    auto both = [&] (int index, float value)
    {
        rig.set (index, value);
        twin.stack.set (index, value, true);
    };

    // Positions must ascend, since only the next entry is looked at. The final frequency of 240
    // gives a fast window of 6 - 240 / 50 = 1.2 ms instead of the 1 ms floor used at the higher
    // frequencies.
    const std::vector<std::pair<long, std::function<void()>>> script = {
        { 4000, [&] { both (BDP.depth, 20); } },
        { 12000, [&] { both (BDP.depth, 0.5f); } },
        { 20000, [&] { both (BDP.depth, 16); } },
        { 32000, [&] { both (BDP.freq, 4700); both (BDP.q, 2.5f); } },
        { 45000, [&] { both (BDP.active, 0.6f); } },
        { 55000, [&] { both (BDP.compensate, 1); both (BDP.delta, 1); } },
        { 62000, [&] { both (BDP.focus_listen, 1); } },
        { 70000, [&] { both (BDP.delta_include_compensate, 1); } },
        { 78000, [&] { both (BDP.delta, 0); both (BDP.depth, 3); } },
        { 90000, [&] { both (BDP.active, 1); both (BDP.freq, 240); } },
    };

    // Seeding with the mode makes noise and run lengths repeatable, so a failure can be
    // reproduced.
    std::mt19937 rng ((unsigned) mode);
    std::normal_distribution<double> noise (0.0, 0.02);
    std::uniform_int_distribution<int> runLength (1, 40);
    size_t nextStep = 0;
    int pushes = 0;
    double deepest = 0.0;

    for (long n = 0; n < 100000;)
    {
        // A step takes effect at the first run boundary at or after its position, up to 39
        // sub-samples late. One step per run is enough, as the entries lie thousands of
        // sub-samples apart.
        if (nextStep < script.size() && n >= script[nextStep].first)
            script[nextStep++].second();

        double inL[40], inR[40], runL[40], runR[40];
        const int count = runLength (rng);
        for (int j = 0; j < count; ++j)
        {
            const long k = n + j;
            // 3000 loud sub-samples alternate with 6000 quiet ones. The sines are computed for 96
            // kHz, the 48 kHz host rate times the oversampling of 2.
            const double burst = (k / 3000) % 3 == 0 ? 0.6 : 0.03;
            inL[j] = AlgorithmRig::sine (5900, burst, k, 96000.0) + AlgorithmRig::sine (300, 0.2, k, 96000.0) + noise (rng);
            inR[j] = AlgorithmRig::sine (6100, 0.7 * burst, k, 96000.0) - 0.5 * inL[j];
        }

        rig.algo.processStereoRun (inL, inR, runL, runR, count);

        for (int j = 0; j < count; ++j, ++n)
        {
            twin.stack.smoothAll();
            double l = inL[j], r = inR[j], outL = 0, outR = 0;
            twin.processStereo (l, r, outL, outR);
            ASSERT_EQ (runL[j], outL) << "mode " << mode << ", sub-sample " << n;
            ASSERT_EQ (runR[j], outR) << "mode " << mode << ", sub-sample " << n;

            // The run has already finished when the twin catches up, so its push may be seen only
            // now. The meter interval is far longer than the 40 sub-samples of a run, so at most
            // one push falls into it and meterData still holds that one.
            if (twinBridge.hasNewData())
            {
                ASSERT_TRUE (rig.bridge.hasNewData()) << "sub-sample " << n;
                EXPECT_EQ (rig.algo.meterData[0][0], twin.meterData[0][0]) << "sub-sample " << n;
                EXPECT_EQ (rig.algo.meterData[1][0], twin.meterData[1][0]) << "sub-sample " << n;
                deepest = std::min ({ deepest, twin.meterData[0][0], twin.meterData[1][0] });
                rig.bridge.readData();
                twinBridge.readData();
                ++pushes;
            }
        }
    }

    // At 96 kHz the interval is 800, which gives 125 pushes. The last run may pass 100000 by up to
    // 39 sub-samples, too few for another push.
    EXPECT_EQ (pushes, 100000 / rig.algo.meterInterval);
    EXPECT_LT (deepest, -3.0) << "the script must reach real reductions";
    // Compares internal state too, since a small difference in a slow follower might not have
    // reached the output yet.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (rig.algo.reduction[ch], twin.reduction[ch]);
        EXPECT_EQ (rig.algo.slowReduction[ch], twin.slowReduction[ch]);
        EXPECT_EQ (rig.algo.gainSlowRms[ch].getStoredValue(), twin.gainSlowRms[ch].getStoredValue());
        EXPECT_EQ (rig.algo.bandLongRms[ch].getStoredValue(), twin.bandLongRms[ch].getStoredValue());
        EXPECT_EQ (rig.algo.bandFilters[ch].getState0(), twin.bandFilters[ch].getState0());
    }
    EXPECT_EQ (rig.algo.smoothedTargetDistance, twin.smoothedTargetDistance);
    EXPECT_EQ (rig.algo.focusGain, twin.focusGain);
}

// The generated suffix gives test names such as Mode3, so a failing channel mode can be read from
// the name.
INSTANTIATE_TEST_SUITE_P (EveryChannelMode, AlgorithmRunsInEveryMode, ::testing::Values (0, 1, 2, 3, 4),
                          [] (const auto& testInfo) { return "Mode" + std::to_string (testInfo.param); });
