#pragma once

#include "FileWriteQueue.h"
#include "support/AwaitWrites.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/**
    While it lives, the calling thread is held to the files' modes like any
    user: a file of mode 000 cannot be opened, also when the tests run as root.
    Root reads such a file only through two capabilities (overriding the
    modes, and reading and searching past them); they are taken out of the
    thread's effective set here and put back afterwards. Capabilities belong
    to a thread, so other threads, and the process's later tests, are not
    concerned; a test that runs as an ordinary user is held to the modes
    anyway, and this changes nothing.

    Everything that reads the files must run on the thread that made this
    (a test's message thread: processors, editors, their ticks), or on the
    file write queue's, where the writes go: a queue thread started meanwhile
    takes the sets of the thread that starts it, and one already running is
    held to the modes by a job of its own, which goes before any write posted
    after it.
*/
class FileModesObeyed
{
public:
    FileModesObeyed()
    {
        if (!get (saved))
            return;

        held = saved;
        held.data[0].effective &= ~(bit (CAP_DAC_OVERRIDE) | bit (CAP_DAC_READ_SEARCH));
        changed = set (held);

        if (changed)
            FileWriteQueue::post ([sets = held]() mutable { set (sets); });
    }

    ~FileModesObeyed()
    {
        if (!changed)
            return;

        set (saved);
        FileWriteQueue::post ([sets = saved]() mutable { set (sets); });
        EXPECT_TRUE (writesDone()) << "the queue's thread given its way past the modes back";
    }

    /** True when the thread is now held to the modes (it held a way past them, and gave it up). */
    bool obeyed() const noexcept { return changed || ::geteuid() != 0; }

private:
    struct Sets
    {
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    };

    static __u32 bit (int capability) noexcept { return (__u32) 1 << capability; }

    static bool get (Sets& sets) noexcept
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall (SYS_capget, &header, sets.data) == 0;
    }

    static bool set (Sets& sets) noexcept
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall (SYS_capset, &header, sets.data) == 0;
    }

    Sets saved{}, held{};
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (FileModesObeyed)
};
