#pragma once

#include "support/HeldQueueJob.h"

#include <algorithm>
#include <mutex>
#include <vector>

/**
    The file write queue held up, as a slow disk holds it (a HeldQueueJob):
    every write posted after it waits until the test lets go (letGo), waits
    for the writes itself (writesDone, in AwaitWrites.h), or this goes. Held
    across a step that posts writes (an editor's opening, a processor's
    construction), it makes certain that the test's next step (spoiling the
    disk, reading or comparing a file) comes before those writes land,
    unless the test waits for them first: a race that a loaded machine shows
    once in many runs then shows every time.

    The job's wait is bounded and what it waits on is its own, so neither it
    nor whoever waits for the queue waits for good, whatever ends first.
    Made on the test's thread; let go of from any (a wait for the writes may
    come from a hook that runs within a write).
*/
class HeldWrites
{
public:
    HeldWrites()
    {
        const std::lock_guard<std::mutex> hold (mutex());
        held().push_back (&job);
    }

    ~HeldWrites()
    {
        {
            const std::lock_guard<std::mutex> hold (mutex());
            auto& all = held();
            all.erase (std::remove (all.begin(), all.end(), &job), all.end());
        }
        job.release();
    }

    /** The writes behind go on. */
    void letGo() { job.release(); }

    /** Every queue held by the test goes on: a slow disk ends its writes
        while someone waits for them. */
    static void letGoOfAll()
    {
        const std::lock_guard<std::mutex> hold (mutex());
        for (auto* j : held())
            j->release();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    static std::vector<HeldQueueJob*>& held()
    {
        static std::vector<HeldQueueJob*> jobs;
        return jobs;
    }

    /** As long as a test waits for any result (MessagePump::generousMs). */
    HeldQueueJob job { 30000 };

    JUCE_DECLARE_NON_COPYABLE (HeldWrites)
};
