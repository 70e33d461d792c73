// What a teardown waits for on the file write queue: its own writes, as long
// as a write may take, never another instance's.

#include "ConfigStore.h"
#include "FileWriteQueue.h"
#include "FileWriteQueueSeam.h"
#include "PluginProcessor.h"
#include "SolvrinParameters.h"
#include "UberParamManager.h"
#include "parameters/TempDataFolder.h"
#include "support/HeldQueueJob.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace
{
/** One object whose teardown waits for the queue, as a host builds and
    drops it, with a write of its own it can put on the queue. */
struct Subject
{
    virtual ~Subject() = default;

    /** Puts a write of its own on the queue, naming it by text. */
    virtual void writeOwn (const juce::String& text) = 0;

    /** Whether that write reached the file. */
    virtual bool isStored (const TempDataFolder& home, const juce::String& text) const = 0;

    /** Its teardown, as its owner runs it. */
    virtual void tearDown() = 0;
};

/** A setting chosen through a configuration store. */
template <typename Store>
struct SettingSubject : Subject
{
    void writeOwn (const juce::String& text) override { ASSERT_TRUE (store().setConfigValue ("teardown", "own", text)); }

    bool isStored (const TempDataFolder& home, const juce::String& text) const override
    {
        return home.storedConfig ("teardown", "own") == text;
    }

    virtual Store& store() = 0;
};

struct StoreSubject final : SettingSubject<ConfigStore>
{
    std::unique_ptr<ParamManager> params { SolvrinParameters::createParamManager() };
    std::unique_ptr<ConfigStore> owned = std::make_unique<ConfigStore> (*params, "Solvrin.conf");

    ConfigStore& store() override { return *owned; }
    void tearDown() override { owned.reset(); }
};

struct FrontSubject final : SettingSubject<UberParamManager>
{
    std::unique_ptr<UberParamManager> front =
        std::make_unique<UberParamManager> (SolvrinParameters::createParamManager(), "Solvrin.conf");

    UberParamManager& store() override { return *front; }
    void tearDown() override { front.reset(); }
};

/** A preset save the editor hands to the processor. */
struct ProcessorSubject final : Subject
{
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();

    void writeOwn (const juce::String& text) override
    {
        auto* front = &processor->getUberParamManager();
        processor->writeLater (
            [front, text]
            {
                front->saveCurrentPresetAsNewUserFromUI (text);
                return QuillonBraeLabsAudioProcessor::noticeDisplay;
            });
    }

    bool isStored (const TempDataFolder& home, const juce::String& text) const override
    {
        return home.file ("Solvrin.conf").loadFileAsString().contains (text);
    }

    void tearDown() override { processor.reset(); }
};

enum class Kind
{
    store,
    front,
    processor
};

std::unique_ptr<Subject> make (Kind kind)
{
    switch (kind)
    {
        case Kind::store: return std::make_unique<StoreSubject>();
        case Kind::front: return std::make_unique<FrontSubject>();
        case Kind::processor: return std::make_unique<ProcessorSubject>();
    }

    return {};
}

std::string nameOf (const ::testing::TestParamInfo<Kind>& info)
{
    switch (info.param)
    {
        case Kind::store: return "ConfigStore";
        case Kind::front: return "UberParamManager";
        case Kind::processor: return "SolvrinProcessor";
    }

    return "unknown";
}

/** A data folder of its own, the teardown's bound as the product has it,
    and nothing of this process's on the queue at either end. */
struct Teardown : ::testing::TestWithParam<Kind>
{
    void SetUp() override { ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs)); }

    void TearDown() override
    {
        FileWriteQueueSeam::setTeardownWaitMs (productBound);
        EXPECT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
    }

    TempDataFolder home;
    const int productBound = FileWriteQueue::teardownWaitMs();
};

/** The same, where the teardown also waits for nothing but its own. */
using TeardownOfItsOwn = Teardown;

/** The same, for a write that reaches the disk even after its owner went:
    a store's settings (a job the processor was handed whole touches the
    instance, so it goes with it). */
using TeardownPastTheBound = Teardown;
} // namespace

/** Built, its own writes done, then another instance's write holds the
    queue: the teardown returns at once. */
TEST_P (TeardownOfItsOwn, DoesNotWaitForAnotherInstancesHeldWrite)
{
    auto subject = make (GetParam());
    ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));

    HeldQueueJob another;
    subject->tearDown();

    EXPECT_FALSE (another.isDone()) << "the teardown waited for another instance's write";
}

/** Its own write waits behind another instance's held one: the teardown
    waits for it, and what it wrote is on the disk when it returns. */
TEST_P (Teardown, WaitsForItsOwnWriteHeldBehindAnothers)
{
    auto subject = make (GetParam());
    HeldQueueJob another;
    subject->writeOwn ("Own Before Going");

    // The held write goes once the teardown waits (or after the bound, so
    // that a teardown that does not wait fails rather than hangs).
    std::atomic<bool> waited { false };
    std::thread disk (
        [&]
        {
            waited = FileWriteQueueSeam::awaitWaiter (MessagePump::generousMs);
            another.release();
        });

    subject->tearDown();
    const bool storedWhenGone = subject->isStored (home, "Own Before Going");
    disk.join();

    EXPECT_TRUE (waited) << "the teardown did not wait for its write";
    EXPECT_TRUE (storedWhenGone);
}

/** Its own write is held (another process keeps the disk busy): the
    teardown waits for it as long as its bound, not longer, and the write
    still reaches the disk once let go. */
TEST_P (TeardownPastTheBound, WaitsForItsOwnHeldWriteNoLongerThanTheBound)
{
    auto subject = make (GetParam());
    HeldQueueJob another;
    subject->writeOwn ("Own After Going");
    FileWriteQueueSeam::setTeardownWaitMs (200);

    subject->tearDown();
    EXPECT_FALSE (another.isDone()) << "the teardown waited past its bound";

    another.release();
    ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
    EXPECT_TRUE (subject->isStored (home, "Own After Going"));
}

INSTANTIATE_TEST_SUITE_P (StoreFrontAndProcessor, Teardown,
                          ::testing::Values (Kind::store, Kind::front, Kind::processor), nameOf);

INSTANTIATE_TEST_SUITE_P (StoreFrontAndProcessor, TeardownOfItsOwn,
                          ::testing::Values (Kind::store, Kind::front, Kind::processor), nameOf);
INSTANTIATE_TEST_SUITE_P (StoreAndFront, TeardownPastTheBound, ::testing::Values (Kind::store, Kind::front), nameOf);

/** The last instance drops the process-wide tree while a value it chose is
    still held on the queue: nothing waits, and the write, which reads the
    file anew, still stores the value. */
TEST (TeardownOfTheLastInstance, DropsTheTreeWithoutWaitingAndTheWriteOnItsWayStillStores)
{
    TempDataFolder home;
    ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
    FrontSubject subject;

    HeldQueueJob another;
    subject.writeOwn ("Chosen Last");
    subject.front->cleanupLastInstance();
    EXPECT_FALSE (another.isDone()) << "dropping the tree waited for the queue";

    another.release();
    ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
    EXPECT_TRUE (subject.isStored (home, "Chosen Last"));

    juce::String read;
    EXPECT_TRUE (subject.front->getConfigValue ("teardown", "own", read));
    EXPECT_EQ (read, "Chosen Last") << "the tree read again";
}

/** A value one store chose goes with the write another store posted (one
    write takes every value chosen until it begins): the store that posted
    nothing waits for that write as it goes. */
TEST (TeardownOfAStore, WaitsForTheWriteAnotherStorePostedThatCarriesItsValue)
{
    TempDataFolder home;
    ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
    StoreSubject poster, joiner;

    HeldQueueJob another;
    ASSERT_TRUE (poster.store().setConfigValue ("teardown", "first", "posted"));
    ASSERT_TRUE (joiner.store().setConfigValue ("teardown", "own", "Joined"));

    std::atomic<bool> waited { false };
    std::thread disk (
        [&]
        {
            waited = FileWriteQueueSeam::awaitWaiter (MessagePump::generousMs);
            another.release();
        });

    joiner.tearDown();
    const bool storedWhenGone = joiner.isStored (home, "Joined");
    disk.join();

    EXPECT_TRUE (waited) << "the store went without waiting for the write that carries its value";
    EXPECT_TRUE (storedWhenGone);
}
