#include "ProcessorRig.h"
#include "parameters/HeldFileLock.h"
#include "support/MessagePump.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

using namespace ProcessorRig;

namespace
{
/** Records every index that reaches the product, then hands it on. */
struct RecordingProcessor : SolvrinProcessor
{
    RecordingProcessor() { delivered.reserve (256); }

    void processParameterChange (int index) override
    {
        delivered.push_back (index);
        SolvrinProcessor::processParameterChange (index);
    }

    std::vector<int> take()
    {
        auto d = delivered;
        delivered.clear();
        return d;
    }

    std::vector<int> delivered;
};

/** Holds a lock on another thread, as a running audio block (or a message-thread operation) does. */
struct LockHeldElsewhere
{
    explicit LockHeldElsewhere (const juce::CriticalSection& lock)
        : thread (
              [this, &lock]
              {
                  const juce::ScopedLock sl (lock);
                  held.signal();
                  release.wait();
              })
    {
        held.wait();
    }

    ~LockHeldElsewhere()
    {
        release.signal();
        thread.join();
    }

    juce::WaitableEvent held, release;
    std::thread thread;
};

/** Five parameters changed at once by the host: Freq, Q, Depth, Ch Mode, Delta. */
void changeFive (SolvrinProcessor& p)
{
    setFromHost (p, BDP.freq, 1000.0);
    setFromHost (p, BDP.q, 2.0);
    setFromHost (p, BDP.depth, 6.0);
    setFromHost (p, BDP.ch_mode, 0.0);
    setFromHost (p, BDP.delta, 1.0);
}

using Deliveries = std::vector<std::vector<int>>;

Deliveries runBlocks (RecordingProcessor& p, int blockSize, int blocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Deliveries d;
    for (int block = 0; block < blocks; ++block)
    {
        fill (buffer, (long long)block * blockSize, 44100.0);
        p.processBlock (buffer, midi, false);
        d.push_back (p.take());
    }
    return d;
}
} // namespace

struct SolvrinDelivery : ProcessorTest
{
    /** The host's audio thread in real time: blocks of 512 samples at 48 kHz. */
    static constexpr int realTimeBlockSize = 512;
    static constexpr double realTimeRate = 48000.0;

    /** A delivery held back by the file's lock waits as long as another
        process holds it (1 s here: some 94 blocks of 10.7 ms). One that met
        only the front's lock, held a moment by an action on another thread,
        goes on within a block or two, a few more on a loaded machine under
        the sanitizers, where that moment can outlast a block. */
    static constexpr int mostBlocksWithoutAFileWait = 8;

    /** Where a run of real-time blocks stands: the samples played and the blocks run. */
    struct RealTime
    {
        juce::AudioBuffer<float> buffer{2, realTimeBlockSize};
        long long sample = 0;
        int blocks = 0;
    };

    struct Wait
    {
        int blocks;
        double ms;
    };

    /** A new Depth from the host's automation (5, 6 and 7 in turn), then blocks
        run in real time, each followed by a block's time, until the signal path
        has the Depth the front holds: the host's, or a preset's that an action
        on another thread applied after it. How many blocks that took (1002 at
        most: a stall ends the wait), and how long. */
    Wait untilTheSignalPathHasANewDepth (RecordingProcessor& p, RealTime& t)
    {
        const double values[] = {5.0, 6.0, 7.0};
        const auto blockTime = std::chrono::microseconds ((int)(realTimeBlockSize * 1.0e6 / realTimeRate));
        const double depth = values[t.blocks % 3];
        setFromHost (p, BDP.depth, depth);
        const auto set = std::chrono::steady_clock::now();
        int late = 0;

        for (;;)
        {
            fill (t.buffer, t.sample, realTimeRate);
            t.sample += realTimeBlockSize;
            p.processBlock (t.buffer, midi, false);
            p.take();
            ++t.blocks;
            std::this_thread::sleep_for (blockTime);
            const auto held = (float)p.getUberParamManager().getParamManager()[BDP.depth]->getValue();
            if (mainStackValue (p, BDP.depth) == held || late > 1000)
                break;
            ++late;
        }

        return {late + 1, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - set).count()};
    }
};

TEST_F (SolvrinDelivery, AudioThreadDeliversAtMostBlockSizeOver32PerBlockInIndexOrder)
{
    struct Row
    {
        int blockSize;
        Deliveries perBlock;
    };
    const Row rows[] = {
        {64, {{1, 2}, {3, 6}, {9}, {}}},     {100, {{1, 2, 3}, {6, 9}, {}}},
        {32, {{1}, {2}, {3}, {6}, {9}, {}}}, {16, {{1, 2, 3, 6, 9}, {}}}, // under 32: no budget
        {31, {{1, 2, 3, 6, 9}, {}}},
    };

    for (const auto& r : rows)
    {
        RecordingProcessor p;
        prepare (p, 44100, r.blockSize, 2);
        ASSERT_TRUE (p.take().size() > 0) << "preparation delivers everything pending";

        changeFive (p);
        EXPECT_EQ (runBlocks (p, r.blockSize, (int)r.perBlock.size()), r.perBlock) << "block size " << r.blockSize;

        EXPECT_EQ (mainStackValue (p, BDP.freq), 1000.0f);
        EXPECT_EQ (mainStackValue (p, BDP.q), 2.0f);
        EXPECT_EQ (mainStackValue (p, BDP.depth), 6.0f);
        EXPECT_EQ (mainStackValue (p, BDP.ch_mode), 0.0f);
        EXPECT_EQ (mainStackValue (p, BDP.delta), 1.0f);
    }
}

TEST_F (SolvrinDelivery, MessageThreadDeliversAllAtOnceUnlessAnAudioBlockHoldsTheCallbackLock)
{
    struct Row
    {
        const char* name;
        bool callbackLockHeld;
        std::function<void (SolvrinProcessor&)> action;
        std::vector<int> immediately;
        Deliveries atTheNextBlocks;
    };
    auto editorChange = [] (SolvrinProcessor& p)
    {
        setFromHost (p, BDP.freq, 1000.0);
        setFromHost (p, BDP.q, 2.0);
        p.setParameterNotifyingHost (BDP.depth, param (p, BDP.depth).logicalToNormalized (6.0));
    };
    // "Drums": a preset selection marks every parameter that presets carry (0 to 6).
    auto programChange = [] (SolvrinProcessor& p) { p.setCurrentProgram (3); };

    const Row rows[] = {
        {"editor change", false, editorChange, {1, 2, 3}, {{}}},
        {"editor change during a block", true, editorChange, {}, {{1, 2}, {3}, {}}},
        {"program change", false, programChange, {0, 1, 2, 3, 4, 5, 6}, {{}}},
        {"program change during a block", true, programChange, {}, {{0, 1}, {2, 3}, {4, 5}, {6}, {}}},
    };

    for (const auto& r : rows)
    {
        RecordingProcessor p;
        prepare (p, 44100, 64, 2);
        runBlocks (p, 64, 1); // the audio has started: the budget applies to audio-thread deliveries

        {
            std::unique_ptr<LockHeldElsewhere> block;
            if (r.callbackLockHeld)
                block = std::make_unique<LockHeldElsewhere> (p.getCallbackLock());
            r.action (p);
            EXPECT_EQ (p.take(), r.immediately) << r.name;
        }
        EXPECT_EQ (runBlocks (p, 64, (int)r.atTheNextBlocks.size()), r.atTheNextBlocks) << r.name;
    }
}

TEST_F (SolvrinDelivery, ABlockNeverWaitsForTheFrontsLockAndDeliversOnceItIsFree)
{
    RecordingProcessor p;
    prepare (p, 44100, 64, 2);
    runBlocks (p, 64, 1);
    setFromHost (p, BDP.depth, 6.0);

    {
        // A message-thread preset or file operation holds the front's lock.
        LockHeldElsewhere operation (p.getUberParamManager().getLock());

        juce::WaitableEvent blockDone;
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 64);
                fill (buffer, 0, 44100.0);
                p.processBlock (buffer, midi, false);
                blockDone.signal();
            });
        const bool finished = blockDone.wait (MessagePump::generousMs);
        EXPECT_TRUE (finished) << "the audio block waited for the front's lock";
        operation.release.signal();
        audio.join();
    }
    EXPECT_TRUE (p.take().empty());
    EXPECT_EQ (mainStackValue (p, BDP.depth), 0.0f);

    EXPECT_EQ (runBlocks (p, 64, 1), Deliveries ({{3}}));
    EXPECT_EQ (mainStackValue (p, BDP.depth), 6.0f);
}

TEST_F (SolvrinDelivery, HostAutomationNeverWaitsForTheFrontsLockAndIsAppliedAtTheNextBlock)
{
    RecordingProcessor p;
    prepare (p, 44100, 64, 2);
    runBlocks (p, 64, 1);
    auto* depth = p.getParameters()[BDP.depth];
    const float target = param (p, BDP.depth).logicalToNormalized (12.0);

    {
        // A preset or state save holds the front's lock while the host's audio
        // thread applies automation.
        LockHeldElsewhere operation (p.getUberParamManager().getLock());

        juce::WaitableEvent automationDone;
        std::thread audio (
            [&]
            {
                depth->setValue (target);
                automationDone.signal();
            });
        const bool finished = automationDone.wait (MessagePump::generousMs);
        EXPECT_TRUE (finished) << "host automation waited for the front's lock";
        operation.release.signal();
        audio.join();
    }
    EXPECT_EQ (param (p, BDP.depth).getLogicalValue(), 0.0); // not applied yet

    EXPECT_EQ (runBlocks (p, 64, 1), Deliveries ({ { 3 } }));
    EXPECT_DOUBLE_EQ (param (p, BDP.depth).getValue(), 12.0);
    EXPECT_EQ (mainStackValue (p, BDP.depth), 12.0f);
}

TEST_F (SolvrinDelivery, AParkedHostValueNeverWinsOverANewerChangeAndTheHostSeesItAtOnce)
{
    // Depth stands at 5. The host's 12 finds the front's lock busy and is
    // parked; then something else may set Depth before the next delivery.
    struct Row
    {
        const char* name;
        std::function<void (SolvrinProcessor&, const juce::MemoryBlock& stateAt5)> after;
        double expected;
    };
    const Row rows[] = {
        { "nothing else", [] (SolvrinProcessor&, const juce::MemoryBlock&) {}, 12.0 },
        { "an editor change",
          [] (SolvrinProcessor& p, const juce::MemoryBlock&)
          { p.setParameterNotifyingHost (BDP.depth, param (p, BDP.depth).logicalToNormalized (5.0)); },
          5.0 },
        { "a state load",
          [] (SolvrinProcessor& p, const juce::MemoryBlock& state) { p.setStateInformation (state.getData(), (int) state.getSize()); },
          5.0 },
        { "the host's own newer value", [] (SolvrinProcessor& p, const juce::MemoryBlock&) { setFromHost (p, BDP.depth, 5.0); },
          5.0 },
    };

    for (const auto& r : rows)
    {
        RecordingProcessor p;
        prepare (p, 44100, 64, 2);
        runBlocks (p, 64, 1);
        setFromHost (p, BDP.depth, 5.0);
        juce::MemoryBlock stateAt5;
        p.getStateInformation (stateAt5);
        runBlocks (p, 64, 1);

        auto* depth = p.getParameters()[BDP.depth];
        const float twelve = param (p, BDP.depth).logicalToNormalized (12.0);
        {
            LockHeldElsewhere operation (p.getUberParamManager().getLock());
            depth->setValue (twelve);
            EXPECT_EQ (depth->getValue(), twelve) << r.name << ": the host sees its value at once";
        }

        r.after (p, stateAt5);
        runBlocks (p, 64, 1);
        EXPECT_EQ (p.getUberParamManager().getValue (BDP.depth), r.expected) << r.name << ": after one delivery";
        runBlocks (p, 64, 1);
        EXPECT_EQ (param (p, BDP.depth).getValue(), r.expected) << r.name;
        EXPECT_EQ (mainStackValue (p, BDP.depth), (float) r.expected) << r.name;
        EXPECT_EQ (depth->getValue(), param (p, BDP.depth).logicalToNormalized (r.expected)) << r.name;
    }
}

TEST_F (SolvrinDelivery, TheHostStateHoldsAParkedHostValueBeforeAnyDelivery)
{
    SolvrinProcessor p;
    prepare (p, 44100, 64, 2);
    {
        LockHeldElsewhere operation (p.getUberParamManager().getLock());
        setFromHost (p, BDP.depth, 12.0);
    }

    juce::MemoryBlock state;
    p.getStateInformation (state);
    SolvrinProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (param (restored, BDP.depth).getValue(), 12.0);
}

TEST_F (SolvrinDelivery, TheHostsIncludeCompensateReplacesAMenuToggleWaitingForTheSameBlock)
{
    // The editor's toggle of Include Compensate reaches only the signal path
    // and waits for the next block while one runs; when that block delivers
    // the model's value, the model's value is what plays.
    for (const bool hostFirst : {false, true})
    {
        SCOPED_TRACE (hostFirst ? "host value older than the toggle" : "host value newer than the toggle");
        RecordingProcessor p;
        prepare (p, 44100, 64, 2);
        runBlocks (p, 64, 1);
        p.requestDeltaIncludeCompensate (true); // no block runs: applied at once
        ASSERT_EQ (mainStackValue (p, BDP.delta_include_compensate), 1.0f);
        ASSERT_EQ (param (p, BDP.delta_include_compensate).getValue(), 0.0);

        {
            LockHeldElsewhere block (p.getCallbackLock());
            if (hostFirst)
                setFromHost (p, BDP.delta_include_compensate, 1.0);
            p.requestDeltaIncludeCompensate (false);
            if (!hostFirst)
                setFromHost (p, BDP.delta_include_compensate, 1.0);
        }
        ASSERT_EQ (mainStackValue (p, BDP.delta_include_compensate), 1.0f) << "nothing applied while the block ran";

        EXPECT_EQ (runBlocks (p, 64, 1), Deliveries ({{BDP.delta_include_compensate}}));
        EXPECT_EQ (mainStackValue (p, BDP.delta_include_compensate), 1.0f);
        EXPECT_TRUE (p.getDeltaIncludeCompensate());
    }
}

TEST_F (SolvrinDelivery, APresetWriteWaitingForTheFileLockNeverHoldsBackTheAudioThreadsDeliveries)
{
    // Another process holds the lock of the product's file: each preset
    // write waits for it (here 1 s, the product's bound is 2 s) and then
    // gives up. Meanwhile the host's audio thread runs its blocks in real
    // time, a new Depth from the host's automation before each: every one
    // reaches the signal path within a block or two (a few on a loaded
    // machine), never after the whole wait.
    struct Row
    {
        const char* name;
        std::function<bool (UberParamManager&)> write;
    };
    const Row rows[] = {
        {"save", [] (UberParamManager& f) { return f.saveCurrentUserPresetFromUI(); }},
        {"overwrite and rename", [] (UberParamManager& f) { return f.overwriteCurrentUserPresetFromUI ("Renamed"); }},
        {"save as new", [] (UberParamManager& f) { return f.saveCurrentPresetAsNewUserFromUI ("Another"); }},
        {"save as default", [] (UberParamManager& f) { return f.saveCurrentPresetAsDefaultFromUI(); }},
        {"delete", [] (UberParamManager& f) { return f.deleteCurrentUserPreset(); }},
        {"revert default", [] (UberParamManager& f) { return f.revertDefaultPresetFromUI(); }},
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        RecordingProcessor p;
        prepare (p, realTimeRate, realTimeBlockSize, 2);
        runBlocks (p, realTimeBlockSize, 1);
        auto& front = p.getUberParamManager();
        ASSERT_TRUE (front.saveCurrentPresetAsNewUserFromUI ("Mine"));
        const auto file = juce::File (ParamList::getConfigFileFullPath (front.getConfigFileName()));

        HeldFileLock held (file, 1000);
        ASSERT_TRUE (held.isHeld());

        std::atomic<bool> writing { true };
        bool told = true;
        std::thread writer (
            [&]
            {
                told = r.write (front);
                writing = false;
            });

        RealTime realTime;
        int worstBlocks = 0;
        double worstMs = 0.0;

        // Until the write has given up, and a few blocks after.
        for (int after = 0; after < 4; after += writing ? 0 : 1)
        {
            const auto wait = untilTheSignalPathHasANewDepth (p, realTime);
            worstBlocks = juce::jmax (worstBlocks, wait.blocks);
            worstMs = juce::jmax (worstMs, wait.ms);
        }
        writer.join();

        std::cout << r.name << ": the longest a host change waited for the signal path: " << worstBlocks
                  << " blocks, " << juce::roundToInt (worstMs) << " ms" << std::endl;
        EXPECT_FALSE (told) << "the file stayed locked";
        EXPECT_EQ (front.getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::lockTimedOut);
        EXPECT_LE (worstBlocks, mostBlocksWithoutAFileWait);
    }
}

TEST_F (SolvrinDelivery, APresetActionWhileASettingWaitsForTheFileLockNeverHoldsBackTheAudioThreadsDeliveries)
{
    // Another process holds the lock of the product's file; a setting's write
    // waits for it on one thread while a preset action runs on another (the
    // host's program change, the editor's reset, its preset box opening).
    // The audio thread's deliveries go on within a block or two (a few on a
    // loaded machine), never for the whole wait.
    struct Row
    {
        const char* name;
        std::function<void (UberParamManager&, int mine)> action;
    };
    const Row rows[] = {
        {"a preset chosen", [] (UberParamManager& f, int mine) { f.selectPresetFromUI (mine); }},
        {"a reset", [] (UberParamManager& f, int) { f.resetCurrentPresetFromUI(); }},
        {"the preset box opened", [] (UberParamManager& f, int) { f.refreshUserPresetsFromFile(); }},
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        RecordingProcessor p;
        prepare (p, realTimeRate, realTimeBlockSize, 2);
        runBlocks (p, realTimeBlockSize, 1);
        auto& front = p.getUberParamManager();
        ASSERT_TRUE (front.saveCurrentPresetAsNewUserFromUI ("Mine"));
        const int mine = front.getParamManager().current_preset;
        front.selectPresetFromUI (0);
        const auto file = juce::File (ParamList::getConfigFileFullPath (front.getConfigFileName()));

        HeldFileLock held (file, 1000);
        ASSERT_TRUE (held.isHeld());

        std::atomic<bool> settingDone { false }, actionDone { false };
        std::thread setting (
            [&]
            {
                storeAndWait (front, "theme", "selected", "Copper");
                settingDone = true;
            });

        // The setting's write waits for the lock on the file write queue,
        // holding none of the process's locks, while the action runs.
        std::thread action (
            [&]
            {
                r.action (front, mine);
                actionDone = true;
            });

        RealTime realTime;
        int worstBlocks = 0;

        for (int after = 0; after < 4; after += settingDone && actionDone ? 1 : 0)
            worstBlocks = juce::jmax (worstBlocks, untilTheSignalPathHasANewDepth (p, realTime).blocks);
        setting.join();
        action.join();

        std::cout << r.name << ": the longest a host change waited for the signal path: " << worstBlocks << " blocks"
                  << std::endl;
        EXPECT_LE (worstBlocks, mostBlocksWithoutAFileWait);
    }
}
