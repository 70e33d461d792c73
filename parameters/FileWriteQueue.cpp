#include "FileWriteQueue.h"

#include "FileWriteQueueSeam.h"
#include "NeverDestroyed.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
using Ticket = FileWriteQueue::Ticket;
using Clock = std::chrono::steady_clock;

/** FileWriteQueue::setHandOver's; set as a module loads, before any queue. */
std::atomic<FileWriteQueue::HandOver> handOverTo { nullptr };

/** The queue and its thread: one per process (per loaded module). */
class Queue
{
public:
    Ticket post (FileWriteQueue::Job job)
    {
        Ticket ticket = 0;
        bool handOver = false;

        {
            const std::lock_guard<std::mutex> hold (mutex);
            ticket = ++posted;
            jobs.emplace_back (ticket, std::move (job));

            // Started at the first post, and tried again at each later one
            // while it cannot be (the system's limit of threads reached).
            // The job never runs here: the poster may hold locks of ours.
            if (!threadRunning && !stopped)
                startThreadLocked();

            work.notify_one();
            handOver = takeHandOverLocked();
        }

        if (handOver)
            handOverToMessageThread();

        return ticket;
    }

    bool waitFor (Ticket ticket, int timeoutMs)
    {
        if (isQueueThread())
            return true;

        const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs < 0 ? 0 : timeoutMs);
        std::unique_lock<std::mutex> hold (mutex);
        const auto done = [&] { return finished >= ticket; };

        // A look, not a wait: nothing is run on the caller's thread either.
        if (done() || timeoutMs == 0)
            return done();

        ++waiters;
        waiterCame.notify_all();

        while (!done())
        {
            const bool late = timeoutMs >= 0 && Clock::now() >= deadline;

            if (late)
                break;

            if (!threadRunning && !stopped)
                startThreadLocked();

            // No thread to run them: this waiter does, one at a time, in
            // order, up to its own ticket, and starts none after its bound.
            if (!threadRunning && !busy && !jobs.empty())
            {
                runFrontLocked (hold);
                continue;
            }

            if (timeoutMs < 0)
                idle.wait (hold);
            else
                idle.wait_until (hold, deadline);
        }

        --waiters;
        const bool ran = done();

        // Jobs behind this waiter's ticket, with no thread: they go on
        // without it.
        const bool handOver = takeHandOverLocked();
        hold.unlock();

        if (handOver)
            handOverToMessageThread();

        return ran;
    }

    Ticket lastPosted()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return posted;
    }

    /** Not a thread-local of the module: this toolchain's sanitizer runtime
        mishandles a module's dynamic thread-local blocks once a thread that
        touched them ends. */
    bool isQueueThread() const noexcept { return runner.load() == std::this_thread::get_id(); }

    /** The module goes (a host unloads it, or the process ends): the jobs
        posted before end first, on the thread, or here when no thread runs
        them, and the thread has ended before its code is unmapped. A job
        posted later waits for a waiter to run it. */
    void stop()
    {
        std::thread ending;

        {
            const std::lock_guard<std::mutex> hold (mutex);
            stopped = true;
            ending = std::move (worker);
            work.notify_all();
        }

        joinOrLeave (ending);

        std::unique_lock<std::mutex> hold (mutex);

        // Within a job (the process ended from one): the job is this
        // thread's, and the jobs behind it cannot run before it ends.
        if (isQueueThread())
            return;

        while (busy || !jobs.empty())
        {
            if (busy)
                idle.wait (hold);
            else
                runFrontLocked (hold);
        }
    }

    //==============================================================================
    bool awaitWaiter (int timeoutMs)
    {
        std::unique_lock<std::mutex> hold (mutex);
        return waiterCame.wait_for (hold, std::chrono::milliseconds (timeoutMs), [this] { return waiters > 0; });
    }

    void failThreadStarts (bool fail)
    {
        const std::lock_guard<std::mutex> hold (mutex);
        failStarts = fail;
    }

    bool endThread (int timeoutMs)
    {
        std::thread ending;

        {
            std::unique_lock<std::mutex> hold (mutex);

            if (stopped)
                return !threadRunning;

            retiring = true;
            work.notify_all();
            const bool ended =
                idle.wait_for (hold, std::chrono::milliseconds (timeoutMs), [this] { return !threadRunning; });
            retiring = false;

            if (!ended)
                return false;

            ending = std::move (worker);
        }

        joinOrLeave (ending);
        return true;
    }

    bool hasThread()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return threadRunning;
    }

private:
    /** True when the jobs need the message thread (no thread runs them,
        none can be started, and no call to it is on its way): that call is
        then on its way, for the caller to make without the lock. */
    bool takeHandOverLocked()
    {
        if (threadRunning || stopped || handedOver || jobs.empty())
            return false;

        handedOver = true;
        return true;
    }

    /** Hands the jobs to the message thread (FileWriteQueue::setHandOver);
        with nothing to hand them to, they wait for a waiter, the next post,
        or the module's end. The call may be dropped unrun (the message loop
        gone first): another can be handed over then. */
    void handOverToMessageThread()
    {
        struct Call
        {
            explicit Call (Queue& q) : queue (q) {}
            ~Call()
            {
                if (!ran)
                    queue.handOverGone();
            }

            Queue& queue;
            bool ran = false;
        };

        auto call = std::make_shared<Call> (*this);
        const auto handOver = handOverTo.load();

        if (handOver == nullptr
            || !handOver (
                [call]
                {
                    call->ran = true;
                    call->queue.runOnMessageThread();
                }))
            handOverGone();
    }

    void handOverGone()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        handedOver = false;
    }

    /** The jobs in order, while no thread can be had (tried first, before
        each): the message loop holds no lock of ours. A job that waits for
        the file's lock or the disk holds up the message thread meanwhile,
        which is better than a save never made. */
    void runOnMessageThread()
    {
        std::unique_lock<std::mutex> hold (mutex);
        handedOver = false;

        while (!threadRunning && !busy && !jobs.empty())
        {
            if (!stopped)
                startThreadLocked();

            if (threadRunning)
                break;

            runFrontLocked (hold);
        }
    }

    void startThreadLocked()
    {
        if (failStarts)
            return;

        // One that ended its loop (endThread's, not joined yet) has let go
        // of the lock for good: joined at once.
        if (worker.joinable())
            worker.join();

        try
        {
            worker = std::thread ([this] { loop(); });
            threadRunning = true;
        }
        catch (const std::system_error&)
        {
        }
    }

    static void joinOrLeave (std::thread& ending)
    {
        if (!ending.joinable())
            return;

        if (ending.get_id() == std::this_thread::get_id())
            ending.detach();
        else
            ending.join();
    }

    void loop()
    {
        std::unique_lock<std::mutex> hold (mutex);

        for (;;)
        {
            work.wait (hold, [this] { return (!jobs.empty() && !busy) || ((stopped || retiring) && jobs.empty()); });

            if (jobs.empty())
                break;

            runFrontLocked (hold);
        }

        threadRunning = false;
        idle.notify_all();
    }

    /** Runs the first job without the lock; the lock held on entry and on return. */
    void runFrontLocked (std::unique_lock<std::mutex>& hold)
    {
        auto [ticket, job] = std::move (jobs.front());
        jobs.pop_front();
        busy = true;
        runner = std::this_thread::get_id();
        hold.unlock();

        // A job of ours does not throw; one that did must not end the
        // thread with the jobs behind it never run and their waiters
        // waiting forever.
        try
        {
            job();
        }
        catch (...)
        {
        }

        job = nullptr; // what it held goes before it counts as done
        hold.lock();
        runner = std::thread::id();
        busy = false;
        finished = ticket;
        idle.notify_all();
        work.notify_one();
    }

    std::mutex mutex;
    std::condition_variable work, idle, waiterCame;
    std::list<std::pair<Ticket, FileWriteQueue::Job>> jobs; ///< holds nothing on the heap while empty
    Ticket posted = 0, finished = 0;
    int waiters = 0;            ///< threads in waitFor with jobs still to run
    bool busy = false;          ///< a job is running (on the thread, or on a waiter)
    bool threadRunning = false; ///< the thread is in its loop
    bool stopped = false;       ///< the module is going: no thread is started any more
    bool retiring = false;      ///< the thread ends once idle (FileWriteQueueSeam::endThread)
    bool handedOver = false;    ///< a call to run the jobs on the message thread is on its way
    bool failStarts = false;    ///< FileWriteQueueSeam::failThreadStarts
    std::thread worker;
    std::atomic<std::thread::id> runner{};
};

/** Never destroyed: a host may release an instance from its own static
    destructor, after this module's statics have gone, and its teardown
    still waits for its writes here. Empty, it holds nothing on the heap. */
NeverDestroyed<Queue> theQueue;

std::atomic<int> teardownWait{30000};

Queue& queue()
{
    // The jobs posted run, and the thread ends, as the module goes
    // (unloaded, or the process ending): made at the first use, the stopper
    // goes before whatever was made earlier, which the jobs may use.
    struct Stopper
    {
        ~Stopper() { theQueue.value.stop(); }
    };

    // JUCE's pool of strings, which holds the names of the documents the
    // jobs read, is made here before the stopper, so that it goes after it.
    juce::StringPool::getGlobalPool();
    static const Stopper stopper;
    return theQueue.value;
}
} // namespace

//==============================================================================
FileWriteQueue::Ticket FileWriteQueue::post (Job job)
{
    return queue().post (std::move (job));
}

bool FileWriteQueue::waitFor (Ticket ticket, int timeoutMs)
{
    return queue().waitFor (ticket, timeoutMs);
}

bool FileWriteQueue::waitForAll (int timeoutMs)
{
    return queue().waitFor (queue().lastPosted(), timeoutMs);
}

bool FileWriteQueue::isQueueThread() noexcept
{
    return queue().isQueueThread();
}

void FileWriteQueue::setHandOver (HandOver handOver) noexcept
{
    handOverTo = handOver;
}

int FileWriteQueue::teardownWaitMs() noexcept
{
    return teardownWait.load();
}

//==============================================================================
struct FileWriteQueue::Owner::Gate
{
    /** Re-entrant on its own thread: see Owner. */
    std::recursive_mutex mutex;
    /** Shut under mutex; read without it by whoever must not wait for a
        part under way (close, before it waits for the jobs). */
    std::atomic<bool> open{true};
    /** The thread running a part under the gate, if any. */
    std::atomic<std::thread::id> holder{};
    std::atomic<Ticket> lastPosted{0};

    bool runWhileOpen (const std::function<void()>& fn)
    {
        const std::lock_guard<std::recursive_mutex> hold (mutex);

        if (!open)
            return false;

        struct Holding
        {
            explicit Holding (std::atomic<std::thread::id>& h) : held (h), outer (h.exchange (std::this_thread::get_id())) {}
            ~Holding() { held = outer; }

            std::atomic<std::thread::id>& held;
            std::thread::id outer;
        };

        const Holding holding (holder);
        fn();
        return true;
    }

    bool isHeldHere() const noexcept { return holder.load() == std::this_thread::get_id(); }
};

FileWriteQueue::Owner::Owner() : gate (std::make_shared<Gate>()) {}

FileWriteQueue::Owner::~Owner()
{
    close (0);
}

FileWriteQueue::Ticket FileWriteQueue::Owner::post (Job work, Job then)
{
    const auto ticket = FileWriteQueue::post (
        [g = gate, work = std::move (work), then = std::move (then)]
        {
            // The file's work is done whatever became of the object: what the
            // user saved reaches the disk also when the host has let go of it.
            if (work)
                work();

            if (then)
                g->runWhileOpen (then);
        });

    // Tickets only grow; several threads may post at once.
    auto seen = gate->lastPosted.load();
    while (seen < ticket && !gate->lastPosted.compare_exchange_weak (seen, ticket))
    {
    }

    return ticket;
}

bool FileWriteQueue::Owner::runWhileOpen (const std::function<void()>& fn) const
{
    return gate->runWhileOpen (fn);
}

bool FileWriteQueue::Owner::Gateway::runWhileOpen (const std::function<void()>& fn) const
{
    return gate != nullptr && gate->runWhileOpen (fn);
}

bool FileWriteQueue::Owner::waitForPosted (int timeoutMs) const
{
    return FileWriteQueue::waitFor (gate->lastPosted.load(), timeoutMs);
}

bool FileWriteQueue::Owner::close (int timeoutMs)
{
    // Closed before (a base class's teardown after the final class's): the
    // jobs are not waited for again. Closed from within a part under the
    // gate on this thread (the object torn down from within its own
    // callback): at once, as a `then` still to run would wait for this very
    // part, and the wait with it.
    if (!gate->open.load() || gate->isHeldHere())
        timeoutMs = 0;

    const bool allRan = waitForPosted (timeoutMs);

    const std::lock_guard<std::recursive_mutex> hold (gate->mutex);
    gate->open = false;
    return allRan;
}

bool FileWriteQueue::Owner::isOpen() const noexcept
{
    return gate->open.load();
}

//==============================================================================
bool FileWriteQueueSeam::awaitWaiter (int timeoutMs)
{
    return queue().awaitWaiter (timeoutMs);
}

int FileWriteQueueSeam::setTeardownWaitMs (int milliseconds) noexcept
{
    return teardownWait.exchange (milliseconds);
}

void FileWriteQueueSeam::failThreadStarts (bool fail)
{
    queue().failThreadStarts (fail);
}

bool FileWriteQueueSeam::endThread (int timeoutMs)
{
    return queue().endThread (timeoutMs);
}

bool FileWriteQueueSeam::hasThread()
{
    return queue().hasThread();
}
