#pragma once

#include "FileWriteQueue.h"
#include "support/HeldWrites.h"

/** The editor, the configuration store and a processor's construction hand
    their writes to the file write queue and go on: a test that spoils, reads
    or compares the files after such a step waits here first for the writes
    on their way, or they land in the middle of what it does next (on the
    disk it spoiled, or after it read). Every fixture step that settles the
    writes waits through this one helper. A queue the test held (HeldWrites)
    goes on first. False when the writes took longer than the bound: on a
    loaded 2-core runner, under the sanitizers too, a write that waits for
    its file's lock and then for the disk takes seconds (as long as a test
    waits for any result: MessagePump::generousMs, which this header does
    not include, as not every test binary may run a message loop). */
inline bool writesDone()
{
    HeldWrites::letGoOfAll();
    return FileWriteQueue::waitForAll (30000);
}
