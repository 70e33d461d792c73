// The file write queue: the order of its jobs, the bounds of its waits, its
// jobs when no thread can be started, and an owner's gate.

#include "FileWriteQueue.h"
#include "FileWriteQueueSeam.h"

#include "support/ChildRun.h"
#include "support/HeldQueueJob.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** How long a test waits for what it did: on a loaded 2-core runner, under
    the sanitizers too, a job may start seconds late. */
constexpr int generousMs = 30000;

/** True once condition holds, false when timeoutMs passed first. */
template <typename Condition>
bool holdsWithin (Condition condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

/** Every test leaves the queue as it found it: nothing of its own still to
    run, a thread allowed. */
struct FileWriteQueueTest : ::testing::Test
{
    void TearDown() override
    {
        FileWriteQueueSeam::failThreadStarts (false);
        EXPECT_TRUE (FileWriteQueue::waitForAll (generousMs));
    }
};
} // namespace

TEST_F (FileWriteQueueTest, JobsRunInTheOrderTheyWerePostedFromSeveralThreads)
{
    constexpr int threads = 4, perThread = 150;

    // Held first, so that every job below waits on the queue together.
    HeldQueueJob held;
    std::vector<std::vector<FileWriteQueue::Ticket>> tickets (threads);
    std::vector<FileWriteQueue::Ticket> ran; // on the queue's thread only
    std::atomic<size_t> ranCount { 0 };
    std::vector<std::thread> posters;

    for (int t = 0; t < threads; ++t)
    {
        posters.emplace_back (
            [&, t]
            {
                for (int i = 0; i < perThread; ++i)
                {
                    // The job learns its ticket from the poster, which has it
                    // before the held job lets any of them run.
                    auto mine = std::make_shared<FileWriteQueue::Ticket> (0);
                    const auto ticket = FileWriteQueue::post (
                        [mine, &ran, &ranCount]
                        {
                            ran.push_back (*mine);
                            ++ranCount;
                        });
                    *mine = ticket;
                    tickets[(size_t) t].push_back (ticket);
                }
            });
    }

    for (auto& p : posters)
        p.join();

    held.release();
    ASSERT_TRUE (holdsWithin ([&] { return ranCount.load() == (size_t) (threads * perThread); }, generousMs));
    for (size_t i = 1; i < ran.size(); ++i)
        ASSERT_LT (ran[i - 1], ran[i]) << "job " << i << " ran out of the order of posting";

    for (const auto& own : tickets)
        for (size_t i = 1; i < own.size(); ++i)
            ASSERT_LT (own[i - 1], own[i]) << "a thread's posts are ordered as it made them";
}

TEST_F (FileWriteQueueTest, AWaitForAHeldJobEndsAtItsBoundAndSucceedsOnceTheJobIsLetGo)
{
    HeldQueueJob held;

    EXPECT_FALSE (FileWriteQueue::waitFor (held.ticket, 100)) << "the job is still held";
    EXPECT_FALSE (held.isDone());
    EXPECT_FALSE (FileWriteQueue::waitFor (held.ticket, 0)) << "a look only";

    held.release();
    EXPECT_TRUE (FileWriteQueue::waitFor (held.ticket, generousMs));
    EXPECT_TRUE (held.isDone());
}

TEST_F (FileWriteQueueTest, AWaitForAnEarlierTicketDoesNotWaitForALaterHeldJob)
{
    std::atomic<bool> earlierRan { false };
    const auto earlier = FileWriteQueue::post ([&] { earlierRan = true; });
    HeldQueueJob later;

    EXPECT_TRUE (FileWriteQueue::waitFor (earlier, generousMs));
    EXPECT_TRUE (earlierRan);
    EXPECT_FALSE (later.isDone()) << "the wait returned only once the later job was let go";
}

TEST_F (FileWriteQueueTest, WithoutAThreadTheJobsRunOnAWaiterInOrderAndALaterPostStartsTheThread)
{
    ASSERT_TRUE (FileWriteQueue::waitForAll (generousMs));
    ASSERT_TRUE (FileWriteQueueSeam::endThread (generousMs));
    FileWriteQueueSeam::failThreadStarts (true);

    // A poster that holds a lock of its own while it posts, as the
    // configuration store posts holding its locks.
    std::mutex posterLock;
    std::atomic<bool> posterHolds { false };
    struct Ran
    {
        FileWriteQueue::Ticket ticket;
        std::thread::id thread;
        bool whilePosterHeldItsLock;
    };
    std::vector<Ran> ran;
    std::vector<FileWriteQueue::Ticket> tickets;

    std::thread poster (
        [&]
        {
            const std::lock_guard<std::mutex> hold (posterLock);
            posterHolds = true;

            for (int i = 0; i < 20; ++i)
            {
                auto mine = std::make_shared<FileWriteQueue::Ticket> (0);
                tickets.push_back (FileWriteQueue::post (
                    [&, mine]
                    { ran.push_back ({ *mine, std::this_thread::get_id(), posterHolds.load() }); }));
                *mine = tickets.back();
            }

            posterHolds = false;
        });
    const auto posterId = poster.get_id();
    poster.join();

    EXPECT_FALSE (FileWriteQueueSeam::hasThread());
    EXPECT_TRUE (ran.empty()) << "run on the posting thread";

    // The waiter runs them itself, in order.
    ASSERT_TRUE (FileWriteQueue::waitFor (tickets.back(), generousMs));
    ASSERT_EQ (ran.size(), tickets.size());

    for (size_t i = 0; i < ran.size(); ++i)
    {
        EXPECT_EQ (ran[i].ticket, tickets[i]);
        EXPECT_EQ (ran[i].thread, std::this_thread::get_id());
        EXPECT_NE (ran[i].thread, posterId);
        EXPECT_FALSE (ran[i].whilePosterHeldItsLock);
    }

    // Threads again: the next post starts one.
    FileWriteQueueSeam::failThreadStarts (false);
    std::thread::id ranOn;
    const auto next = FileWriteQueue::post ([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_TRUE (FileWriteQueueSeam::hasThread());
    ASSERT_TRUE (FileWriteQueue::waitFor (next, generousMs));
    EXPECT_NE (ranOn, std::this_thread::get_id());
    EXPECT_NE (ranOn, std::thread::id());
}

TEST_F (FileWriteQueueTest, AClosedOwnerSkipsWhatNeedsTheObjectButStillDoesTheFileWork)
{
    FileWriteQueue::Owner owner;
    std::atomic<bool> workDone { false }, thenRan { false };

    {
        HeldQueueJob held;
        owner.post ([&] { workDone = true; }, [&] { thenRan = true; });

        EXPECT_FALSE (owner.close (50)) << "its job is still held";
        EXPECT_FALSE (owner.isOpen());

        // Closed once, it waits no more (a base class's teardown after the
        // final class's): no waiter shows up, however long the watch (a
        // waiter would be let go at once, and counted).
        std::atomic<bool> waitedAgain { false };
        std::thread watcher (
            [&]
            {
                waitedAgain = FileWriteQueueSeam::awaitWaiter (1000);
                held.release();
            });
        EXPECT_FALSE (owner.close (generousMs));
        watcher.join();
        EXPECT_FALSE (waitedAgain) << "a closed owner waited for its jobs again";
    }

    ASSERT_TRUE (owner.waitForPosted (generousMs));
    EXPECT_TRUE (workDone);
    EXPECT_FALSE (thenRan);

    bool fnRan = false;
    EXPECT_FALSE (owner.runWhileOpen ([&] { fnRan = true; }));
    EXPECT_FALSE (owner.gateway().runWhileOpen ([&] { fnRan = true; }));
    EXPECT_FALSE (fnRan);
}

TEST_F (FileWriteQueueTest, AnOpenOwnerRunsWhatNeedsTheObjectAfterItsFileWork)
{
    FileWriteQueue::Owner owner;
    std::vector<int> steps;

    owner.post ([&] { steps.push_back (1); }, [&] { steps.push_back (2); });
    ASSERT_TRUE (owner.waitForPosted (generousMs));
    EXPECT_EQ (steps, (std::vector<int> { 1, 2 }));

    EXPECT_TRUE (owner.runWhileOpen ([&] { steps.push_back (3); }));
    EXPECT_TRUE (owner.close (generousMs));
    EXPECT_EQ (steps, (std::vector<int> { 1, 2, 3 }));
}

TEST_F (FileWriteQueueTest, ClosingWaitsForAPartRunningUnderTheGate)
{
    FileWriteQueue::Owner owner;
    juce::WaitableEvent started, letGo;
    std::atomic<bool> closed { false }, closedWhileRunning { true };

    owner.post (nullptr,
                [&]
                {
                    started.signal();
                    letGo.wait (generousMs);
                    closedWhileRunning = closed.load();
                });
    ASSERT_TRUE (started.wait (generousMs));

    // Closed without waiting for the jobs: only the gate holds it back.
    std::thread closer (
        [&]
        {
            owner.close (0);
            closed = true;
        });

    // It does not return while the part runs (a window to show it, not a
    // wait for a result: a correct close stays put however long it is).
    EXPECT_FALSE (holdsWithin ([&] { return closed.load(); }, 300));
    letGo.signal();
    closer.join();

    EXPECT_TRUE (closed);
    EXPECT_FALSE (closedWhileRunning) << "the owner was closed while a part under its gate ran";
}

/** A part under the gate that does the file's work itself (a write handed
    over whole): the teardown waits for it as a waiter of the queue, within
    its bound, not on the gate first. */
TEST_F (FileWriteQueueTest, ClosingWaitsForTheJobsBeforeTheGate)
{
    FileWriteQueue::Owner owner;
    juce::WaitableEvent started, letGo;

    owner.post (nullptr,
                [&]
                {
                    started.signal();
                    letGo.wait (generousMs);
                });
    ASSERT_TRUE (started.wait (generousMs));

    std::thread closer ([&] { owner.close (generousMs); });
    const bool waitedForTheJobs = FileWriteQueueSeam::awaitWaiter (generousMs);
    letGo.signal();
    closer.join();

    EXPECT_TRUE (waitedForTheJobs) << "the close waited on the gate, not for the jobs within its bound";
    EXPECT_FALSE (owner.isOpen());
}

TEST_F (FileWriteQueueTest, AGatewayOutlivesItsOwnerAndRunsNothingAfterIt)
{
    auto owner = std::make_unique<FileWriteQueue::Owner>();
    const auto gateway = owner->gateway();
    bool ran = false;

    EXPECT_TRUE (gateway.runWhileOpen ([&] { ran = true; }));
    EXPECT_TRUE (ran);

    owner.reset();
    ran = false;
    EXPECT_FALSE (gateway.runWhileOpen ([&] { ran = true; }));
    EXPECT_FALSE (ran);
}

// A process returns from main while a write that reads a document is still
// on the queue, JUCE's pool of names made after the queue's first use: the
// write runs before the statics it uses go (the sanitizer build tells a
// read of the pool gone).
TEST (FileWriteQueueAtExit, AWriteOnItsWayAsMainReturnsRunsBeforeWhatItUsesGoes)
{
    const auto run = ChildRun::run ({ SOLVRIN_EXIT_WHILE_WRITING }, 30000);

    EXPECT_TRUE (run.exitedWith (0)) << run.describe();
    EXPECT_NE (run.output.find ("read during exit: yes"), std::string::npos) << run.output;
}
