#pragma once

#include "ConfigFileWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>

/**
    The lock that every process takes around a read, change and write of one
    configuration file ("Solvrin.conf", "global.conf"): instances in other
    processes (a host that runs each plug-in in a process of its own, two
    hosts at once) write the same files, and a file read by one while
    another writes it would lose the other's change.

    An advisory lock (flock) on a lock file of its own beside the file, in the
    data folder: "." + the file's name + ".lock". The lock file is made when
    missing and never removed; only a plain file of that name directly in the
    folder is used, never a link (to elsewhere or not). Each lock opens the
    lock file afresh, so it excludes other threads of this process as well as
    other processes, and the lock goes with the descriptor when it is
    released (or the process ends, also by a crash).

    A lock held elsewhere is waited for up to maxWait(); one that cannot be
    had by then (another process hung with it) or not at all is an outcome
    the caller tells like a failed write, having written nothing.

    Lock order: taken innermost, after UberParamManager's lock, file_guard and
    config_root_guard, and held only for one read, change and write; while it
    is held only leaf locks are taken (a write report's, LoadProblems'). Never
    on the audio thread: it waits, and touches the disk.
*/
class ConfigFileLock
{
public:
    /** Takes the lock of `file` (whose folder must exist), waiting up to
        maxWait(), or up to waitMs (0: only when it is free now). */
    explicit ConfigFileLock (const juce::File& file) : ConfigFileLock (file, maxWait()) {}
    ConfigFileLock (const juce::File& file, int waitMs);

    /** Releases the lock. */
    ~ConfigFileLock();

    /** Whether the lock is held; when not, why (for the file, as a failed write tells it). */
    bool isHeld() const noexcept { return fd >= 0; }
    const ConfigFileWriter::Outcome& outcome() const noexcept { return result; }

    /** The lock file's name for a file name ("Solvrin.conf" -> ".Solvrin.conf.lock"). */
    static juce::String lockFileName (const juce::String& fileName);

    /** How long a lock held elsewhere is waited for, in milliseconds. */
    static int maxWait() noexcept { return maxWaitMs.load(); }

    /** Replaces maxWait() (tests shorten it); returns the previous value. */
    static int setMaxWait (int milliseconds) noexcept { return maxWaitMs.exchange (milliseconds); }

private:
    int fd = -1;
    ConfigFileWriter::Outcome result;

    static std::atomic<int> maxWaitMs;

    JUCE_DECLARE_NON_COPYABLE (ConfigFileLock)
};
