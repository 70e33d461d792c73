/*
 * Drives BD_Plugin, which resamples its input, runs one or two algorithm instances on it and
 * cross-fades between them. HostRig fills the main stack, then initialises and flushes a host; the
 * tests change parameters between frames and compare the output with known numbers, twin instances
 * or a second host. ScaleAlgorithm makes the mix readable from the output, while
 * BD_Solvrin_Algorithm serves where real ramps and state matter. Replaced global allocation
 * operators count while armed, for the check that processing allocates nothing. Values written
 * straight into the main stack need a flush to reach the instances.
 */
#include "BDPStruct.h"
#include "BD_Plugin.h"
#include "BD_Plugin_Algorithm.h"
#include "BD_Solvrin_Algorithm.h"
#include "BD_Solvrin_DspEntries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <vector>

//==============================================================================
// Allocation counter for this test binary: counts while armed.
namespace
{
    // Both atomics are constant-initialised, so they are ready even when operator new is called
    // during the dynamic initialisation of other globals, before main() starts.
    std::atomic<bool> countAllocations { false };
    std::atomic<long> allocationCount { 0 };

    void* countedAlloc (std::size_t size)
    {
        // Relaxed order is enough: the counter is just a tally and no other data is published
        // through it.
        if (countAllocations.load (std::memory_order_relaxed))
            allocationCount.fetch_add (1, std::memory_order_relaxed);

        // malloc(0) may return null, which would look like a failure and throw. Asking for one
        // byte gives a zero-size new the non-null pointer it has to return.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

// The new and delete forms have to be replaced together: memory that comes from malloc must go
// back through free.
void* operator new (std::size_t size) { return countedAlloc (size); }
void* operator new[] (std::size_t size) { return countedAlloc (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// Aligned forms (the resamplers' buffers use them): counted the same way.
static void* countedAlignedAlloc (std::size_t size, std::align_val_t align)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);

    const auto a = (std::size_t) align;
    // aligned_alloc is given a size rounded up to a multiple of the alignment. For 100 bytes at
    // alignment 64 that is (100 + 63) / 64 * 64 = 128, and a size of 0 is first raised to 1 and so
    // becomes 64.
    if (void* p = std::aligned_alloc (a, ((size == 0 ? 1 : size) + a - 1) / a * a))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t align) { return countedAlignedAlloc (size, align); }
void* operator new[] (std::size_t size, std::align_val_t align) { return countedAlignedAlloc (size, align); }
// Memory from aligned_alloc is released with plain free, so these forms can ignore the alignment
// and the size.
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
    /**
        A stand-in algorithm whose output is its input times (1 + its index):
        A passes the signal, B doubles it, so every mix of the two shows the
        cross-fade weight. It counts its runs and its setParameters calls.
    */
    class ScaleAlgorithm : public BD_Plugin_Algorithm
    {
    public:
        void processMono (double& in, double& out) noexcept override
        {
            ++runs;
            out = in * (1 + instanceIndex);
        }

        void processStereo (double& inL, double& inR, double& outL, double& outR) noexcept override
        {
            ++runs;
            outL = inL * (1 + instanceIndex);
            outR = inR * (1 + instanceIndex);
        }

        void findParameterChanges() noexcept override { stack.clearChanges(); }

        void setParameters (BD_ParameterStack& mainStack)
        {
            // The copy has to come first: findParameterChanges() clears the change counts,
            // including those the copy has just made, so the next handover starts from a cleared
            // stack.
            stack.copyFrom (mainStack);
            ++parameterHandovers;
            findParameterChanges();
        }

        BD_ParameterStack stack;
        int instanceNumber = 0;
        // At -1 the gain 1 + instanceIndex is 0, so an instance that never got an index would be
        // silent instead of passing for A.
        int instanceIndex = -1;
        long runs = 0;
        int parameterHandovers = 0;
    };

    template <typename Algorithm>
    struct HostRig
    {
        /** Builds and prepares a host the way the processor does. */
        HostRig (float hostRate, int factor, float crossfadeWindowMs, float crossfadeWaitMs)
        {
            // The entries have to exist before the two set() calls, because a set to an index
            // outside the table is ignored. Rate and factor in turn have to be in the main stack
            // before the flush, which takes up the factor and with it the latency.
            bd_addSolvrinDspEntries (host.getMainStack());
            host.getMainStack().set (BDP.hostSampleRate, hostRate, false);
            host.getMainStack().set (BDP.oversampling, (float) factor, false);
            host.init (7);
            host.flush();
            host.setCrossfadeTimes (crossfadeWindowMs, crossfadeWaitMs);
        }

        double stereoFrame (double x)
        {
            // The right channel gets the negated input. With a linear algorithm the outputs must
            // then be exact opposites, so a channel that is swapped, leaking or treated
            // differently shows up at once.
            double l = x, r = -x, outL = 0, outR = 0;
            host.processStereo (l, r, outL, outR);
            EXPECT_EQ (outR, -outL);
            return outL;
        }

        BD_Plugin<Algorithm> host;
    };

    using ScaleRig = HostRig<ScaleAlgorithm>;
}

//==============================================================================
struct RoadCase
{
    // The factor is the oversampling setting; the latency is the delay expected for it, counted in
    // host frames.
    int factor;
    int latency;
};

class BD_PluginRoad : public ::testing::TestWithParam<RoadCase> {};

TEST_P (BD_PluginRoad, ImpulseArrivesExactlyAtTheReportedLatencyWithUnityDcGain)
{
    const auto [factor, latency] = GetParam();
    ScaleRig rig (44100.0f, factor, 50.0f, 10.0f);
    ASSERT_EQ (rig.host.getLatency(), latency);
    ASSERT_EQ (rig.host.getOversamplingFactor(), std::max (1, factor));

    std::vector<double> response;
    // A single 1.0 followed by zeros gives the impulse response of the whole road. The 100 extra
    // frames leave room for a peak that comes too late to be seen as such.
    for (int n = 0; n < latency + 100; ++n)
        response.push_back (rig.stereoFrame (n == 0 ? 1.0 : 0.0));

    const auto peak = std::max_element (response.begin(), response.end()) - response.begin();
    EXPECT_EQ (peak, latency);

    double out = 0;
    // A constant input needs time to fill the filters. After latency + 300 frames the response has
    // settled, and since A alone is heard, with gain 1, any deviation comes from the resampling.
    for (int n = 0; n < latency + 300; ++n)
        out = rig.stereoFrame (1.0);

    EXPECT_NEAR (out, 1.0, 1e-10);

    // Mono takes the same road.
    ScaleRig mono (44100.0f, factor, 50.0f, 10.0f);
    // A fresh rig is needed because the first one still holds the constant input in its history.
    // The frames up to and including the peak must match the stereo response bit for bit.
    for (int n = 0; n <= latency; ++n)
    {
        double in = n == 0 ? 1.0 : 0.0, monoOut = 0;
        mono.host.processMono (in, monoOut);
        EXPECT_EQ (monoOut, response[(size_t) n]) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (EveryFactor, BD_PluginRoad,
                          ::testing::Values (RoadCase { 1, 0 }, RoadCase { 2, 61 }, RoadCase { 4, 92 }, RoadCase { 8, 107 }),
                          [] (const auto& testInfo) { return "Factor" + std::to_string (testInfo.param.factor); });

TEST_P (BD_PluginRoad, StereoFramesGiveEachChannelExactlyWhatAMonoRoadGivesIt)
{
    // Stereo frames run both channels' resampling stages together; each
    // channel must come out bit for bit as it does alone on the mono road.
    const int factor = GetParam().factor;
    // Three separate hosts keep three separate histories, so neither mono road can disturb the
    // other or the stereo one.
    ScaleRig stereo (48000.0f, factor, 50.0f, 10.0f), monoLeft (48000.0f, factor, 50.0f, 10.0f),
        monoRight (48000.0f, factor, 50.0f, 10.0f);

    std::mt19937 rng (5);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);

    for (int n = 0; n < 3000; ++n) // many wraps of every stage's history
    {
        double l = dist (rng), r = dist (rng), outL = 0, outR = 0, expectedL = 0, expectedR = 0;
        stereo.host.processStereo (l, r, outL, outR);
        monoLeft.host.processMono (l, expectedL);
        monoRight.host.processMono (r, expectedR);
        ASSERT_EQ (outL, expectedL) << "frame " << n;
        ASSERT_EQ (outR, expectedR) << "frame " << n;
    }
}

TEST (BD_Plugin, LatencyFollowsTheFactorOfTheLastFlush)
{
    EXPECT_EQ (BD_Plugin<ScaleAlgorithm>::latencyForFactor (1), 0);
    EXPECT_EQ (BD_Plugin<ScaleAlgorithm>::latencyForFactor (2), 61);
    EXPECT_EQ (BD_Plugin<ScaleAlgorithm>::latencyForFactor (4), 92);
    EXPECT_EQ (BD_Plugin<ScaleAlgorithm>::latencyForFactor (8), 107);
    // A factor without a road of its own, such as 3, reports a latency of 0, like factor 1.
    EXPECT_EQ (BD_Plugin<ScaleAlgorithm>::latencyForFactor (3), 0);
}

//==============================================================================
// At a "host rate" of 1000 Hz and factor 1, one frame is one sub-sample and
// advances the cross-fade by exactly 1 ms, so the script below is exact.
class BD_PluginCrossfade : public ::testing::Test
{
protected:
    // With frames of 1 ms the wait takes three frames and the ramp moves the weight by 1 / 4 =
    // 0.25 per frame. These values are exact in binary, so the script can name them directly.
    static constexpr float waitMs = 3.0f;
    static constexpr float windowMs = 4.0f;

    ScaleRig rig { 1000.0f, 1, windowMs, waitMs };

    ScaleAlgorithm& a() { return rig.host.getInstance (0); }
    ScaleAlgorithm& b() { return rig.host.getInstance (1); }

    // What one frame must show. The weight is A's share of the output, and B gets the rest;
    // bridged is the index of the instance that holds the GUI bridge after the frame.
    struct Step
    {
        float weight;
        bool aRuns;
        bool bRuns;
        int bridged;
    };

    /** Runs one frame per step and checks weight, who ran, output mix and bridge link. */
    void runScript (const std::vector<Step>& script)
    {
        for (size_t i = 0; i < script.size(); ++i)
        {
            const auto& s = script[i];
            // Runs are compared as differences over one frame, so scripts can be chained without
            // resetting the counters.
            const long aBefore = a().runs, bBefore = b().runs;
            const double out = rig.stereoFrame (1.0);

            EXPECT_FLOAT_EQ (rig.host.getCrossfade().getValue(), s.weight) << "step " << i;
            EXPECT_EQ (a().runs - aBefore, s.aRuns ? 1 : 0) << "step " << i;
            EXPECT_EQ (b().runs - bBefore, s.bRuns ? 1 : 0) << "step " << i;
            // The input is 1, so A contributes 1 and B contributes 2: a weight of 0.75 must give
            // 0.75 + 0.5 = 1.25. The tolerance allows for the weight being a float.
            EXPECT_NEAR (out, s.weight * 1.0 + (1.0 - s.weight) * 2.0, 1e-7) << "step " << i;
            EXPECT_EQ (rig.host.getBridgedInstance(), s.bridged) << "step " << i;
            // The bridge must be linked to the named instance and to no other, or both would feed
            // it. A failed ASSERT here leaves runScript() but not the calling test.
            ASSERT_EQ (a().getLinkedGuiBridge() != nullptr, s.bridged == 0) << "step " << i;
            ASSERT_EQ (b().getLinkedGuiBridge() != nullptr, s.bridged == 1) << "step " << i;
        }
    }

    std::vector<Step> switchAToB() const
    {
        // Both instances run from the first waiting frame on, although B is not heard yet, so B's
        // state can settle before the ramp. The bridge moves when the weight reaches 0.5, and A
        // stops in the very frame in which the weight lands on 0.
        return { { 1.0f, true, true, 0 },  { 1.0f, true, true, 0 },  { 1.0f, true, true, 0 },  // wait
                 { 0.75f, true, true, 0 }, { 0.5f, true, true, 1 },  { 0.25f, true, true, 1 }, // ramp
                 { 0.0f, false, true, 1 },                                                     // lands, finished
                 { 0.0f, false, true, 1 }, { 0.0f, false, true, 1 } };                         // B alone
    }
};

TEST_F (BD_PluginCrossfade, AfterFlushOnlyAIsHeardAndBStandsStill)
{
    // A finished cross-fade with weight 1 is the state after a flush. B does not run at all, so an
    // instance that is not heard costs no processing.
    EXPECT_TRUE (rig.host.getCrossfade().isFinished());
    runScript ({ { 1.0f, true, false, 0 }, { 1.0f, true, false, 0 }, { 1.0f, true, false, 0 } });
    EXPECT_EQ (b().runs, 0);
}

TEST_F (BD_PluginCrossfade, ACrossfadeChangeAtRestWaitsThenRampsToTheOtherInstance)
{
    runScript ({ { 1.0f, true, false, 0 } });
    const int handovers = b().parameterHandovers;

    // This parameter needs a cross-fade, so setParam() leaves both instances at the old value. B
    // receives the main stack when the next frame starts the switch.
    rig.host.setParam (BDP.focus_listen, 1.0f);
    EXPECT_EQ (a().stack.valueOr (BDP.focus_listen, -1), 0.0f);
    EXPECT_EQ (b().stack.valueOr (BDP.focus_listen, -1), 0.0f);

    runScript (switchAToB());

    // The whole switch makes exactly one handover, to the incoming instance. Handing the new value
    // to A as well would make it audible at once, without a fade.
    EXPECT_EQ (b().parameterHandovers, handovers + 1);
    EXPECT_EQ (b().stack.valueOr (BDP.focus_listen, -1), 1.0f);
    EXPECT_EQ (a().stack.valueOr (BDP.focus_listen, -1), 0.0f) << "the outgoing instance keeps its old value";
    EXPECT_EQ (rig.host.getParamValue (BDP.focus_listen), 1.0f);
}

TEST_F (BD_PluginCrossfade, ASecondChangeDuringASwitchStartsTheNextSwitchOnlyAfterTheFirstEnds)
{
    rig.host.setParam (BDP.focus_listen, 1.0f);
    auto script = switchAToB();
    // Five steps are three waiting frames and the weights 0.75 and 0.5, so the next change arrives
    // in the middle of the ramp.
    script.resize (5);  // into the ramp
    runScript (script);

    rig.host.setParam (BDP.ch_mode, 3.0f);
    runScript ({ { 0.25f, true, true, 1 }, { 0.0f, false, true, 1 } });  // the first switch finishes undisturbed
    // The second change is remembered while B lands. Starting it earlier would mean reloading an
    // instance that can still be heard.
    EXPECT_TRUE (rig.host.isSwitchPending());

    // Next sub-sample: B -> A begins; A takes everything the main stack holds.
    runScript ({ { 0.0f, true, true, 1 }, { 0.0f, true, true, 1 }, { 0.0f, true, true, 1 },
                 { 0.25f, true, true, 1 }, { 0.5f, true, true, 1 }, { 0.75f, true, true, 0 },
                 { 1.0f, true, false, 0 }, { 1.0f, true, false, 0 } });
    // On the way back the bridge was still on B at weight 0.5 and moved to A at 0.75: an exact
    // half counts for B in both directions. A took the whole main stack, so it also has the
    // focus_listen value it missed in the first switch.
    EXPECT_EQ (a().stack.valueOr (BDP.ch_mode, -1), 3.0f);
    EXPECT_EQ (a().stack.valueOr (BDP.focus_listen, -1), 1.0f);
    EXPECT_FALSE (rig.host.isSwitchPending());
}

TEST_F (BD_PluginCrossfade, AReinitialisationChangeAbandonsTheSwitchAndFlushesToA)
{
    rig.host.setParam (BDP.focus_listen, 1.0f);
    auto script = switchAToB();
    // Six steps end at weight 0.25, so B leads when the next cross-fade change is made.
    script.resize (6);  // B leads now
    runScript (script);
    rig.host.setParam (BDP.ch_mode, 4.0f);
    runScript ({ { 0.0f, false, true, 1 } });
    EXPECT_TRUE (rig.host.isSwitchPending());

    // A new host rate cannot be faded in. The very next frame must already be A alone at weight 1,
    // with the switch to ch_mode 4 dropped as a pending request but its value taken over by the
    // flush.
    rig.host.setParam (BDP.hostSampleRate, 2000.0f);
    runScript ({ { 1.0f, true, false, 0 }, { 1.0f, true, false, 0 } });
    EXPECT_FALSE (rig.host.isSwitchPending());
    // One sub-sample at 2000 Hz and factor 1 lasts 1000 / 2000 = 0.5 ms, so later fades keep their
    // length in milliseconds.
    EXPECT_FLOAT_EQ (rig.host.getMsPerSubSample(), 0.5f);
    // The flush handed the whole main stack to both instances.
    EXPECT_EQ (a().stack.valueOr (BDP.ch_mode, -1), 4.0f);
    EXPECT_EQ (b().stack.valueOr (BDP.ch_mode, -1), 4.0f);
}

TEST_F (BD_PluginCrossfade, OrdinaryChangesReachOnlyTheInstancesInPlay)
{
    // An ordinary change goes to the main stack and to A at once. B is not in play and keeps 0; it
    // catches up through the handover at the next switch.
    rig.host.setParam (BDP.depth, 5.0f);
    EXPECT_EQ (rig.host.getMainStack().valueOr (BDP.depth, -1), 5.0f);
    EXPECT_EQ (a().stack.valueOr (BDP.depth, -1), 5.0f);
    EXPECT_EQ (b().stack.valueOr (BDP.depth, -1), 0.0f);

    rig.host.setParam (BDP.ch_mode, 2.0f);
    EXPECT_EQ (rig.host.getMainStack().valueOr (BDP.ch_mode, -1), 2.0f);
    // The main stack already holds 2 while both instances stay at 1, because a cross-fade change
    // waits for the next frame.
    EXPECT_EQ (a().stack.valueOr (BDP.ch_mode, -1), 1.0f);
    EXPECT_EQ (b().stack.valueOr (BDP.ch_mode, -1), 1.0f);

    runScript ({ { 1.0f, true, true, 0 } });  // switch started: both in play
    rig.host.setParam (BDP.depth, 8.0f);
    EXPECT_EQ (a().stack.valueOr (BDP.depth, -1), 8.0f);
    EXPECT_EQ (b().stack.valueOr (BDP.depth, -1), 8.0f);

    rig.host.setParam (500, 1.0f);  // outside the stack: ignored
    EXPECT_EQ (rig.host.getParamValue (500), 0.0f);
}

TEST_F (BD_PluginCrossfade, AtExactlyHalfWeightBLeadsAndBothContributeHalf)
{
    rig.host.setParam (BDP.depth, 3.0f);
    rig.host.setParam (BDP.focus_listen, 1.0f);
    auto script = switchAToB();
    script.resize (5);
    // Weight 0.5 gives 0.5 * 1 + 0.5 * 2 = 1.5, which belongs to neither instance alone, so both
    // must have contributed.
    runScript (script);  // last step checked f = 0.5, output 1.5, bridge on B
    EXPECT_EQ (rig.host.getParamValue (BDP.focus_listen), 1.0f);
}

//==============================================================================
TEST (BD_Plugin, AQualityChangeCompletesTheFrameOnItsOldRoadThenMovesRoadAndRelinksA)
{
    ScaleRig rig (1000.0f, 4, 4.0f, 3.0f);
    auto& a = rig.host.getInstance (0);

    // Switch to B first, so the flush has to bring the bridge back to A.
    rig.host.setParam (BDP.focus_listen, 1.0f);
    // Six frames are 24 sub-samples of 0.25 ms, which is 6 ms: the 3 ms wait and 3 of the 4 ms of
    // ramp. The weight is then 0.25 and B leads.
    for (int i = 0; i < 6; ++i)
        rig.stereoFrame (0.0);
    ASSERT_EQ (rig.host.getBridgedInstance(), 1);
    ASSERT_EQ (rig.host.getLatency(), 92);

    rig.host.setParam (BDP.oversampling, 2.0f);
    EXPECT_EQ (rig.host.getLatency(), 92) << "nothing moves before the next frame";

    const long before = a.runs;
    rig.stereoFrame (0.0);
    // The input for this frame was already upsampled by 4, so four sub-samples must still run.
    // Latency and factor have changed once the frame is done.
    EXPECT_EQ (a.runs - before, 4) << "the frame in progress keeps its four sub-samples";
    EXPECT_EQ (rig.host.getLatency(), 61);
    EXPECT_EQ (rig.host.getOversamplingFactor(), 2);
    EXPECT_EQ (rig.host.getBridgedInstance(), 0);
    EXPECT_NE (a.getLinkedGuiBridge(), nullptr);
    EXPECT_EQ (rig.host.getInstance (1).getLinkedGuiBridge(), nullptr);

    const long next = a.runs;
    rig.stereoFrame (0.0);
    EXPECT_EQ (a.runs - next, 2);

    // The new road is clean: an impulse now arrives exactly at the new latency.
    std::vector<double> response;
    // 130 frames cover the new latency of 61 and a good stretch behind it. Remains of the old
    // road, or a latency reported for the wrong factor, would put the peak elsewhere.
    for (int n = 0; n < 130; ++n)
        response.push_back (rig.stereoFrame (n == 0 ? 1.0 : 0.0));
    EXPECT_EQ (std::max_element (response.begin(), response.end()) - response.begin(), 61);
}

TEST (BD_Plugin, AFlushStartsTheResamplersFromSilence)
{
    // A transport restart flushes: nothing of what played before may come out after it.
    for (int factor : { 2, 4, 8 })
    {
        ScaleRig rig (44100.0f, factor, 50.0f, 10.0f);
        std::mt19937 rng (3);
        std::uniform_real_distribution<double> dist (-1.0, 1.0);
        // The noise fills the resamplers' histories, so there is something to leak if the flush
        // leaves any of it behind.
        for (int n = 0; n < 500; ++n)
            rig.stereoFrame (dist (rng));

        rig.host.flush();
        // The zeros must come out exactly, not nearly. 300 frames are well beyond the longest
        // latency of 107, so old samples would have surfaced by then.
        for (int n = 0; n < 300; ++n)
            ASSERT_EQ (rig.stereoFrame (0.0), 0.0) << "factor " << factor << ", frame " << n;
    }
}

TEST (BD_Plugin, DuringASwitchTheOutputIsBothInstancesMixedAsTheirTwinsSoundAlone)
{
    // Each instance in play steps its ramps before it runs, also while both
    // play: an Active change ramping in both during the switch shows a step
    // taken one sub-sample late.
    HostRig<BD_Solvrin_Algorithm> rig (48000.0f, 1, 50.0f, 5.0f);
    // The channel count is written straight into the main stack, so the flush that follows is
    // needed to hand it to the instances.
    rig.host.getMainStack().set (BDP.numChannels, 2.0f, false);
    rig.host.flush();
    rig.host.setParam (BDP.active, 1.0f);
    rig.host.setParam (BDP.depth, 12.0f);
    rig.host.setParam (BDP.freq, 6000.0f);

    std::mt19937 rng (9);
    std::normal_distribution<double> dist (0.0, 0.2);
    auto frame = [&] (double& outL, double& outR)
    {
        double l = dist (rng), r = dist (rng);
        const double inL = l, inR = r;
        rig.host.processStereo (l, r, outL, outR);
        return std::pair { inL, inR };
    };

    double outL = 0, outR = 0;
    // The 2000 frames, about 42 ms, run A on the earlier changes first, so the twins are copied
    // from an instance with real filter and ramp state.
    for (int n = 0; n < 2000; ++n)
        frame (outL, outR);

    rig.host.setParam (BDP.ch_mode, 2.0f);
    frame (outL, outR); // B takes the main stack in this frame
    // The twins are copied after the frame that started the switch, when B has its parameters and
    // both have run once. A copy made earlier would miss B's handover. Unlinking the bridge keeps
    // the twins from writing to the one the host uses.
    BD_Solvrin_Algorithm twinA (rig.host.getInstance (0)), twinB (rig.host.getInstance (1));
    twinA.linkGuiBridge (nullptr);
    twinB.linkGuiBridge (nullptr);

    int mixed = 0;
    for (int n = 0; ! rig.host.getCrossfade().isFinished(); ++n)
    {
        ASSERT_LT (n, 48000) << "the switch never ended";
        // Frame 100 falls in the 240 frames of waiting time, when both instances are already in
        // play. The change therefore reaches both, and the twins get the same smoothed set before
        // the frame is run.
        if (n == 100)
        {
            rig.host.setParam (BDP.active, 0.0f);
            twinA.stack.set (BDP.active, 0.0f, true);
            twinB.stack.set (BDP.active, 0.0f, true);
        }

        const auto [inL, inR] = frame (outL, outR);
        // Read after the frame, this is the weight that the frame was mixed with.
        const double f = (double) rig.host.getCrossfade().getValue();

        double aL = 0, aR = 0, bL = 0, bR = 0, xl = inL, xr = inR;
        // The ramps step before the sample is processed, in the same order as in the host. The
        // other way round, the twins would be one sub-sample behind as soon as Active starts to
        // ramp.
        twinA.stack.smoothAll();
        twinA.processStereo (xl, xr, aL, aR);
        // The algorithm takes its inputs by non-const reference, so twin B gets the original
        // samples again, not what twin A may have left in them.
        xl = inL;
        xr = inR;
        twinB.stack.smoothAll();
        twinB.processStereo (xl, xr, bL, bR);

        ASSERT_NEAR (outL, aL * f + bL * (1.0 - f), 1e-12) << "frame " << n;
        ASSERT_NEAR (outR, aR * f + bR * (1.0 - f), 1e-12) << "frame " << n;
        ++mixed;
    }
    // 55 ms at 48 kHz are about 2640 frames. The lower limit makes sure that the loop really
    // compared a whole switch and did not end after a few frames.
    EXPECT_GT (mixed, 2000); // 5 ms wait and 50 ms ramp at 48 kHz
}

//==============================================================================
TEST (BD_Plugin, AnInstanceHeardAloneSoundsExactlyLikeItsTwinDrivenSubSampleBySubSample)
{
    // While one instance is heard alone the host hands it whole frames; the
    // result must be what the instance gives when stepped one sub-sample at a
    // time, for A after a flush and for B after a switch.
    for (int channels : { 1, 2 })
    {
        HostRig<BD_Solvrin_Algorithm> rig (48000.0f, 1, 50.0f, 5.0f);
        rig.host.getMainStack().set (BDP.numChannels, (float) channels, false);
        rig.host.flush();
        rig.host.setParam (BDP.active, 1.0f);
        rig.host.setParam (BDP.depth, 12.0f);
        rig.host.setParam (BDP.freq, 6000.0f);

        std::mt19937 rng (4);
        std::normal_distribution<double> dist (0.0, 0.2);
        // The twin is copied before the first frame, so it starts with the same state and the same
        // pending ramps as A.
        BD_Solvrin_Algorithm twin (rig.host.getInstance (0));
        twin.linkGuiBridge (nullptr);
        int heard = 0;

        for (int n = 0; n < 24000; ++n)
        {
            if (n == 8000)
                rig.host.setParam (BDP.ch_mode, 2.0f); // switch to B: 5 ms wait, 50 ms ramp

            double l = dist (rng), r = dist (rng), outL = 0, outR = 0;
            const double inL = l, inR = r;

            if (channels == 2)
                rig.host.processStereo (l, r, outL, outR);
            else
                rig.host.processMono (l, outL);

            if (n == 8000)
            {
                // B has just taken the main stack and run this frame: follow it from here.
                twin = rig.host.getInstance (1);
                twin.linkGuiBridge (nullptr);
                heard = 1;
                continue;
            }

            // The twin runs in every pass from here on, also while the output is still a mix and
            // is not compared. Leaving those frames out would let its state fall behind B's.
            twin.stack.smoothAll();
            double twinL = 0, twinR = 0, xl = inL, xr = inR;
            if (channels == 2)
                twin.processStereo (xl, xr, twinL, twinR);
            else
                twin.processMono (xl, twinL);

            if (heard == 1 && ! rig.host.getCrossfade().isFinished())
                continue; // both instances heard: a mix

            // Exact equality is intended: running whole frames must be the same arithmetic as
            // stepping, not merely close. The switch ends about 2640 frames after frame 8000,
            // which leaves more than 13000 frames to compare B alone.
            ASSERT_EQ (outL, twinL) << channels << " channel(s), frame " << n;
            if (channels == 2)
            {
                ASSERT_EQ (outR, twinR) << "frame " << n;
            }
        }

        EXPECT_EQ (rig.host.leadingInstance(), 1);
        EXPECT_TRUE (rig.host.getCrossfade().isFinished());
    }
}

TEST (BD_Plugin, ANonFiniteInputSampleIsTakenAsZeroOnEveryRoad)
{
    // Compared with the same signal holding a 0 in the bad sample's place, the
    // output must be identical from the first frame on, mono and stereo.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    for (int factor : { 1, 2, 4, 8 })
        for (int channels : { 1, 2 })
            for (double bad : { nan, inf, -inf })
            {
                // Builds a new host for each run and starts the generator from the same seed, so
                // two runs differ in nothing but the sample put in at frame 1000.
                auto run = [&] (double replacement)
                {
                    HostRig<BD_Solvrin_Algorithm> rig (48000.0f, factor, 50.0f, 5.0f);
                    rig.host.getMainStack().set (BDP.numChannels, (float) channels, false);
                    rig.host.flush();
                    rig.host.setParam (BDP.active, 1.0f);
                    rig.host.setParam (BDP.depth, 20.0f);

                    std::mt19937 rng (9);
                    std::normal_distribution<double> dist (0.0, 0.3);
                    std::vector<double> out;
                    for (int n = 0; n < 4000; ++n)
                    {
                        // No number is drawn for the replaced sample, in either run. The noise
                        // after frame 1000 is therefore the same in both, whatever the replacement
                        // is.
                        double l = n == 1000 ? replacement : dist (rng);
                        double r = n == 1000 ? replacement : dist (rng);
                        double outL = 0, outR = 0;
                        if (channels == 2)
                            rig.host.processStereo (l, r, outL, outR);
                        else
                            rig.host.processMono (l, outL);
                        out.push_back (outL);
                        out.push_back (outR);
                    }
                    return out;
                };

                const auto expected = run (0.0);
                const auto actual = run (bad);
                int different = 0;
                for (size_t i = 0; i < actual.size(); ++i)
                    different += actual[i] != expected[i] ? 1 : 0;
                EXPECT_EQ (different, 0) << "factor " << factor << ", " << channels << " channel(s), input " << bad;
            }
}

//==============================================================================
class BD_PluginAllocation : public ::testing::TestWithParam<int> {};

TEST_P (BD_PluginAllocation, ProcessingAllocatesNothingAfterInit)
{
    const int factor = GetParam();
    // The wait is twice the latency in milliseconds: 2 * 1000 * 107 / 48000, about 4.46 ms, for
    // factor 8, and 0 for factor 1.
    const float waitMs = 2.0f * 1000.0f * (float) BD_Plugin<BD_Solvrin_Algorithm>::latencyForFactor (factor) / 48000.0f;

    for (int channels : { 1, 2 })
    {
        HostRig<BD_Solvrin_Algorithm> rig (48000.0f, factor, 50.0f, waitMs);
        rig.host.getMainStack().set (BDP.numChannels, (float) channels, false);
        rig.host.flush();
        rig.host.setParam (BDP.active, 1.0f);
        rig.host.setParam (BDP.depth, 12.0f);

        std::mt19937 rng (9);
        std::normal_distribution<double> dist (0.0, 0.3);

        auto frame = [&]
        {
            double l = dist (rng), r = dist (rng), outL, outR;
            if (channels == 2)
                rig.host.processStereo (l, r, outL, outR);
            else
                rig.host.processMono (l, outL);
        };

        // From the very first frame: the meter bridge's slots have room for
        // their columns before the first push.
        allocationCount = 0;
        countAllocations = true;

        for (int n = 0; n < 12000; ++n)
        {
            // This switch lasts at most about 2600 frames, so the changes at 200 and 300 arrive
            // while both instances are in play. By frame 6000 it is over, and the next one starts
            // from B at rest.
            if (n == 100)
                rig.host.setParam (BDP.ch_mode, 2.0f);       // a cross-fade switch to B
            if (n == 200)
                rig.host.setParam (BDP.freq, 2000.0f);
            if (n == 300)
                rig.host.setParam (BDP.compensate, 0.0f);    // a smoothed change
            if (n == 6000)
                rig.host.setParam (BDP.focus_listen, 1.0f);  // and back to A

            frame();
        }

        // Disarmed before the check, because the test framework may allocate for its own messages.
        countAllocations = false;
        EXPECT_EQ (allocationCount.load(), 0) << channels << " channel(s)";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryFactor, BD_PluginAllocation, ::testing::Values (1, 2, 4, 8),
                          [] (const auto& testInfo) { return "Factor" + std::to_string (testInfo.param); });

//==============================================================================
class BD_PluginBlockRoad : public ::testing::TestWithParam<int> {};

TEST_P (BD_PluginBlockRoad, BlocksGiveExactlyWhatFrameByFrameGives)
{
    // The block road runs a lone instance over whole stretches; its twin is
    // the same host driven frame by frame. Blocks of every length (shorter
    // and longer than a stretch), with changes between blocks of every kind:
    // a cross-fade switch (frames during the switch), a smoothed change, a
    // plain one, a Quality change (a flush onto another road) and back.
    const int factor = GetParam();
    const float waitMs = 2.0f * 1000.0f * (float) BD_Plugin<BD_Solvrin_Algorithm>::latencyForFactor (factor) / 48000.0f;

    for (int channels : { 1, 2 })
    {
        HostRig<BD_Solvrin_Algorithm> blocks (48000.0f, factor, 50.0f, waitMs);
        HostRig<BD_Solvrin_Algorithm> frames (48000.0f, factor, 50.0f, waitMs);

        // Applies one change to both hosts at the same point of the signal. A change given to one
        // alone would make the outputs differ for reasons unrelated to the block road.
        auto both = [&] (auto&& change)
        {
            change (blocks.host);
            change (frames.host);
        };

        both ([channels] (auto& host)
              {
                  host.getMainStack().set (BDP.numChannels, (float) channels, false);
                  host.flush();
                  host.setParam (BDP.active, 1.0f);
                  host.setParam (BDP.depth, 14.0f);
                  host.setParam (BDP.freq, 5000.0f);
              });

        std::mt19937 rng (21);
        std::normal_distribution<double> dist (0.0, 0.25);
        std::uniform_int_distribution<int> blockLength (1, 150);
        std::vector<double> inL, inR, outL, outR;
        int stretches = 0;

        for (int block = 0, frame = 0; frame < 30000; ++block)
        {
            // The blocks average about 75 frames. The switch from block 40 lasts about 35 blocks
            // and is thus over before block 120, so the later changes meet a host with one
            // instance in play.
            switch (block)
            {
                case 40:  both ([] (auto& h) { h.setParam (BDP.ch_mode, 2.0f); }); break;
                case 120: both ([] (auto& h) { h.setParam (BDP.compensate, 0.0f); }); break;
                case 130: both ([] (auto& h) { h.setParam (BDP.q, 2.0f); }); break;
                // Moves to a different factor, 1 becoming 2 and the others becoming 1, so the
                // change always forces a flush onto another road. Block 260 goes back to the
                // factor under test.
                case 200: both ([factor] (auto& h) { h.setParam (BDP.oversampling, (float) (factor == 1 ? 2 : 1)); }); break;
                case 260: both ([factor] (auto& h) { h.setParam (BDP.oversampling, (float) factor); }); break;
                case 300: both ([] (auto& h) { h.setParam (BDP.focus_listen, 1.0f); }); break;
                default: break;
            }

            const int n = blockLength (rng);
            inL.resize ((size_t) n);
            inR.resize ((size_t) n);
            // Cleared for each block, so a sample the host fails to write shows up as 0 and not as
            // a leftover from the block before.
            outL.assign ((size_t) n, 0.0);
            outR.assign ((size_t) n, 0.0);
            for (int i = 0; i < n; ++i)
            {
                inL[(size_t) i] = dist (rng);
                inR[(size_t) i] = dist (rng);
            }

            // Asked after the change and before the block, since this is the state that the block
            // starts in.
            stretches += blocks.host.runsAlone() ? 1 : 0;
            if (channels == 2)
                blocks.host.processStereoBlock (inL.data(), inR.data(), outL.data(), outR.data(), n);
            else
                blocks.host.processMonoBlock (inL.data(), outL.data(), n);

            // The second host now gets the same samples one by one. Its state runs on from block
            // to block, so an error at a block's edge also shows in the frames that follow.
            for (int i = 0; i < n; ++i, ++frame)
            {
                double l = inL[(size_t) i], r = inR[(size_t) i], twinL = 0, twinR = 0;
                if (channels == 2)
                    frames.host.processStereo (l, r, twinL, twinR);
                else
                    frames.host.processMono (l, twinL);

                ASSERT_EQ (outL[(size_t) i], twinL) << channels << " channel(s), block " << block << ", frame " << frame;
                if (channels == 2)
                {
                    ASSERT_EQ (outR[(size_t) i], twinR) << "block " << block << ", frame " << frame;
                }
            }
        }

        // Most blocks took the stretch road, some the frame road (during the switch).
        EXPECT_GT (stretches, 200) << channels << " channel(s)";
        EXPECT_EQ (blocks.host.getLatency(), frames.host.getLatency());
    }
}

INSTANTIATE_TEST_SUITE_P (EveryFactor, BD_PluginBlockRoad, ::testing::Values (1, 2, 4, 8),
                          [] (const auto& testInfo) { return "Factor" + std::to_string (testInfo.param); });
