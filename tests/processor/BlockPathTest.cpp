/*
 * Feeds whole processors block by block with a test signal that depends on the sample position
 * alone, and compares the output with what latency, fades and transport state predict. fill writes
 * a block of that signal and signalSample gives one sample of it, so the expected dry value can be
 * recomputed at any delay; the sleep test builds its own near-silent input instead. Parameters are
 * set first, then prepare is called, then blocks follow with consecutive start positions, because
 * delays, fades and hold counts carry over from one block to the next.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

using namespace ProcessorRig;

namespace
{
constexpr double rate = 44100.0;
// 44100 / 100 samples, so twenty blocks of this size make up a 200 ms ramp and five make up 50 ms.
// The fade values expected below rest on those ratios.
constexpr int tenMs = 441;

/** Delta on, treated hard, oversampled 2x: the latency is 61 samples. */
void setUpDelta (SolvrinProcessor& p, bool delta, int blockSize)
{
    setFromHost (p, BDP.oversampling, 1);
    setFromHost (p, BDP.depth, 20.0);
    setFromHost (p, BDP.compensate, 0.0); // the wet signal is then the same with or without Delta
    setFromHost (p, BDP.delta, delta ? 1.0 : 0.0);
    // Comes after the parameters because the delta test reads the latency right after this helper,
    // before any block has run.
    prepare (p, rate, blockSize, 2);
}

/** Four blocks of the test signal; which channels came back different from what went in. */
template <typename Sample> std::vector<bool> changedChannels (SolvrinProcessor& p, int channels)
{
    juce::AudioBuffer<Sample> input (channels, 256), output;
    juce::MidiBuffer midi;
    std::vector<bool> changed ((size_t)channels, false);
    for (int block = 0; block < 4; ++block)
    {
        // The start position moves on by 256 per block, so the signal has no seam at block borders
        // that could itself cause a difference.
        fill (input, (long long)block * 256, rate);
        output.makeCopyOf (input);
        p.processBlock (output, midi, false);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 256; ++i)
                if (output.getSample (ch, i) != input.getSample (ch, i))
                    changed[(size_t)ch] = true;
    }
    return changed;
}

double rms (const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x * x;
    // An empty list gives 0.0 instead of a division by zero. For {3, 4} the result is sqrt (25 /
    // 2), about 3.54.
    return v.empty() ? 0.0 : std::sqrt (sum / (double)v.size());
}
} // namespace

using SolvrinBlockPath = ProcessorTest;

// Two processors get identical input and differ in the Delta switch alone, so the plain one
// supplies the wet signal from which the other's output can be predicted sample by sample.
TEST_F (SolvrinBlockPath, DeltaIsSilentForTheLatencyThenWetMinusDelayedDry)
{
    constexpr int blockSize = 256, latency = 61;
    SolvrinProcessor wet, delta;
    setUpDelta (wet, false, blockSize);
    setUpDelta (delta, true, blockSize);
    ASSERT_EQ (delta.getLatencySamples(), latency);

    juce::AudioBuffer<double> a (2, blockSize), b (2, blockSize);
    std::vector<double> removed;
    for (int block = 0; block < 40; ++block)
    {
        const long long start = (long long)block * blockSize;
        fill (a, start, rate);
        // processBlock overwrites its buffer, so the second processor needs its own copy taken
        // before either one runs.
        b.makeCopyOf (a);
        wet.processBlock (a, midi, false);
        delta.processBlock (b, midi, false);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const long long n = start + i;
                // Before sample 61 the delayed dry signal has not begun, so exact silence is
                // required there. This touches i = 0 to 60 of block 0; sample 61 is then compared
                // using dry sample 0.
                if (n < latency)
                {
                    ASSERT_EQ (b.getSample (ch, i), 0.0) << "sample " << n;
                    continue;
                }
                const double dry = signalSample (n - latency, ch, rate);
                ASSERT_NEAR (b.getSample (ch, i), a.getSample (ch, i) - dry, 1e-12) << "sample " << n;
                removed.push_back (b.getSample (ch, i));
            }
    }
    EXPECT_GT (rms (removed), 1e-3); // something is removed at all
}

TEST_F (SolvrinBlockPath, DeltaSettlesOnTheDelayedDryWhenHostBypassedAndOnSilenceWhenInactive)
{
    // Host bypass decides the outcome when both switches are involved: the third row expects the
    // dry signal although Active is off, where Active off alone gives silence.
    struct Row
    {
        const char* name;
        bool hostBypassed, active, expectDry;
    };
    const Row rows[] = {
        {"host bypass", true, true, true},
        {"Active off", false, false, false},
        {"Active off and host bypass", true, false, true},
    };

    for (const auto& r : rows)
    {
        SolvrinProcessor p;
        setFromHost (p, BDP.active, r.active ? 1.0 : 0.0);
        setUpDelta (p, true, tenMs);

        juce::AudioBuffer<double> buffer (2, tenMs);
        // With a twentieth of the distance covered per block, the remainder after 400 blocks is
        // 0.95^400, about 1e-9, well inside the 1e-6 tolerance.
        for (int block = 0; block < 400; ++block) // 4 s: the 200 ms fade has settled far below 1e-6
        {
            fill (buffer, (long long)block * tenMs, rate);
            p.processBlock (buffer, midi, r.hostBypassed);
        }

        // The buffer still holds the last block, number 399, so the expected signal is recomputed
        // from that block's start.
        const long long start = 399LL * tenMs;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tenMs; ++i)
            {
                // The dry signal is expected 61 samples late even when bypassed, so switching
                // bypass does not shift the audio in time.
                const double expected = r.expectDry ? signalSample (start + i - 61, ch, rate) : 0.0;
                ASSERT_NEAR (buffer.getSample (ch, i), expected, 1e-6) << r.name << ", sample " << i;
            }
    }
}

TEST_F (SolvrinBlockPath, HostBypassFadesTowardsTheDrySignalBlockByBlockOver200Ms)
{
    // Focus Listen makes the wet signal (the band alone) far from the dry one,
    // so the share of wet in the output can be measured in every block.
    auto setUp = [] (SolvrinProcessor& p)
    {
        setFromHost (p, BDP.focus_listen, 1.0);
        prepare (p, rate, tenMs, 2); // Quality "Off": the delayed dry signal is the input
    };
    SolvrinProcessor reference, bypassed;
    setUp (reference);
    setUp (bypassed);

    juce::AudioBuffer<float> a (2, tenMs), b (2, tenMs);
    // Measures s in output = dry + s * (wet - dry) by least squares over the block. With dry 0.2,
    // wet 0.6 and output 0.5 a single sample gives 0.3 / 0.4 = 0.75. Both processors must see the
    // same blocks in the same order, so call it once per block with consecutive numbers.
    auto wetShareOfBlock = [&] (int block)
    {
        const long long start = (long long)block * tenMs;
        fill (a, start, rate);
        b.makeCopyOf (a);
        reference.processBlock (a, midi); // the host's call: bypass comes from the bypass wrapper
        bypassed.processBlock (b, midi);

        double num = 0.0, den = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tenMs; ++i)
            {
                // Rounded to float like the samples in the buffers; otherwise the rounding error
                // of the input would count as a difference.
                const double dry = (float)signalSample (start + i, ch, rate);
                const double wetMinusDry = a.getSample (ch, i) - dry;
                num += (b.getSample (ch, i) - dry) * wetMinusDry;
                den += wetMinusDry * wetMinusDry;
            }
        return num / den;
    };

    // Shared by the three loops below, so the signal runs on without a break through the steady,
    // bypassed and resumed stretches.
    int block = 0;
    for (; block < 20; ++block)
        ASSERT_NEAR (wetShareOfBlock (block), 1.0, 1e-6);

    // Every block re-aims the 200 ms ramp from where it stands: each 10 ms block
    // covers a twentieth of the remaining distance.
    bypassed.getBypassParameter()->setValue (1.0f);
    // Model of the fade at the end of each block: 1, 0.95, 0.9025 and so on, reaching 0.95^60,
    // about 0.046, after the last bypassed block.
    double expectedFade = 1.0, previousShare = 1.0;
    for (int k = 0; k < 60; ++k, ++block)
    {
        const double share = wetShareOfBlock (block);
        const double fadeAtStart = expectedFade;
        expectedFade *= 0.95;
        EXPECT_NEAR (bypassed.getBypassFadeValue(), expectedFade, 1e-4) << "bypassed block " << k;
        EXPECT_LT (share, previousShare) << "bypassed block " << k;
        // The fade moves within the block, so the measured share is an average that must lie
        // between its end value and its start value, give or take 1e-3.
        EXPECT_GT (share, expectedFade - 1e-3) << "bypassed block " << k;
        EXPECT_LT (share, fadeAtStart + 1e-3) << "bypassed block " << k;
        previousShare = share;
    }
    EXPECT_GT (previousShare, 0.04); // still on its way after 600 ms: no jump

    bypassed.getBypassParameter()->setValue (0.0f);
    for (int k = 0; k < 20; ++k, ++block)
    {
        const double share = wetShareOfBlock (block);
        // The same rule aimed at 1: from about 0.046 the first resumed block reaches about 0.094,
        // and twenty blocks reach about 0.66.
        expectedFade += (1.0 - expectedFade) * 0.05;
        EXPECT_NEAR (bypassed.getBypassFadeValue(), expectedFade, 1e-4) << "resumed block " << k;
        EXPECT_GT (share, previousShare) << "resumed block " << k;
        previousShare = share;
    }
}

TEST_F (SolvrinBlockPath, BypassTargetFollowsActiveBypassMasterFocusDeltaAndHostBypass)
{
    // In these rows dspActive is 1 just where active is on and bypassMaster is off; host bypass
    // leaves it alone. heard needs host bypass off, plus either an active DSP or focus without
    // delta.
    struct Row
    {
        bool active, bypassMaster, focus, delta, hostBypassed;
        float dspActive;
        bool heard;
    };
    const Row rows[] = {
        {true, false, false, false, false, 1.0f, true},   {true, true, false, false, false, 0.0f, false},
        {false, false, false, false, false, 0.0f, false}, {false, true, false, false, false, 0.0f, false},
        {false, false, true, false, false, 0.0f, true}, // the focused band stays audible
        {false, false, true, true, false, 0.0f, false},   {true, false, false, false, true, 1.0f, false},
        {false, false, true, false, true, 0.0f, false},
    };

    for (const auto& r : rows)
    {
        SolvrinProcessor p;
        setFromHost (p, BDP.active, r.active ? 1.0 : 0.0);
        setBypassMaster (p, r.bypassMaster);
        setFromHost (p, BDP.focus_listen, r.focus ? 1.0 : 0.0);
        setFromHost (p, BDP.delta, r.delta ? 1.0 : 0.0);
        prepare (p, rate, tenMs, 2);

        juce::AudioBuffer<double> buffer (2, tenMs);
        std::vector<double> difference;
        // A fade towards 0 stands at 0.95^100, about 0.006, after these blocks, which is why the
        // limit below is 0.01 and not 0.
        for (int block = 0; block < 100; ++block) // 1 s
        {
            fill (buffer, (long long)block * tenMs, rate);
            p.processBlock (buffer, midi, r.hostBypassed);
            if (block == 99)
                for (int i = 0; i < tenMs; ++i)
                    difference.push_back (buffer.getSample (0, i) - signalSample (99LL * tenMs + i, 0, rate));
        }

        const auto where = ::testing::Message()
                           << "active " << r.active << ", bypass master " << r.bypassMaster << ", focus " << r.focus
                           << ", delta " << r.delta << ", host bypass " << r.hostBypassed;
        EXPECT_EQ (p.getEngineParamValue (BDP.active), r.dspActive) << where;
        if (r.heard)
        {
            // Exact on purpose: a fade that had dropped to 0 and was climbing back would still be
            // near 0.994 after 1 s, so this shows it is not merely approaching 1.
            EXPECT_EQ (p.getBypassFadeValue(), 1.0f) << where;
        }
        else
        {
            EXPECT_LT (p.getBypassFadeValue(), 0.01f) << where;
        }

        if (r.focus && r.heard)
        {
            EXPECT_GT (rms (difference), 0.01) << where << ": the band alone differs from the input";
        }
    }
}

TEST_F (SolvrinBlockPath, SleepsOnSilenceAfterTheHoldAndWakesAtTheFirstLoudBlock)
{
    SolvrinProcessor p;
    setFromHost (p, BDP.oversampling, 1); // processing delays the signal by 61 samples
    prepare (p, rate, tenMs, 2);

    juce::AudioBuffer<double> buffer (2, tenMs), input (2, tenMs);
    auto quietBlock = [&] (double loudSample)
    {
        // Quiet but not zero: with pure zeros a delayed output would equal the input, and
        // untouched could not tell processing from passing through.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tenMs; ++i)
                input.setSample (ch, i, 1.0e-8 * std::sin (0.1 * i + ch)); // -160 dB
        // One channel and one sample in mid-block are enough to wake the processor. A loudSample
        // of 0.0 leaves the block quiet.
        if (loudSample > 0.0)
            input.setSample (1, 300, loudSample);
        buffer.makeCopyOf (input);
        p.processBlock (buffer, midi, false);
    };
    auto untouched = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tenMs; ++i)
                if (buffer.getSample (ch, i) != input.getSample (ch, i))
                    return false;
        return true;
    };

    // A silent start sleeps at once: the count of silent samples starts at the hold.
    const float sleepFade[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    // Falls by 0.2 per 10 ms block, a straight 50 ms ramp, unlike the bypass fade, which covers a
    // share of what remains.
    for (float expected : sleepFade)
    {
        quietBlock (0.0);
        EXPECT_FALSE (p.isAwake());
        EXPECT_NEAR (p.getSleepFadeValue(), expected, 1e-4);
    }
    for (int block = 0; block < 3; ++block)
    {
        quietBlock (0.0);
        EXPECT_TRUE (untouched()) << "asleep block " << block << " passes through undelayed";
    }

    // -139 dB in a single sample wakes the whole block.
    quietBlock (std::pow (10.0, -139.0 / 20.0));
    // Waking has no ramp: the fade is back at 1 by the end of the very block that holds the loud
    // sample.
    EXPECT_TRUE (p.isAwake());
    EXPECT_EQ (p.getSleepFadeValue(), 1.0f);
    EXPECT_FALSE (untouched());

    // Then 50 ms of silence are held at full processing before it sleeps again.
    for (int block = 0; block < 5; ++block)
    {
        quietBlock (0.0);
        EXPECT_TRUE (p.isAwake()) << "hold block " << block;
        EXPECT_EQ (p.getSleepFadeValue(), 1.0f) << "hold block " << block;
    }
    // The sixth quiet block exceeds the five-block hold, so the first step of the sleep fade
    // appears here.
    quietBlock (0.0);
    EXPECT_FALSE (p.isAwake());
    EXPECT_NEAR (p.getSleepFadeValue(), 0.8f, 1e-4);
}

TEST_F (SolvrinBlockPath, TransportStartAndForwardJumpsFlushButLoopWrapsDoNot)
{
    struct Row
    {
        const char* name;
        bool playingBefore;
        juce::int64 jump; // added to the play position at the checked block
        double bpmAtCheck;
        bool flushed;
    };
    // The loop wrap goes from 25 * 512 = 12800 back to 2560. The two forward jumps at constant
    // tempo lie on either side of the tolerance: 1500 samples, about 34 ms, passes as steady
    // playback, 100000 does not.
    const Row rows[] = {
        {"transport start", false, 0, 120.0, true},
        {"steady playback", true, 0, 120.0, false},
        {"loop wrap back", true, -20 * 512, 120.0, false},
        {"forward jump", true, 100000, 120.0, true},
        {"forward jump within tolerance", true, 1500, 120.0, false},
        {"forward jump with a tempo change", true, 100000, 140.0, false},
    };

    constexpr int blockSize = 512, latency = 61, checked = 25;
    for (const auto& r : rows)
    {
        SolvrinProcessor p;
        FakePlayHead head;
        p.setPlayHead (&head);
        setUpDelta (p, true, blockSize); // the zeroed delta start is the flush's witness

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::int64 position = 0;
        for (int block = 0; block <= checked; ++block)
        {
            // For the transport start row the head stands still through blocks 0 to 24 and first
            // plays at block 25; the other rows play throughout.
            head.playing = r.playingBefore || block == checked;
            if (block == checked)
            {
                position += r.jump;
                head.bpm = r.bpmAtCheck;
            }
            head.timeInSamples = position;
            // Follows the block count, not the play position, so the audio stays continuous across
            // a jump and zeros at the block start can be put down to a flush.
            fill (buffer, (long long)block * blockSize, rate);
            p.processBlock (buffer, midi, false);
            if (head.playing)
                position += blockSize;
        }

        // Stays true only if the first 61 samples of both channels are exactly 0, the same silence
        // that a freshly prepared delta processor gives.
        bool startZeroed = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < latency; ++i)
                startZeroed = startZeroed && buffer.getSample (ch, i) == 0.0f;
        EXPECT_EQ (startZeroed, r.flushed) << r.name;
        // head is declared after p and so is destroyed first; clearing the pointer keeps p from
        // holding a dangling play head during its own destruction.
        p.setPlayHead (nullptr);
    }
}

TEST_F (SolvrinBlockPath, ChannelsBeyondThePreparedOnesAreNeverWritten)
{
    struct Row
    {
        int preparedChannels, layoutChannelsAtBlock, bufferChannels;
    };
    // The last two rows announce two channels after preparing one, so the limit has to come from
    // prepare and not from the current layout or the buffer size.
    const Row rows[] = {{1, 1, 2}, {1, 1, 4}, {2, 2, 4}, {1, 2, 2}, {1, 2, 4}};

    for (const auto& r : rows)
    {
        for (bool doublePrecision : {false, true})
        {
            SolvrinProcessor p;
            // The delay makes a processed channel differ from its input even where the processing
            // itself changes little, so changed works as a sign of processing.
            setFromHost (p, BDP.oversampling, 1); // processed channels come out delayed
            prepare (p, rate, 256, r.preparedChannels);
            if (r.layoutChannelsAtBlock != r.preparedChannels)
            {
                // A layout change the host has not prepared for yet.
                const auto set = juce::AudioChannelSet::canonicalChannelSet (r.layoutChannelsAtBlock);
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (set);
                layout.outputBuses.add (set);
                ASSERT_TRUE (p.setBusesLayout (layout));
            }

            const auto changed = doublePrecision ? changedChannels<double> (p, r.bufferChannels)
                                                 : changedChannels<float> (p, r.bufferChannels);
            // Checks both directions: prepared channels must have been processed, and those beyond
            // them must come back bit for bit.
            for (int ch = 0; ch < r.bufferChannels; ++ch)
                EXPECT_EQ (changed[(size_t)ch], ch < r.preparedChannels)
                    << "prepared " << r.preparedChannels << ", layout " << r.layoutChannelsAtBlock << ", buffer "
                    << r.bufferChannels << (doublePrecision ? ", double" : ", float") << ", channel " << ch;
        }
    }
}

TEST_F (SolvrinBlockPath, ANonFiniteInputSampleCountsAsSilenceAndNeverLatchesIntoTheOutput)
{
    // One bad sample from upstream, then ordinary signal: the output must be
    // exactly that of the same signal with a 0 in its place, at every factor.
    constexpr int blockSize = 256, blocks = 6, badBlock = 1, badSample = 100;
    const double badValues[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity() };

    // Returns the whole output, 6 * 2 * 256 = 3072 samples, channel 0 before channel 1 within each
    // block. A new processor per run keeps state from leaking between bad values.
    auto run = [&] (int quality, double bad)
    {
        SolvrinProcessor p;
        setFromHost (p, BDP.oversampling, quality);
        setFromHost (p, BDP.depth, 20.0);
        prepare (p, rate, blockSize, 2);
        // Quality 0, 1 and 2 mean factors 1, 2 and 4. EXPECT is used because ASSERT returns
        // without a value and does not compile in a lambda that returns one.
        EXPECT_EQ (p.getEngine().getOversamplingFactor(), 1 << quality);

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < blocks; ++block)
        {
            fill (buffer, (long long) block * blockSize, rate);
            // Hits channel 0 alone, in the second block. The four clean blocks after it would
            // reveal a bad value kept in a filter or delay.
            if (block == badBlock)
                buffer.setSample (0, badSample, (float) bad);
            p.processBlock (buffer, midi, false);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    out.push_back (buffer.getSample (ch, i));
        }
        return out;
    };

    for (int quality = 0; quality <= 2; ++quality)
    {
        const auto expected = run (quality, 0.0);
        for (double bad : badValues)
        {
            const auto actual = run (quality, bad);
            ASSERT_EQ (actual.size(), expected.size());
            // Counted first and checked once, so a latched NaN gives one failure with a total
            // instead of thousands of messages.
            int different = 0;
            for (size_t i = 0; i < actual.size(); ++i)
                different += (actual[i] != expected[i]) ? 1 : 0; // a NaN never equals
            EXPECT_EQ (different, 0) << "factor " << (1 << quality) << ", input " << bad;
        }
    }
}
