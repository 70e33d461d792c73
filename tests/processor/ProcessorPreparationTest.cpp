/*
 * Checks how a quality step and a sample rate become an oversampling factor, and how that factor
 * turns into latency. The first test asks the static factor function alone. The others drive a
 * whole processor in a set order: settings are stored or parameters set, then prepare runs, and
 * some go on to process blocks. Results are read back from the engine, the main stack and the
 * latency figures given to the host, which have to agree.
 */
#include "ProcessorRig.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

using namespace ProcessorRig;

namespace
{
// The expected factor and the latency in samples for one sample rate and quality step.
struct FactorRow
{
    int rate, step, factor, latency;
};

// Latency follows the factor, not the rate: 96000 Hz at step 2 runs at factor 2 and so has the
// same 61 samples as 44100 Hz at step 1.
const FactorRow factorTable[] = {
    {44100, 0, 1, 0}, {44100, 1, 2, 61}, {44100, 2, 4, 92}, {48000, 1, 2, 61}, {48000, 2, 4, 92}, {96000, 0, 1, 0},
    {96000, 1, 1, 0}, {96000, 2, 2, 61}, {192000, 0, 1, 0}, {192000, 1, 1, 0}, {192000, 2, 1, 0},
};
} // namespace

TEST (SolvrinProcessorFactor, FollowsTheQualityTableByRate)
{
    struct Row
    {
        int step, rate, factor;
    };
    // Up to and including 48000 Hz the factor is 2 to the power of the step. It is halved above
    // 48000 and halved again above 96000, but never drops below 1. Step 3 therefore gives 8 at
    // 48000, 4 at 96000 and 2 at 96001. The pairs 48000/48001 and 96000/96001 pin both limits, and
    // steps -1 and 4 lie outside the range and give 1.
    const Row rows[] = {
        {0, 44100, 1}, {1, 44100, 2}, {2, 44100, 4},  {3, 44100, 8},  {3, 48000, 8},
        {0, 48001, 1}, {1, 48001, 1}, {2, 48001, 2},  {3, 96000, 4},  {2, 96000, 2},
        {2, 96001, 1}, {3, 96001, 2}, {3, 192000, 2}, {-1, 44100, 1}, {4, 44100, 1},
    };

    for (const auto& r : rows)
        EXPECT_EQ (SolvrinProcessor::oversamplingFactorFor (r.step, r.rate), r.factor)
            << "step " << r.step << " at " << r.rate << " Hz";
}

using SolvrinProcessorPreparation = ProcessorTest;

TEST_F (SolvrinProcessorPreparation, ReportsTheEngineLatencyOfEachQualityAndRate)
{
    for (const auto& r : factorTable)
    {
        SolvrinProcessor p;
        // No block is processed here, so preparation itself has to pick up the step set before it.
        setFromHost (p, BDP.oversampling, r.step);
        prepare (p, r.rate, 512, 2);

        const auto where = "Quality " + std::to_string (r.step) + " at " + std::to_string (r.rate) + " Hz";
        EXPECT_EQ (p.getEngine().getOversamplingFactor(), r.factor) << where;
        // The stack holds the factor rather than the step: step 2 at 44100 Hz reads 4.
        EXPECT_EQ (mainStackValue (p, BDP.oversampling), (float)r.factor) << where;
        EXPECT_EQ (mainStackValue (p, BDP.hostSampleRate), (float)r.rate) << where;
        EXPECT_EQ (p.getLatencySamples(), r.latency) << where;
        EXPECT_EQ (p.getReportedLatency(), r.latency) << where;
        EXPECT_EQ (p.getTailLengthSeconds(), 0.0) << where;
        // A switch between the engine's instances waits out two latencies before it fades.
        EXPECT_FLOAT_EQ (p.getEngine().getCrossfadeWaitMs(), (float) (2.0 * r.latency * 1000.0 / r.rate)) << where;
        EXPECT_FLOAT_EQ (p.getEngine().getCrossfadeWindowMs(), 50.0f) << where;
    }
}

// With the setting at "yes" and the host offline, the factor is that of step 2 although the
// quality is "Off": 4 at 44100 Hz and 2 at 96000 Hz. Realtime use, "no" or a missing setting
// leaves it at 1.
TEST_F (SolvrinProcessorPreparation, OfflineRenderingWithHighestQualityPreparesTheHighRow)
{
    struct Row
    {
        const char* setting;
        bool offline;
        int rate, expectedFactor;
    };
    const Row rows[] = {
        {"yes", true, 44100, 4}, {"yes", true, 96000, 2},   {"yes", false, 44100, 1},
        {"no", true, 44100, 1},  {nullptr, true, 44100, 1},
    };

    for (const auto& r : rows)
    {
        // The last row's writes land first, not in the file deleted.
        TempDataFolder::dropStoreTree();
        // Each row starts without a stored value, otherwise the "no" of the row before would still
        // be there for the missing case.
        temp.file ("Solvrin.conf").deleteFile();

        SolvrinProcessor p; // Quality "Off"
        if (r.setting != nullptr)
            storeAndWait (p.getUberParamManager(), "rendering", "always_highest_quality", r.setting);
        // The offline state has to be set before prepare, because the factor is checked straight
        // after it with no block in between.
        p.setNonRealtime (r.offline);
        prepare (p, r.rate, 512, 2);

        const auto where = std::string (r.setting != nullptr ? r.setting : "(missing)") +
                           (r.offline ? " offline at " : " realtime at ") + std::to_string (r.rate);
        EXPECT_EQ (p.getEngine().getOversamplingFactor(), r.expectedFactor) << where;
        EXPECT_EQ (p.getLatencySamples(), BD_Plugin<BD_Solvrin_Algorithm>::latencyForFactor (r.expectedFactor))
            << where;
    }
}

TEST_F (SolvrinProcessorPreparation, AQualityChangeDuringAnOfflineRunFollowsItsOwnStep)
{
    SolvrinProcessor p;
    storeAndWait (p.getUberParamManager(), "rendering", "always_highest_quality", "yes");
    p.setNonRealtime (true);
    prepare (p, 44100, 256, 2);
    ASSERT_EQ (p.getEngine().getOversamplingFactor(), 4);

    // Step 1 means factor 2 at 44100 Hz, so the result differs both from the prepared 4 and from
    // the 1 of "Off".
    setFromHost (p, BDP.oversampling, 1); // "Normal"
    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 2; ++block)
    {
        fill (buffer, block * 256, 44100);
        p.processBlock (buffer, midi, false);
    }

    EXPECT_EQ (p.getEngine().getOversamplingFactor(), 2);
    EXPECT_EQ (p.getLatencySamples(), 61);
}

TEST_F (SolvrinProcessorPreparation, ANewInstanceStartsAtTheStoredDefaultQuality)
{
    struct Row
    {
        const char* stored;
        int expectedStep;
    };
    // Only 0 to 2 are accepted as a default, so "3" falls back to 0 although the factor function
    // knows that step. Text is read by its leading number: "2x" gives 2 and "high" gives 0.
    const Row rows[] = {{"2", 2}, {"1", 1}, {"0", 0}, {"3", 0}, {"-1", 0}, {"2x", 2}, {"high", 0}};

    for (const auto& r : rows)
    {
        SolvrinProcessor first;
        storeAndWait (first.getUberParamManager(), "oversampling", "default", r.stored);

        // The default is picked up on construction, so this second instance must be created after
        // the value has been stored.
        SolvrinProcessor p;
        EXPECT_EQ (param (p, BDP.oversampling).getValueInt(), r.expectedStep) << "stored \"" << r.stored << "\"";

        // At 44100 Hz the factor is exactly 1 << step, which the expected latency below relies on.
        prepare (p, 44100, 512, 2);
        EXPECT_EQ (p.getLatencySamples(), BD_Plugin<BD_Solvrin_Algorithm>::latencyForFactor (1 << r.expectedStep))
            << "stored \"" << r.stored << "\"";
    }
}

TEST_F (SolvrinProcessorPreparation, RaisesLatencyChangedOnlyWhenThePreparedLatencyMoves)
{
    struct Step
    {
        int quality;
        double rate;
        bool raised;
    };
    // Fresh instances report 0 before the first preparation.
    const Step steps[] = {
        {0, 44100, false},                   // 0 -> 0
        {1, 44100, true},                    // factor 1 -> 2
        {1, 44100, false},                   // same factor again
        {1, 96000, true},                    // 61 -> 0
        {2, 96000, true},                    // 0 -> 61
        {2, 96000, false}, {0, 44100, true}, // 61 -> 0
    };

    // One instance runs through all steps, since each expectation compares with the latency the
    // previous preparation left behind.
    SolvrinProcessor p;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        setFromHost (p, BDP.oversampling, steps[i].quality);
        prepare (p, steps[i].rate, 512, 2);
        // The exchange reads the flag and clears it, so a raise cannot leak into the next step.
        EXPECT_EQ (p.m_latencyChanged.exchange (false), steps[i].raised) << "preparation " << i;
    }
}

TEST_F (SolvrinProcessorPreparation, AQualityChangeWhilePlayingReportsTheNewLatencyAndRaisesOnlyTheProductFlag)
{
    SolvrinProcessor p;
    prepare (p, 44100, 256, 2);
    // Clears whatever preparation left, so that only the change made while playing can raise the
    // flag.
    p.m_latencyChanged = false;

    setFromHost (p, BDP.oversampling, 2);
    juce::AudioBuffer<double> buffer (2, 256);

    // The block that delivers the change re-initialises the engine and tells the host.
    fill (buffer, 0, 44100);
    p.processBlock (buffer, midi, false);
    EXPECT_EQ (p.getEngine().getLatency(), 92);
    EXPECT_EQ (p.getLatencySamples(), 92);
    // The product editor announces every latency change; the framework's own
    // notice is for changes made in the editor only.
    EXPECT_TRUE (p.m_latencyChanged.exchange (false));
    EXPECT_FALSE (p.isLatencyChanged (false)) << "the host made the change";

    // The same kind of change made in the editor raises the editor's flag once.
    p.setParameterNotifyingHost (BDP.oversampling, (float) param (p, BDP.oversampling).logicalToNormalized (1));
    // The change from the editor is given two blocks to arrive, whereas the one from the host
    // above had to be done after one.
    for (int block = 2; block < 4; ++block)
    {
        fill (buffer, block * 256, 44100);
        p.processBlock (buffer, midi, false);
    }
    EXPECT_EQ (p.getLatencySamples(), 61);
    // The call with true finds the flag raised, and the next call must find it down again.
    EXPECT_TRUE (p.isLatencyChanged (true));
    EXPECT_FALSE (p.isLatencyChanged (false));
}

TEST_F (SolvrinProcessorPreparation, ChangesReachTheEngineAndTheHostWithinOneBlockAlsoWhileAsleep)
{
    for (bool asleep : { false, true })
    {
        SolvrinProcessor p;
        prepare (p, 44100, 256, 2);
        juce::AudioBuffer<double> buffer (2, 256);
        // Asleep, the buffer is cleared before each call because processBlock works in place;
        // awake, the signal continues from the given start sample.
        auto block = [&] (long long start)
        {
            if (asleep)
                buffer.clear();
            else
                fill (buffer, start, 44100);
            p.processBlock (buffer, midi, false);
        };

        // 20 blocks of 256 samples last about 116 ms at 44100 Hz, well beyond the fade.
        for (int i = 0; i < 20; ++i) // silence sleeps at once, and the 50 ms fade runs out
            block (i * 256);
        // Stops here unless the processor is in the intended state, as the checks below would
        // otherwise cover the awake case twice.
        ASSERT_EQ (p.isAwake(), ! asleep);
        ASSERT_EQ (p.getSleepFadeValue() > 0.0f, ! asleep);

        setFromHost (p, BDP.oversampling, 2);
        setFromHost (p, BDP.depth, 9.0);
        // A single block has to deliver both changes, even when it is silent and the processor
        // sleeps.
        block (20 * 256);
        EXPECT_EQ (mainStackValue (p, BDP.depth), 9.0f) << (asleep ? "asleep" : "awake");
        EXPECT_EQ (p.getEngine().getOversamplingFactor(), 4) << (asleep ? "asleep" : "awake");
        EXPECT_EQ (p.getLatencySamples(), 92) << (asleep ? "asleep" : "awake");
        EXPECT_EQ (p.getReportedLatency(), 92) << (asleep ? "asleep" : "awake");
    }
}
