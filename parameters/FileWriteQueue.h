#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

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
    unloaded or the process ends, when it ends after the jobs posted before.
    No lock of ours is held while a job runs. When no thread can be started
    (the system's limit of threads reached), the jobs still run in order,
    where no lock of ours is held: on the message thread, as soon as its
    loop runs (a call handed to it, setHandOver, which tries for a thread
    again first), on a waiter, which runs them itself up to its own ticket, and,
    whatever is left, as the module goes (unloaded, or the process ending,
    exit() included), before the statics the jobs use. Meanwhile a job on
    the message thread holds it up while it waits for the file's lock or
    the disk: without a thread, that is the price of the save. Any thread
    may post; nothing here is for the audio thread (a post allocates). The
    queue itself is never destroyed: a teardown at exit, after the module's
    statics have gone, still waits for its own writes here.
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
        itself, in order, up to its ticket, and starts none after its bound. */
    static bool waitFor (Ticket ticket, int timeoutMs);

    /** waitFor the last ticket given so far: for a whole-folder change (an
        import) and for tests. */
    static bool waitForAll (int timeoutMs = -1);

    /** True on the queue's thread, within a job. */
    static bool isQueueThread() noexcept;

    /** Hands `call` to the message thread, whose loop holds no lock of ours:
        true when it was taken; the call may still be dropped unrun if the
        loop goes first. */
    using HandOver = bool (*) (std::function<void()> call);

    /** Where the jobs run while no thread can be started: the message
        thread, through handOver (the processor's library sets it as it
        loads: its module runs a message loop). Without it they wait for a
        waiter, the next post or the module's end. Any thread, any time (it
        makes no queue). */
    static void setHandOver (HandOver handOver) noexcept;

    //==============================================================================
    /**
        The jobs one object posts that reach into it. The object holds one
        and closes it first thing in its teardown (the final class's
        destructor), while everything the jobs use is still there: close
        waits (bounded) for the jobs it posted, then shuts the gate, after
        which no part of them that needs the object runs (a job that
        outlived the wait does only its file work). Any thread but the audio
        thread; a closed owner stays closed.

        The parts that need the object (a job's `then`, a callback run
        through runWhileOpen) run holding the owner's gate, one at a time;
        close waits for one under way. The gate is re-entrant on its own
        thread: an owner closed from within such a part (the object torn
        down from within its own callback) is closed at once, without
        waiting for its jobs, whose `then` would wait for this very part.
    */
    class Owner
    {
        struct Gate;

    public:
        Owner();
        ~Owner(); ///< closes without waiting, if not closed before

        /** Posts `work` (touching nothing of the object's: the file's work)
            and then, on the queue's thread right after it, `then`, which may
            use the object: it runs while the owner is open, holding its gate,
            and is skipped once it was closed. */
        Ticket post (Job work, Job then);

        /** Runs fn holding the gate, on the calling thread, while the owner
            is open; false, not run, once closed. */
        bool runWhileOpen (const std::function<void()>& fn) const;

        /**
            The owner's gate for a callback that may run after the object
            has gone, such as a message posted to the message thread: a copy
            keeps the gate, not the object, and runs fn only while the owner
            is open. Copyable, any thread.
        */
        class Gateway
        {
        public:
            /** As Owner::runWhileOpen; false once the owner was closed or destroyed. */
            bool runWhileOpen (const std::function<void()>& fn) const;

        private:
            friend class Owner;
            explicit Gateway (std::shared_ptr<Gate> g) : gate (std::move (g)) {}
            std::shared_ptr<Gate> gate;
        };

        Gateway gateway() const { return Gateway (gate); }

        /** Waits for the jobs this owner posted: true once they have run,
            false when timeoutMs (-1: no limit) passed first. */
        bool waitForPosted (int timeoutMs) const;

        /** Waits up to timeoutMs for the jobs posted, then shuts the gate
            (after a part running under it on another thread has ended):
            from then on nothing posted through this owner touches the
            object. True when every job had run within the bound. Once
            closed, it waits no more. */
        bool close (int timeoutMs);

        bool isOpen() const noexcept;

    private:
        std::shared_ptr<Gate> gate;

        Owner (const Owner&) = delete;
        Owner& operator= (const Owner&) = delete;
    };

    /** How long a teardown waits for its own writes: longer than any write
        takes (a lock another process holds, then a slow disk), so that a
        host quitting right after a save loses nothing. */
    static int teardownWaitMs() noexcept;
};
