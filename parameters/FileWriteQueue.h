#pragma once

#include <cstdint>
#include <functional>
#include <memory>

/**
    The thread of the process on which the configuration files are written
    when the editor or the configuration store asks: a write waits for the
    file's lock (another process may hold it for up to ConfigFileLock's wait),
    and its document goes to the disk (fdatasync) before it takes the file's
    place, which on a busy disk takes from milliseconds to seconds. The
    editor hands the write here and goes on; what came of it reaches the
    editor through the model and the write reports, once it is on the disk.

    Jobs run one at a time, in the order they were posted: a second save
    waits its turn and finds the file as the first one left it. Each post
    gives a ticket, the job's place in that order; whoever posted a job waits
    for its own tickets (waitFor), never for everybody's.

    A job touches only what it owns (captured by value or shared), never an
    object that may go while the job waits its turn: an object whose jobs
    must reach into it (a processor, to take a write's outcome into its
    model and tell the host) posts through an Owner, which runs that part
    only while the object is there and ends with the object's teardown.

    One thread, started at the first post and running until the module is
    unloaded, when it ends after the jobs posted before. No lock of ours is
    held while a job runs. When no thread can be started (the system's limit
    reached), the jobs wait for the next post to try again, or for a waiter,
    which runs them itself: a waiter holds no lock of ours. Any thread may
    post; nothing here is for the audio thread (a post allocates).
*/
class FileWriteQueue
{
public:
    using Job = std::function<void()>;

    /** A job's place in the order; 0 is before every job. */
    using Ticket = std::uint64_t;

    /** Runs job on the queue's thread after every job posted before it. */
    static Ticket post (Job job);

    /** Waits until every job up to the ticket has run: true then, false when
        timeoutMs (-1: no limit) passed first. On the queue's own thread it
        returns true at once (a job that waited for itself would never end).
        The caller holds no lock of ours: without a thread, it runs the jobs
        itself. */
    static bool waitFor (Ticket ticket, int timeoutMs);

    /** waitFor the last ticket given so far: for a whole-folder change (an
        import) and for tests. */
    static bool waitForAll (int timeoutMs = -1);

    /** True on the queue's thread, within a job. */
    static bool isQueueThread() noexcept;

    //==============================================================================
    /**
        The jobs one object posts that reach into it. The object holds one
        and closes it first thing in its teardown, while everything the jobs
        use is still there: close waits (bounded) for the jobs it posted, then
        shuts the gate, after which no part of them that needs the object
        runs (a job that outlived the wait does only its file work). Any
        thread but the audio thread; a closed owner stays closed.
    */
    class Owner
    {
    public:
        Owner();
        ~Owner(); ///< closes without waiting, if not closed before

        /** Posts `work` (touching nothing of the object's: the file's work)
            and then, on the queue's thread right after it, `then`, which may
            use the object: it runs while the owner is open, holding its gate,
            and is skipped once it was closed. */
        Ticket post (Job work, Job then);

        /** Runs fn holding the gate, on the calling thread, while the owner
            is open (for callbacks of the object's that other threads run,
            such as a notice on the message thread); false, not run, once closed. */
        bool runWhileOpen (const std::function<void()>& fn);

        /** Waits for the jobs this owner posted: true once they have run,
            false when timeoutMs (-1: no limit) passed first. */
        bool waitForPosted (int timeoutMs) const;

        /** Waits up to timeoutMs for the jobs posted, then shuts the gate
            (after a part running under it has ended): from then on nothing
            posted through this owner touches the object. True when every job
            had run within the bound. */
        bool close (int timeoutMs);

        bool isOpen() const noexcept;

    private:
        struct Gate;
        std::shared_ptr<Gate> gate;

        Owner (const Owner&) = delete;
        Owner& operator= (const Owner&) = delete;
    };

    /** How long a teardown waits for its own writes: longer than any write
        takes (a lock another process holds, then a slow disk), so that a
        host quitting right after a save loses nothing. */
    static constexpr int teardownWaitMs = 30000;

    /** Waits until some thread waits in waitFor with jobs still to run:
        true then, false when timeoutMs passed first. For tests that let a
        held write go only once a teardown waits for it. */
    static bool awaitWaiter (int timeoutMs);
};
