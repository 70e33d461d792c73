#pragma once

#include "FileWriteQueue.h"
#include "support/MessagePump.h"

/** The editor hands its saves to the file write queue and goes on: a test
    that looks at what a save left (the file, the presets, a failure told)
    waits for the queue first. False when the writes took longer than the
    generous bound. */
inline bool writesDone()
{
    return FileWriteQueue::waitForAll (MessagePump::generousMs);
}
