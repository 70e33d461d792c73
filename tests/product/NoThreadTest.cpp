// Saves when no thread can be started for the file write queue (the
// system's limit of threads reached): they still land, without another post
// or a teardown, and none is lost or crashes the process at exit.

#include "FileWriteQueue.h"
#include "FileWriteQueueSeam.h"

#include "support/ChildRun.h"
#include "support/MessagePump.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** The message thread as the processor's library hands it to the queue,
    counting the calls handed over. */
std::atomic<int> handedOver { 0 };

bool handToMessageThread (std::function<void()> call)
{
    ++handedOver;
    return juce::MessageManager::callAsync (std::move (call));
}
} // namespace

/** Jobs posted under a lock of the poster's, no thread to be had and
    nobody waiting: they run in order, with no later post, on the message
    thread once its loop runs, where the poster's lock is not held; one call
    to it takes them all. */
TEST (FileWriteQueueWithoutAThread, JobsRunInOrderOnTheMessageThreadWithNoWaiterAndNoLaterPost)
{
    ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
    ASSERT_TRUE (FileWriteQueueSeam::endThread (MessagePump::generousMs));
    FileWriteQueue::setHandOver (&handToMessageThread);
    handedOver = 0;
    FileWriteQueueSeam::failThreadStarts (true);

    std::mutex posterLock;
    std::atomic<bool> posterHolds { false };
    struct Ran
    {
        int index;
        std::thread::id thread;
        bool whilePosterHeldItsLock;
    };
    std::vector<Ran> ran;
    std::atomic<int> ranCount { 0 };
    constexpr int count = 5;

    std::thread poster (
        [&]
        {
            const std::lock_guard<std::mutex> hold (posterLock);
            posterHolds = true;

            for (int i = 0; i < count; ++i)
                FileWriteQueue::post (
                    [&, i]
                    {
                        ran.push_back ({ i, std::this_thread::get_id(), posterHolds.load() });
                        ++ranCount;
                    });

            posterHolds = false;
        });
    poster.join();

    EXPECT_FALSE (FileWriteQueueSeam::hasThread());
    const bool allRan = MessagePump::pumpUntil ([&] { return ranCount.load() == count; });
    FileWriteQueueSeam::failThreadStarts (false);
    ASSERT_TRUE (allRan) << ranCount.load() << " of " << count << " jobs ran, with no thread, no waiter and no later post";
    EXPECT_EQ (handedOver.load(), 1);

    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (ran[(size_t) i].index, i);
        EXPECT_EQ (ran[(size_t) i].thread, std::this_thread::get_id()) << "not on the message thread";
        EXPECT_FALSE (ran[(size_t) i].whilePosterHeldItsLock);
    }
}

namespace
{
struct Case
{
    const char* how;  ///< what makes a thread start fail: "seam" or "limit"
    const char* what; ///< "session", "exit" or "return" (NoThreadProgram.cpp)
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.how << " " << c.what;
}

std::string nameOf (const ::testing::TestParamInfo<Case>& info)
{
    return std::string (info.param.how) + "_" + info.param.what;
}

/** A process of its own per case: the system's limit is its whole life's. */
struct NoThreadSession : ::testing::TestWithParam<Case>
{
};
} // namespace

/** A preset, a setting and a shared preference saved with no thread to be
    had: during a session with the editor open (the preset a pasted named
    code), on the disk and the preset shown stored while the message loop
    runs, with no later post and no teardown; saved right before exit() with
    the instance alive, or before main returns with the processor in static
    storage, on the disk afterwards. The process ends cleanly in each. */
TEST_P (NoThreadSession, APresetASettingAndAPreferenceLand)
{
    const auto& c = GetParam();
    TempHome home;
    std::vector<std::string> args;

    if (std::string (c.how) == "limit")
        args.push_back (SOLVRIN_RUN_UNPRIVILEGED);

    args.insert (args.end(), { SOLVRIN_NO_THREAD, c.how, c.what });
    const auto run = ChildRun::run (args, 120000);

    ASSERT_TRUE (run.exitedWith (0)) << run.describe();

    if (std::string (c.what) == "session")
    {
        EXPECT_NE (run.output.find ("stored after"), std::string::npos) << run.output;
    }

    const auto conf = home.file ("Solvrin.conf").loadFileAsString();
    EXPECT_TRUE (conf.contains ("No Thread Preset")) << "the preset; " << run.output;
    EXPECT_TRUE (conf.contains ("chosen=\"with no thread\"")) << "the setting; " << run.output;
    EXPECT_TRUE (home.file ("global.conf").loadFileAsString().contains ("<mouseSensitivity>42</mouseSensitivity>"))
        << "the preference; " << run.output;
}

INSTANTIATE_TEST_SUITE_P (Cases, NoThreadSession,
                          ::testing::Values (Case { "seam", "session" }, Case { "seam", "exit" },
                                             Case { "seam", "return" }, Case { "limit", "session" },
                                             Case { "limit", "exit" }, Case { "limit", "return" }),
                          nameOf);
