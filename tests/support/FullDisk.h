#pragma once

#include "support/AwaitWrites.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>

/**
    While it lives, files of this process cannot grow beyond a few bytes (or
    the given size): a write fails as on a full disk (a short write, then
    EFBIG), for root too, since it is the process's own limit and not the
    file system's permissions. SIGXFSZ is ignored meanwhile, so the write
    fails instead of ending the process. The disk fills once the writes this
    process had on their way have ended: they were posted before (by an
    editor's opening, a processor's construction, a step of the test), and
    must not fail in the middle of what the test does next.
*/
class FullDisk
{
public:
    explicit FullDisk (rlim_t maxFileBytes = 64)
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before the disk fills";
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = maxFileBytes;
        ::setrlimit (RLIMIT_FSIZE, &small);
    }

    ~FullDisk()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FullDisk)
};
