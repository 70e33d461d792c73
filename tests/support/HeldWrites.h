#pragma once

#include "FileWriteQueue.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

/**
    The file write queue held up, as a slow disk holds it: a job posted as
    this is made waits until the test lets go (letGo), waits for the writes
    itself (writesDone, in AwaitWrites.h), or this goes, and every write
    posted after it waits behind it. Held across a step that posts writes (an
    editor's opening, a processor's construction), it makes certain that the
    test's next step (spoiling the disk, reading or comparing a file) comes
    before those writes land, unless the test waits for them first: a race
    that a loaded machine shows once in many runs then shows every time.

    What the job waits on is its own (shared), and its wait is bounded, so
    neither it nor whoever waits for the queue waits for good, whatever ends
    first. Made on the test's thread; let go of from any (a wait for the
    writes may come from a hook that runs within a write).
*/
class HeldWrites
{
public:
    HeldWrites()
    {
        {
            const std::lock_guard<std::mutex> hold (mutex());
            held().push_back (gate);
        }
        FileWriteQueue::post ([g = gate] { g->wait (boundMs); });
    }

    ~HeldWrites() { letGo(); }

    /** The writes behind go on. */
    void letGo()
    {
        gate->signal();
        const std::lock_guard<std::mutex> hold (mutex());
        auto& all = held();
        all.erase (std::remove (all.begin(), all.end(), gate), all.end());
    }

    /** Every queue held by the test goes on: a slow disk ends its writes
        while someone waits for them. */
    static void letGoOfAll()
    {
        const std::lock_guard<std::mutex> hold (mutex());
        for (auto& g : held())
            g->signal();
        held().clear();
    }

private:
    /** As long as a test waits for any result (MessagePump::generousMs). */
    static constexpr int boundMs = 30000;

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    static std::vector<std::shared_ptr<juce::WaitableEvent>>& held()
    {
        static std::vector<std::shared_ptr<juce::WaitableEvent>> gates;
        return gates;
    }

    // Signalled for good: a job still to start does not wait either.
    const std::shared_ptr<juce::WaitableEvent> gate = std::make_shared<juce::WaitableEvent> (true);

    JUCE_DECLARE_NON_COPYABLE (HeldWrites)
};
