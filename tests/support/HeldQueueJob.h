#pragma once

#include "FileWriteQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/**
    A job on the file write queue that holds it until let go, as another
    instance's write held by a slow disk: whatever is posted after it waits.
    It lets go by itself after holdMs, so that a test of a broken queue or
    teardown fails rather than hangs. It owns its gate: the job may outlive
    the test's look at it. Let go when destroyed.
*/
class HeldQueueJob
{
public:
    explicit HeldQueueJob (int holdMs = 60000)
    {
        ticket = FileWriteQueue::post (
            [s = state, holdMs]
            {
                s->started = true;
                s->gate.wait (holdMs);
                s->done = true;
            });
    }

    ~HeldQueueJob() { release(); }

    void release() { state->gate.signal(); }
    bool hasStarted() const { return state->started.load(); }
    bool isDone() const { return state->done.load(); }

    FileWriteQueue::Ticket ticket = 0;

private:
    struct State
    {
        juce::WaitableEvent gate { true };
        std::atomic<bool> started { false }, done { false };
    };

    std::shared_ptr<State> state = std::make_shared<State>();

    JUCE_DECLARE_NON_COPYABLE (HeldQueueJob)
};
