// The edit controller's dealings with its host over programs (HostProgramCalls)
// on their own: a processor stub with programs, a handler that counts the
// restarts it is told, host threads that overlap as a host's may, and a
// host's handler that throws from its calls as no host may.

#include "HostProgramCalls.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

// The VST3 interfaces are classes without virtual destructors, by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <juce_audio_processors/juce_audio_processors.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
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

/** The host's handler with its second interface and a unit handler: counts
    the calls that reach it and the references the plug-in holds of it, and
    throws from the one call the test names, as no host may through the VST3
    interfaces (an addRef that throws takes no reference, a queryInterface
    that throws hands none, a release that throws has let go of its
    reference first). The test owns it and outlives every call. */
struct ThrowingHandler final : Vst::IComponentHandler, Vst::IComponentHandler2, Vst::IUnitHandler
{
    enum class Call
    {
        none,
        addRef,
        release,
        queryInterface,
        beginEdit,
        performEdit,
        endEdit,
        restartComponent,
        setDirty,
        notifyProgramListChange,
        count
    };

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return reach (Call::beginEdit); }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return reach (Call::performEdit); }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return reach (Call::endEdit); }
    tresult PLUGIN_API restartComponent (int32) override { return reach (Call::restartComponent); }
    tresult PLUGIN_API setDirty (TBool) override { return reach (Call::setDirty); }
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return kNotImplemented; }
    tresult PLUGIN_API startGroupEdit() override { return kNotImplemented; }
    tresult PLUGIN_API finishGroupEdit() override { return kNotImplemented; }
    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID, int32) override
    {
        return reach (Call::notifyProgramListChange);
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        *obj = nullptr;
        reach (Call::queryInterface);
        const auto is = [&] (const TUID iid) { return std::memcmp (wanted, iid, sizeof (TUID)) == 0; };
        void* found = nullptr;

        if (is (FUnknown_iid) || is (Vst::IComponentHandler_iid))
            found = static_cast<Vst::IComponentHandler*> (this);
        else if (is (Vst::IComponentHandler2_iid))
            found = static_cast<Vst::IComponentHandler2*> (this);
        else if (is (Vst::IUnitHandler_iid))
            found = static_cast<Vst::IUnitHandler*> (this);

        if (found == nullptr)
            return kNoInterface;

        addRef();
        *obj = found;
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override
    {
        reach (Call::addRef);
        return (uint32) ++held;
    }

    uint32 PLUGIN_API release() override
    {
        const auto left = --held;

        if (left < 0)
            releasedOneNotTaken = true;

        reach (Call::release);
        return (uint32) std::max (0, left);
    }

    int reached (Call call) const { return calls[(size_t) call].load(); }

    /** The call that throws from now on (none: no call). */
    std::atomic<Call> throwing { Call::none };

    /** The references the plug-in holds now. */
    std::atomic<int> held { 0 };
    std::atomic<bool> releasedOneNotTaken { false };

private:
    tresult reach (Call call)
    {
        ++calls[(size_t) call];

        if (throwing == call)
            throw std::runtime_error ("a host's handler that throws");

        return kResultOk;
    }

    std::array<std::atomic<int>, (size_t) Call::count> calls {};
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

// Scopes open and close on more threads over time than the instance keeps
// thread slots for: a thread's slot is free again once its last scope ends,
// so every later thread finds one. Kept for good, the slots ran out, and from
// then on each telling counted on every thread (the host's choices of the
// current program were taken for echoes) and each of the host's program
// changes told values it never took. The threads stay until the end, so no
// later one takes the id of one before it.
TEST (HostProgramCalls, ScopesOnMoreThreadsOverTimeThanTheInstanceKeepsSlotsForEachFindASlot)
{
    ProgramsStub processor;
    CountingHandler handler;
    HostProgramCalls calls;
    calls.setHandler (&handler);
    HostProgramCalls::Programs programs;
    programs.processor = &processor;

    constexpr int threads = 40; // well beyond the threads a host calls one instance from at once
    constexpr int allDone = 2 * threads + 1;
    Steps steps;
    std::vector<std::thread> helpers;
    int firstTakenForAnEcho = -1;

    for (int i = 0; i < threads; ++i)
    {
        helpers.emplace_back (
            [&, i]
            {
                // The current program chosen, nothing taken within: nothing to tell.
                calls.hostSetsProgram (1, programs, [] { return kResultOk; }, [] (int) {});
                {
                    const HostProgramCalls::Telling telling (calls);
                    steps.reach (2 * i + 1);
                    steps.await (2 * i + 2);
                }
                steps.await (allDone);
            });

        if (!steps.await (2 * i + 1))
        {
            ADD_FAILURE() << "thread " << i << " never began its telling";
            break;
        }

        if (!heard (calls, processor, 1) && firstTakenForAnEcho < 0)
            firstTakenForAnEcho = i;

        steps.reach (2 * i + 2);
    }

    steps.reach (allDone);
    for (auto& t : helpers)
        t.join();

    EXPECT_EQ (firstTakenForAnEcho, -1) << "this thread's choice, taken for an echo while that thread told";
    EXPECT_TRUE (postedMessagesHaveRun());
    EXPECT_EQ (handler.restarts.load(), 0) << "program changes that took nothing told values";
    calls.drop();
}

// A host's handler throws from one of its calls, as no host may through the
// VST3 interfaces. The exception ends at the plug-in's call of it, which
// counts as not done (no edit, no dirty mark, no list told: the list is told
// again at the next check), and the same call goes through once the handler
// no longer throws. The handler's references come out even: what the plug-in
// took it lets go of once, and nothing it did not take.
TEST (HostProgramCalls, AnExceptionAHostsHandlerThrowsEndsAtThatCallWhichCountsAsNotDone)
{
    using Call = ThrowingHandler::Call;
    ProgramsStub processor;
    HostProgramCalls::Programs programs;
    programs.processor = &processor;
    programs.list = 1;

    const auto beginEdit = [] (HostProgramCalls& c) { return (int) c.beginEdit (1); };
    const auto performEdit = [] (HostProgramCalls& c) { return (int) c.performEdit (1, 0.5); };
    const auto endEdit = [] (HostProgramCalls& c) { return (int) c.endEdit (1); };
    const auto setDirty = [] (HostProgramCalls& c) { return (int) c.setDirty (true); };
    const auto tellNames = [&] (HostProgramCalls& c) { return (int) c.tellChangedNamesNow (programs); };
    // Told from the message thread, whose loop the test runs here.
    const auto restartLater = [] (HostProgramCalls& c)
    {
        c.tellValuesLater();
        return (int) postedMessagesHaveRun();
    };

    const struct
    {
        const char* what;
        Call throws;
        std::function<int (HostProgramCalls&)> act;
        int done, notDone;
    } cases[] = {
        { "beginEdit", Call::beginEdit, beginEdit, kResultOk, kResultFalse },
        { "performEdit", Call::performEdit, performEdit, kResultOk, kResultFalse },
        { "endEdit", Call::endEdit, endEdit, kResultOk, kResultFalse },
        { "setDirty", Call::setDirty, setDirty, kResultOk, kResultFalse },
        { "queryInterface, for the second interface", Call::queryInterface, setDirty, kResultOk, kResultFalse },
        { "notifyProgramListChange", Call::notifyProgramListChange, tellNames, 1, 0 },
        { "queryInterface, for the unit handler", Call::queryInterface, tellNames, 1, 0 },
        { "restartComponent, told later", Call::restartComponent, restartLater, 1, 1 },
        { "addRef, as the handler is set", Call::addRef, beginEdit, kResultOk, kResultOk },
        { "release, of the handler and of the second interface", Call::release, setDirty, kResultOk, kResultOk },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ThrowingHandler handler;
        handler.throwing = c.throws;

        {
            HostProgramCalls calls;
            int result = -1;
            EXPECT_NO_THROW ({
                calls.setHandler (&handler);
                result = c.act (calls);
                calls.drop();
            });
            EXPECT_EQ (result, c.notDone);
            EXPECT_GT (handler.reached (c.throws), 0) << "the handler never threw";

            handler.throwing = Call::none;
            calls.setHandler (&handler);
            EXPECT_EQ (c.act (calls), c.done) << "the same call, the handler no longer throwing";
        }

        // A job on its way to the message thread may hold one a while.
        EXPECT_TRUE (MessagePump::pumpUntil ([&] { return handler.held.load() <= 0; }));
        EXPECT_EQ (handler.held.load(), 0) << "references of the handler the plug-in holds after it let go";
        EXPECT_FALSE (handler.releasedOneNotTaken.load()) << "a reference let go of that was never taken";
    }
}

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
/** A handler that waits in its restartComponent at a cancellation point, for good. */
struct WaitingHandler final : Vst::IComponentHandler
{
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override
    {
        entered = true;
        for (;;)
            ::usleep (1000); // a cancellation point
    }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::atomic<bool> entered { false };
};
#pragma GCC diagnostic pop

/** A restart told on a thread of its own to a handler that waits in it at a
    cancellation point; the thread is cancelled there. Exits 0 when the
    thread ended cancelled within its bound; else with what went wrong. For
    a death test's child. */
[[noreturn]] void cancelAThreadWithinAHostsCall()
{
    WaitingHandler handler;
    HostProgramCalls calls;
    calls.setHandler (&handler);

    pthread_t thread;
    if (pthread_create (
            &thread, nullptr,
            [] (void* c) -> void*
            {
                static_cast<HostProgramCalls*> (c)->tellRestartNow (Vst::kParamValuesChanged);
                return nullptr;
            },
            &calls)
        != 0)
        std::_Exit (2);

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (MessagePump::generousMs);
    while (!handler.entered && std::chrono::steady_clock::now() < end)
        ::usleep (1000);
    if (!handler.entered)
        std::_Exit (3);

    pthread_cancel (thread);
    timespec bound {};
    clock_gettime (CLOCK_REALTIME, &bound);
    bound.tv_sec += MessagePump::generousMs / 1000;
    void* ended = nullptr;
    if (pthread_timedjoin_np (thread, &ended, &bound) != 0)
        std::_Exit (4);
    if (ended != PTHREAD_CANCELED)
        std::_Exit (5);

    calls.drop();
    std::_Exit (0);
}
} // namespace

// A host's thread is cancelled within the host's own call that the plug-in
// made: the cancellation unwinds through the plug-in's call as an exception
// that must not end there (caught and not thrown on, the process aborts) and
// the thread ends cancelled. Run in a child process, which an abort ends alone.
TEST (HostProgramCalls, AThreadCancelledWithinAHostsCallEndsCancelled)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (cancelAThreadWithinAHostsCall(), ::testing::ExitedWithCode (0), "");
}

// What the plug-in's own code throws within the host's program change is no
// host's: it goes on to the plug-in's caller rather than ending as a host's
// would, and the change ends with it (its thread is within none after it,
// and the host's next choice there is heard).
TEST (HostProgramCalls, AnExceptionOfThePluginsOwnWithinAProgramChangeGoesOnAndEndsTheChange)
{
    ProgramsStub processor;
    CountingHandler handler;
    HostProgramCalls calls;
    calls.setHandler (&handler);
    HostProgramCalls::Programs programs;
    programs.processor = &processor;

    EXPECT_THROW (calls.hostSetsProgram (
                      2, programs, []() -> tresult { throw std::logic_error ("the plug-in's own"); }, [] (int) {}),
                  std::logic_error);
    EXPECT_FALSE (calls.isWithinHostProgramChange());
    EXPECT_TRUE (heard (calls, processor, 1)) << "the host's next choice of the current program";
    calls.drop();
}
