// The edit controller's dealings with its host over programs (HostProgramCalls)
// on their own: a processor stub with programs, a handler that counts the
// restarts it is told, and host threads that overlap as a host's may.

#include "HostProgramCalls.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

// The VST3 interfaces are classes without virtual destructors, by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/vst/ivsteditcontroller.h>
#pragma GCC diagnostic pop

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
/** Four programs; the host's choices of one are noted. */
struct ProgramsStub final : juce::AudioProcessor
{
    const juce::String getName() const override { return "stub"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 4; }
    int getCurrentProgram() override { return current; }
    void setCurrentProgram (int index) override
    {
        current = index;
        ++chosen;
    }
    const juce::String getProgramName (int index) override { return "program " + juce::String (index); }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    std::atomic<int> current { 1 }, chosen { 0 };
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
/** The host's handler: counts the restarts it is told (JUCE's message
    thread); the test owns it and outlives every call. */
struct CountingHandler final : Vst::IComponentHandler
{
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override
    {
        ++restarts;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::atomic<int> restarts { 0 };
};
#pragma GCC diagnostic pop

/** Steps two threads take in turn: each waits (within a bound) for the step
    the other reached. Owned by the test, which joins its threads first. */
class Steps
{
public:
    void reach (int step)
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            reached = std::max (reached, step);
        }
        changed.notify_all();
    }

    bool await (int step)
    {
        std::unique_lock<std::mutex> hold (lock);
        return changed.wait_for (hold, std::chrono::milliseconds (MessagePump::generousMs),
                                 [&] { return reached >= step; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int reached = 0;
};

/** Until the messages posted so far have run (first in, first out). */
bool postedMessagesHaveRun()
{
    const auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    return MessagePump::pumpUntil ([done] { return done->load(); });
}

/** The host chooses `program` on the calling thread: whether the processor heard it. */
bool heard (HostProgramCalls& calls, ProgramsStub& processor, int program)
{
    HostProgramCalls::Programs programs;
    programs.processor = &processor;
    const int before = processor.chosen;
    calls.hostSetsProgram (program, programs, [] { return kResultOk; }, [] (int) {});
    return processor.chosen > before;
}
} // namespace

// The host chooses the current program again: the processor hears it (the
// client passes on only another one), unless it is the host's echo of what
// this instance tells it on this thread. The tellings of one thread are kept
// apart from another's: two overlapping on two threads, the first ended
// first, once left the first thread named as telling for good, and every
// choice the host made there later was taken for an echo. The tellings of
// one instance are kept apart from another's on one thread.
TEST (HostProgramCalls, AChoiceOfTheCurrentProgramIsAnEchoOnlyWithinThisInstancesTellingOnThisThread)
{
    ProgramsStub processor, other;
    HostProgramCalls calls, otherCalls;

    {
        const HostProgramCalls::Telling telling (calls);
        EXPECT_FALSE (heard (calls, processor, 1)) << "the echo of a telling on this thread";
        EXPECT_TRUE (heard (otherCalls, other, 1)) << "another instance's choice during this one's telling";
    }
    EXPECT_TRUE (heard (calls, processor, 1)) << "after the telling";

    // This thread's telling begins, another thread's begins, this one ends, then the other.
    Steps steps;
    std::optional<HostProgramCalls::Telling> first;
    first.emplace (calls);
    bool heardDuringTheOther = false;
    std::thread second (
        [&]
        {
            const HostProgramCalls::Telling telling (calls);
            steps.reach (1);
            if (steps.await (2))
                heardDuringTheOther = heard (calls, processor, 1);
        });
    EXPECT_TRUE (steps.await (1)); // the thread is joined below in any case
    first.reset();
    const bool heardBesideTheOther = heard (calls, processor, 1);
    steps.reach (2);
    second.join();

    EXPECT_TRUE (heardBesideTheOther) << "this thread's choice while another thread tells";
    EXPECT_FALSE (heardDuringTheOther) << "the echo of the other thread's own telling";
    EXPECT_TRUE (heard (calls, processor, 1)) << "this thread's choice after both tellings ended";
}

// More threads tell at once than the instance keeps slots for: the telling
// that finds none is still one. While it lasts every thread counts as
// telling (the host's choice of the current program is taken for an echo
// everywhere), rather than its own thread as not telling, where the echo of
// what it tells would reload the program over an edit.
TEST (HostProgramCalls, ATellingBeyondTheThreadSlotsCountsAsTellingOnEveryThreadWhileItLasts)
{
    ProgramsStub processor;
    HostProgramCalls calls;
    constexpr int threads = 17;
    std::atomic<int> open { 0 };
    Steps steps;
    std::vector<std::thread> tellers;

    for (int i = 0; i < threads; ++i)
        tellers.emplace_back (
            [&]
            {
                const HostProgramCalls::Telling telling (calls);
                if (++open == threads)
                    steps.reach (1);
                steps.await (2);
            });

    EXPECT_TRUE (steps.await (1));
    EXPECT_FALSE (heard (calls, processor, 1)) << "a choice beside a telling that found no slot";
    steps.reach (2);
    for (auto& t : tellers)
        t.join();

    EXPECT_TRUE (heard (calls, processor, 1)) << "once every telling ended";
}

// Two host threads change the program at once, the first ending first. Each
// thread's change is its own: it counts as within a change only on its
// thread and while it lasts, and the values the processor reports within it
// are told (once the host's call has returned) with that change alone. The
// second's values were counted as the first's, its own change forgotten as
// the first ended, and the first thread left within a change for good.
TEST (HostProgramCalls, OverlappingProgramChangesOnTwoThreadsAreEachTheirThreadsOwn)
{
    ProgramsStub processor;
    CountingHandler handler;
    HostProgramCalls calls;
    calls.setHandler (&handler);
    HostProgramCalls::Programs programs;
    programs.processor = &processor;

    Steps steps;
    bool secondWithin = false, secondWithinAfterTheFirst = false;
    std::thread second (
        [&]
        {
            if (!steps.await (1))
                return;
            calls.hostSetsProgram (
                1, programs, // the current program: only the values taken within tell
                [&]
                {
                    secondWithin = calls.isWithinHostProgramChange();
                    calls.takenValueOfHostProgramChange(); // the processor reports the program's values
                    steps.reach (2);
                    if (steps.await (3))
                        secondWithinAfterTheFirst = calls.isWithinHostProgramChange();
                    return kResultOk;
                },
                [] (int) {});
        });

    bool firstWithin = false;
    calls.hostSetsProgram (
        1, programs,
        [&]
        {
            firstWithin = calls.isWithinHostProgramChange();
            steps.reach (1);
            steps.await (2);
            return kResultOk;
        },
        [] (int) {});
    EXPECT_TRUE (firstWithin);
    EXPECT_FALSE (calls.isWithinHostProgramChange()) << "the first thread, its change over";
    EXPECT_TRUE (postedMessagesHaveRun());
    EXPECT_EQ (handler.restarts.load(), 0) << "the first change told values the second took";

    steps.reach (3);
    second.join();
    EXPECT_TRUE (secondWithin);
    EXPECT_TRUE (secondWithinAfterTheFirst) << "the second change, once the first ended";
    EXPECT_FALSE (calls.isWithinHostProgramChange()) << "the first thread, after both";
    EXPECT_TRUE (MessagePump::pumpUntil ([&] { return handler.restarts.load() == 1; }))
        << "the second change's values were never told";
    calls.drop();
}
