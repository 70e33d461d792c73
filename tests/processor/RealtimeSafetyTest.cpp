#include "ProcessorRig.h"
#include "support/AllocationCount.h"

#include <gtest/gtest.h>

#include <optional>

//==============================================================================
using namespace ProcessorRig;

namespace
{
struct Scenario
{
    int quality; // 0, 1, 2: factors 1, 2, 4 at 44.1 kHz
    bool doublePrecision;
    int channels;
};

std::string scenarioName (const ::testing::TestParamInfo<Scenario>& info)
{
    return "Quality" + std::to_string (info.param.quality) + (info.param.doublePrecision ? "Double" : "Float") +
           (info.param.channels == 1 ? "Mono" : "Stereo");
}

/**
    Four cycles of 60 blocks of 512 samples of a host's life: playback
    (restarted at every cycle start, which flushes), parameter changes of every
    kind (plain values, the instance cross-fade of Ch Mode and Focus Listen, the
    ramped Active switch, Delta, a Quality change and back, which moves the
    latency and resizes the dry delay), host bypass on and off, and a silent stretch
    that puts the processor to sleep and a loud block that wakes it. The
    automation writes and processBlock are counted (filling the buffer is the
    test's own work); returns the number of allocations and releases made after
    the first cycle.
*/
template <typename Sample> long runHostCycles (SolvrinProcessor& p, FakePlayHead& head, int channels, int quality)
{
    constexpr int blockSize = 512, cycle = 60;
    juce::AudioBuffer<Sample> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    AllocationCount::reset();

    for (int index = 0; index < 4 * cycle; ++index)
    {
        const int phase = index % cycle;
        const bool flip = (index / cycle) % 2 == 1;

        head.playing = phase < 50;
        head.timeInSamples = phase == 0 ? 0 : head.timeInSamples + blockSize;
        if (phase >= 40 && phase < 56)
            buffer.clear();
        else
            fill (buffer, (long long)index * blockSize, 44100.0);

        // The first cycle takes every road once before counting starts. JUCE's
        // VST3 client hands automation to the wrappers' setValue on the audio
        // thread, just before the block: that is counted too.
        std::optional<AllocationCount::Scope> counting;
        if (index >= cycle)
            counting.emplace();

        switch (phase)
        {
        case 3:
            setFromHost (p, BDP.depth, flip ? 4.0 : 14.0);
            break;
        case 8:
            setFromHost (p, BDP.ch_mode, flip ? 1.0 : 2.0);
            break;
        case 10:
            setFromHost (p, BDP.oversampling, (quality + 1) % 3);
            break;
        case 16:
            setFromHost (p, BDP.oversampling, quality);
            break;
        case 13:
            setFromHost (p, BDP.active, 0.0);
            break;
        case 18:
            setFromHost (p, BDP.active, 1.0);
            break;
        case 20:
            p.getBypassParameter()->setValue (1.0f);
            break;
        case 25:
            setFromHost (p, BDP.freq, flip ? 2300.0 : 7000.0);
            break;
        case 30:
            p.getBypassParameter()->setValue (0.0f);
            break;
        case 33:
            setFromHost (p, BDP.delta, 1.0);
            break;
        case 36:
            setFromHost (p, BDP.delta, 0.0);
            break;
        case 38:
            setFromHost (p, BDP.focus_listen, flip ? 0.0 : 1.0);
            break;
        default:
            break;
        }

        p.processBlock (buffer, midi);
    }
    return AllocationCount::allocations() + AllocationCount::releases();
}
} // namespace

struct SolvrinRealtimeSafety : ProcessorTest, ::testing::WithParamInterface<Scenario>
{
};

TEST_F (SolvrinRealtimeSafety, TheCounterSeesAllocationsOnlyWhereCountingIsOn)
{
    AllocationCount::reset();
    {
        juce::String outside ("an allocation that is not counted, long enough for the heap");
        outside << juce::String (42);
    }
    EXPECT_EQ (AllocationCount::allocations() + AllocationCount::releases(), 0);
    {
        const AllocationCount::Scope counting;
        juce::String inside ("an allocation that is counted, long enough for the heap");
        inside << juce::String (42);
    }
    EXPECT_GT (AllocationCount::allocations(), 0);
    EXPECT_EQ (AllocationCount::allocations(), AllocationCount::releases());

    // JUCE's own blocks come from malloc, which is counted where no sanitizer owns it.
    if (AllocationCount::countsMalloc())
    {
        AllocationCount::reset();
        {
            const AllocationCount::Scope counting;
            juce::HeapBlock<float> block (1000);
            volatile float* const kept = block.get(); // not optimised away
            kept[999] = 1.0f;
        }
        EXPECT_EQ (AllocationCount::allocations(), 1);
        EXPECT_EQ (AllocationCount::bytes(), 1000 * (long long) sizeof (float));
        EXPECT_EQ (AllocationCount::releases(), 1);
    }
}

TEST_F (SolvrinRealtimeSafety, SetPlayHeadKeepsOneWrapperHoweverOftenItIsCalled)
{
    SolvrinProcessor p;
    FakePlayHead first, second;
    p.setPlayHead (&first);
    auto* wrapper = p.getProductPlayHead();
    ASSERT_NE (wrapper, nullptr);

    AllocationCount::reset();
    {
        const AllocationCount::Scope counting;
        for (int i = 0; i < 1000; ++i)
            p.setPlayHead ((i % 3) == 0 ? nullptr : ((i % 3) == 1 ? &first : &second));
    }
    EXPECT_EQ (AllocationCount::allocations(), 0);
    EXPECT_EQ (AllocationCount::releases(), 0);
    EXPECT_EQ (p.getProductPlayHead(), wrapper);
    EXPECT_EQ (p.getProductPlayHead()->getHostPlayHead(), nullptr); // the last call (i = 999)
    p.setPlayHead (nullptr);
}

TEST_P (SolvrinRealtimeSafety, ProcessBlockNeitherAllocatesNorReleasesAtSteadyState)
{
    const auto& s = GetParam();
    SolvrinProcessor p;
    FakePlayHead head;
    p.setPlayHead (&head);
    setFromHost (p, BDP.oversampling, s.quality);
    prepare (p, 44100, 512, s.channels);
    ASSERT_EQ (p.getEngine().getOversamplingFactor(), 1 << s.quality);

    const long calls =
        s.doublePrecision ? runHostCycles<double> (p, head, s.channels, s.quality)
                          : runHostCycles<float> (p, head, s.channels, s.quality);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (p.getEngine().getOversamplingFactor(), 1 << s.quality);
    p.setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (FactorsTypesAndLayouts, SolvrinRealtimeSafety,
                          ::testing::Values (Scenario{0, false, 1}, Scenario{0, false, 2}, Scenario{0, true, 1},
                                             Scenario{0, true, 2}, Scenario{1, false, 1}, Scenario{1, false, 2},
                                             Scenario{1, true, 1}, Scenario{1, true, 2}, Scenario{2, false, 1},
                                             Scenario{2, false, 2}, Scenario{2, true, 1}, Scenario{2, true, 2}),
                          scenarioName);
