#include "FileWriteQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
using Ticket = FileWriteQueue::Ticket;
using Clock = std::chrono::steady_clock;

/** The queue and its thread: one per process (per loaded module). */
class Queue
{
public:
    Ticket post (FileWriteQueue::Job job)
    {
        const std::lock_guard<std::mutex> hold (mutex);
        const auto ticket = ++posted;
        jobs.emplace_back (ticket, std::move (job));

        // Started at the first post, and tried again at each later one when
        // it could not be (the system's limit of threads reached).
        if (!threadRunning && !stopped)
            startThreadLocked();

        work.notify_one();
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
            // No thread to run them: this waiter does, one at a time, in order.
            if (!threadRunning && !stopped)
                startThreadLocked();

            if (!threadRunning && !busy && !jobs.empty())
            {
                runFrontLocked (hold);
                continue;
            }

            if (timeoutMs < 0)
                idle.wait (hold);
            else if (idle.wait_until (hold, deadline) == std::cv_status::timeout && !done())
                break;
        }

        --waiters;
        return done();
    }

    Ticket lastPosted()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return posted;
    }

    bool awaitWaiter (int timeoutMs)
    {
        std::unique_lock<std::mutex> hold (mutex);
        return waiterCame.wait_for (hold, std::chrono::milliseconds (timeoutMs), [this] { return waiters > 0; });
    }

    /** Not a thread-local of the module: this toolchain's sanitizer runtime
        mishandles a module's dynamic thread-local blocks once a thread that
        touched them ends. */
    bool isQueueThread() const noexcept { return runner.load() == std::this_thread::get_id(); }

    /** The module goes (a host unloads it, or the process ends): the jobs
        posted before end first, and the thread has ended before its code is
        unmapped. A job posted later waits for a waiter to run it. */
    void stop()
    {
        std::thread ending;

        {
            const std::lock_guard<std::mutex> hold (mutex);
            stopped = true;
            ending = std::exchange (worker, {});
            work.notify_all();
        }

        if (ending.joinable() && ending.get_id() != std::this_thread::get_id())
            ending.join();
        else if (ending.joinable())
            ending.detach();
    }

private:
    void startThreadLocked()
    {
        try
        {
            worker = std::thread ([this] { loop(); });
            threadRunning = true;
        }
        catch (const std::system_error&)
        {
        }
    }

    void loop()
    {
        std::unique_lock<std::mutex> hold (mutex);

        for (;;)
        {
            work.wait (hold, [this] { return (!jobs.empty() && !busy) || (stopped && jobs.empty()); });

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
    std::deque<std::pair<Ticket, FileWriteQueue::Job>> jobs;
    Ticket posted = 0, finished = 0;
    int waiters = 0;            ///< threads in waitFor with jobs still to run
    bool busy = false;          ///< a job is running (on the thread, or on a waiter)
    bool threadRunning = false; ///< the thread is in its loop
    bool stopped = false;       ///< the module is going: no thread is started any more
    std::thread worker;
    std::atomic<std::thread::id> runner{};
};

/** Never destroyed: a host may release an instance from its own static
    destructor, after this module's statics have gone, and its teardown
    still asks the queue. The thread ends with the module (Stopper). */
Queue& queue()
{
    static Queue* const instance = new Queue();

    struct Stopper
    {
        ~Stopper() { instance->stop(); }
    };

    static Stopper stopper;
    return *instance;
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

bool FileWriteQueue::awaitWaiter (int timeoutMs)
{
    return queue().awaitWaiter (timeoutMs);
}

//==============================================================================
struct FileWriteQueue::Owner::Gate
{
    std::recursive_mutex mutex;
    bool open = true;               ///< guarded by mutex
    std::atomic<Ticket> lastPosted{0};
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

            const std::lock_guard<std::recursive_mutex> hold (g->mutex);

            if (g->open && then)
                then();
        });

    // Tickets only grow; several threads may post at once.
    auto seen = gate->lastPosted.load();
    while (seen < ticket && !gate->lastPosted.compare_exchange_weak (seen, ticket))
    {
    }

    return ticket;
}

bool FileWriteQueue::Owner::runWhileOpen (const std::function<void()>& fn)
{
    const std::lock_guard<std::recursive_mutex> hold (gate->mutex);

    if (!gate->open)
        return false;

    fn();
    return true;
}

bool FileWriteQueue::Owner::waitForPosted (int timeoutMs) const
{
    return FileWriteQueue::waitFor (gate->lastPosted.load(), timeoutMs);
}

bool FileWriteQueue::Owner::close (int timeoutMs)
{
    const bool allRan = waitForPosted (timeoutMs);

    const std::lock_guard<std::recursive_mutex> hold (gate->mutex);
    gate->open = false;
    return allRan;
}

bool FileWriteQueue::Owner::isOpen() const noexcept
{
    const std::lock_guard<std::recursive_mutex> hold (gate->mutex);
    return gate->open;
}
