#pragma once

/**
    Hooks into the file write queue (FileWriteQueue) for tests: to see a
    teardown wait, to shorten its bound, and to take the queue's thread away.
    Nothing of the product includes this header.
*/
namespace FileWriteQueueSeam
{
/** Waits until some thread waits in waitFor with jobs still to run: true
    then, false when timeoutMs passed first. For tests that let a held
    write go only once a teardown waits for it. */
bool awaitWaiter (int timeoutMs);

/** Replaces FileWriteQueue::teardownWaitMs() (tests shorten it); returns
    the previous value. */
int setTeardownWaitMs (int milliseconds) noexcept;

/** While set, the queue's thread cannot be started, as when the system's
    limit of threads is reached. */
void failThreadStarts (bool fail);

/** Ends the queue's thread once the jobs posted have run (up to timeoutMs)
    and joins it; the next post starts one again. True when no thread runs
    now. Not while the module is unloading. */
bool endThread (int timeoutMs);

/** True while the queue's thread runs. */
bool hasThread();
} // namespace FileWriteQueueSeam
