#pragma once

#include "ConfigFileLock.h"
#include "support/AwaitWrites.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>

/**
    While it lives, the lock of every configuration file fails as on a file
    system without working locks: an NFS home without a lock service answers
    ENOLCK, some other file systems EOPNOTSUPP (the given error). The
    writes this process had on their way end first, under their locks.
*/
class LocksUnavailable
{
public:
    explicit LocksUnavailable (int errorToGive = ENOLCK)
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before the locks fail";
        error = errorToGive;
        previous = ConfigFileLock::setLockCall (&fail);
    }

    ~LocksUnavailable() { ConfigFileLock::setLockCall (previous); }

private:
    static int fail (int, int)
    {
        errno = error.load();
        return -1;
    }

    static inline std::atomic<int> error{ENOLCK};
    ConfigFileLock::LockCall previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (LocksUnavailable)
};
