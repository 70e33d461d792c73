#include "FileWriteQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
/** The queue and its thread: one per process (per loaded module). */
class Queue
{
public:
    ~Queue()
    {
        // The module goes (a host unloads it, or the process ends): what was
        // saved is written first, and the thread has ended before its code
        // is unmapped.
        std::thread ended;

        {
            std::unique_lock<std::mutex> hold (mutex);
            idle.wait (hold, [this] { return !running; });
            ended = std::exchange (worker, {});
        }

        if (ended.joinable())
            ended.join();
    }

    void post (FileWriteQueue::Job job)
    {
        std::thread ended;
        bool noThread = false;

        {
            const std::lock_guard<std::mutex> hold (mutex);
            jobs.push_back (std::move (job));
            ++posted;

            if (!running)
            {
                // The thread of the last burst has left its loop (running is
                // false): it is joined below, outside the lock, at most a
                // few instructions from its end.
                ended = std::exchange (worker, {});
                running = true;

                // No thread to be had (the system's limit reached): the
                // jobs run on this one instead, below, rather than never,
                // with everyone waiting for them waiting for good.
                try
                {
                    worker = std::thread ([this] { run(); });
                }
                catch (const std::system_error&)
                {
                    noThread = true;
                }
            }
        }

        if (ended.joinable())
            ended.join();

        if (noThread)
            run();
    }

    bool waitForAll (int timeoutMs)
    {
        if (isQueueThread())
            return true;

        std::unique_lock<std::mutex> hold (mutex);
        const auto target = posted;
        const auto done = [&] { return finished >= target; };

        const bool waits = !done();

        if (waits)
        {
            ++waiters;
            waiterCame.notify_all();
        }

        const bool ended = timeoutMs < 0 ? (idle.wait (hold, done), true)
                                         : idle.wait_for (hold, std::chrono::milliseconds (timeoutMs), done);

        if (waits)
            --waiters;

        return ended;
    }

    bool awaitWaiter (int timeoutMs)
    {
        std::unique_lock<std::mutex> hold (mutex);
        return waiterCame.wait_for (hold, std::chrono::milliseconds (timeoutMs), [this] { return waiters > 0; });
    }

    /** Not a thread-local of the module: this toolchain's sanitizer runtime
        mishandles a module's dynamic thread-local blocks once a thread that
        touched them ends, and the queue's threads come and go. */
    bool isQueueThread() const noexcept { return workerId.load() == std::this_thread::get_id(); }

private:
    void run()
    {
        workerId = std::this_thread::get_id();
        std::unique_lock<std::mutex> hold (mutex);

        while (!jobs.empty())
        {
            auto job = std::move (jobs.front());
            jobs.pop_front();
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
            ++finished;
            idle.notify_all();
        }

        running = false;
        workerId = std::thread::id();
        idle.notify_all();
    }

    std::mutex mutex;
    std::condition_variable idle, waiterCame;
    int waiters = 0; ///< threads in waitForAll with jobs still to run
    std::deque<FileWriteQueue::Job> jobs;
    std::uint64_t posted = 0, finished = 0;
    bool running = false;
    std::thread worker;
    std::atomic<std::thread::id> workerId {};
};

Queue& queue()
{
    static Queue instance;
    return instance;
}
} // namespace

void FileWriteQueue::post (Job job)
{
    queue().post (std::move (job));
}

bool FileWriteQueue::waitForAll (int timeoutMs)
{
    return queue().waitForAll (timeoutMs);
}

bool FileWriteQueue::isQueueThread() noexcept
{
    return queue().isQueueThread();
}

bool FileWriteQueue::awaitWaiter (int timeoutMs)
{
    return queue().awaitWaiter (timeoutMs);
}
