#pragma once

#include <functional>

/**
    The thread of the process on which the configuration files are written
    when the editor or the configuration store asks: a write waits for the
    file's lock (another process may hold it for up to ConfigFileLock's wait),
    and its document goes to the disk (fdatasync) before it takes the file's
    place, which on a busy disk takes from milliseconds to seconds. The
    editor hands the write here and goes on; what came of it reaches the
    editor through the model and the write reports, once it is on the disk.

    Jobs run one at a time, in the order they were posted: a second save
    waits its turn and finds the file as the first one left it. A job uses
    the objects it was posted for; whoever owns them waits for the queue
    (waitForAll) before they go. The processor does so as a host quits, so
    that what the user saved right before is on the disk when it has gone,
    and so does the process when it ends.

    The thread runs while there is work and ends once the queue is empty;
    no lock is held while a job runs. Any thread may post; nothing here is
    for the audio thread (a post allocates).
*/
class FileWriteQueue
{
public:
    using Job = std::function<void()>;

    /** Runs job on the queue's thread after every job posted before it. */
    static void post (Job job);

    /** Waits until every job posted before this call has run: true then,
        false when timeoutMs (-1: no limit) passed first. On the queue's own
        thread it returns true at once (the jobs before the running one have
        run; a job that waited for itself would never end). */
    static bool waitForAll (int timeoutMs = -1);

    /** True on the queue's thread, within a job. */
    static bool isQueueThread() noexcept;

    /** Waits until some thread waits in waitForAll with jobs still to run:
        true then, false when timeoutMs passed first. For tests that let a
        held write go only once a teardown waits for it. */
    static bool awaitWaiter (int timeoutMs);
};
