#pragma once

#include "ConfigFileReader.h"
#include "ConfigFileWriter.h"
#include "FileDescriptor.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

/**
    The lock that every process takes around a read, change and write of one
    configuration file ("Solvrin.conf", "global.conf"): instances in other
    processes (a host that runs each plug-in in a process of its own, two
    hosts at once) write the same files, and a file read by one while
    another writes it would lose the other's change.

    Every read, change and write begins here: the data folder is made when
    missing (DataFolder::makeFolderOf), then the lock is taken; when either
    cannot be done, outcome() says why (as a failed write tells it) and
    nothing may be written.

    An advisory lock (flock) on a lock file of its own beside the file, in the
    data folder (ConfigFileNames::lockFileName). The lock file is made when
    missing and never removed; only a plain file of that name directly in the
    folder is used, never a link (to elsewhere or not). Each lock opens the
    lock file afresh, so it excludes other threads of this process as well as
    other processes, and the lock goes with the descriptor when it is
    released (or the process ends, also by a crash). Once locked, the lock
    file must still be the one at the name: another program may have removed
    it (or an import swapped the folder) between the opening and the lock,
    and a writer that then made a new one holds that one. The new one is
    taken then. The write of the file under the lock
    (ConfigFileWriter::write, handed the lock) asks it once more right
    before the new document replaces the file (mayReplace): when the lock
    file has gone meanwhile, the one at the name is taken too, and the
    document replaces the file only when no one has changed it since this
    lock was taken (lockRemoved otherwise: it would replace what the other
    writer stored). A lock is made, used and destroyed on one thread.

    Once the lock is had, the temporaries that writes of this file left
    behind are swept (StaleTemporaries): writes go through their temporary
    under the lock, so one found now was left by a process that ended
    mid-write (or by a power cut), unless its writer still writes beyond
    this lock: its lock file removed while it wrote (see above), or on a
    file system without locks. Those whose writer is surely gone are
    removed, and those whose writer this process cannot see once they are
    older than any write takes.

    A file system without working locks (an NFS home without a lock service
    answers ENOLCK, some others EOPNOTSUPP) refuses no write: there the file
    is written as it was before there was a lock (still through a temporary
    renamed into place), unlocked, and stale temporaries are removed all the
    same. Two processes writing at once may then lose a change, which the
    user is told once (takeUnlockedNotice).

    A lock held elsewhere is waited for up to maxWait(); one that cannot be
    had by then (another process hung with it) or not at all is an outcome
    the caller tells like a failed write, having written nothing. The
    editor's writes wait on the file write queue (FileWriteQueue), not on
    the editor's thread, but for the shared file's first creation when the
    editor finds none there; one user action that takes several locks on its
    own thread (an import) waits once at most: see OneWait.

    Lock order: taken after UberParamManager's lock and file_guard (never
    while config_root_guard is held), and held only for one read, change and
    write; while it is held only config_root_guard (the configuration
    store's write marking what it wrote) and leaf locks are taken (a write
    report's, LoadProblems'). Never on the audio thread: it waits, and
    touches the disk.
*/
class ConfigFileLock
{
public:
    /** Makes the folder of `file` when missing and takes the file's lock,
        waiting up to maxWait(), or up to waitMs (0: only when it is free
        now); then sweeps the file's stale temporaries. */
    explicit ConfigFileLock (const juce::File& file) : ConfigFileLock (file, maxWait()) {}
    ConfigFileLock (const juce::File& file, int waitMs);

    /** Releases the lock (closing the lock file's descriptor). */
    ~ConfigFileLock() = default;

    /** Whether the caller may read, change and write the file now: the lock
        is held, or the file system keeps no locks (isUnlocked). When not,
        outcome() says why. */
    bool isHeld() const noexcept { return held.isOpen(); }

    /** Held without a lock: the file system answered that it keeps none. */
    bool isUnlocked() const noexcept { return unlocked; }

    /** Why the lock is not held (for the file, as a failed write tells it); fault none when it is. */
    const ConfigFileWriter::Outcome& outcome() const noexcept { return result; }

    /** The file this lock is for. */
    const juce::File& getFile() const noexcept { return target; }

    /** Whether a document written for the file may replace it now (fault
        none), or why not (see above); asked by ConfigFileWriter::write right
        before its rename, on the lock's thread. A lock not held says why. */
    ConfigFileWriter::Outcome mayReplace() const;

    /** The lock file's name for a file name ("Solvrin.conf" -> ".Solvrin.conf.lock"). */
    static juce::String lockFileName (const juce::String& fileName);

    /** How long a lock held elsewhere is waited for, in milliseconds. */
    static int maxWait() noexcept { return maxWaitMs.load(); }

    /** Locks an opened lock file (flock) that is not one of this class's,
        waiting up to maxWait() for a lock held elsewhere: an import's in
        the data folder it set aside (ImportStaging). False only when
        another held it all that time; the lock had goes with fd. */
    static bool waitFor (int lockFileFd);

    /** Replaces maxWait() (tests shorten it); returns the previous value. */
    static int setMaxWait (int milliseconds) noexcept { return maxWaitMs.exchange (milliseconds); }

    /** A file this process has written without a lock because its file
        system keeps none, for the editor to tell the user once: the first
        such file, marked as told now; none when there is nothing new to
        tell. Told again only after a lock worked since (the lock service
        came back, and went again). Any thread; a lock of its own. */
    static std::optional<juce::File> takeUnlockedNotice();

    /** True while takeUnlockedNotice has a file to give (nothing is taken). */
    static bool hasUnlockedNotice();

    //==============================================================================
    /**
        While it lives, the locks this thread takes share one wait of
        maxWait(): a user action that takes several locks (an import that
        takes every file's lock) waits for a lock held elsewhere no longer
        than one write would; once that time is spent, a lock is only tried. What could not be written is told as any failed write
        (the same trouble once). Nested, the earlier end holds.
    */
    class OneWait
    {
    public:
        OneWait();
        ~OneWait();

    private:
        juce::int64 previousEnd;

        JUCE_DECLARE_NON_COPYABLE (OneWait)
    };

    //==============================================================================
    /** The call that locks an opened lock file: flock (fd, operation) unless
        tests replace it, to fail as a file system without locks does, or to
        act between the opening and the locking. Returns the previous one. */
    using LockCall = int (*) (int fd, int operation);
    static LockCall setLockCall (LockCall call) noexcept { return lockCall.exchange (call); }

private:
    /** Opens the lock file at its name and locks it (waiting up to waitMs,
        within the user action's wait), until the one locked is the one at
        the name: locked takes its descriptor. */
    ConfigFileWriter::Outcome lockAtName (int waitMs, int& locked, bool& withoutLock) const;

    juce::File target;
    juce::String lockPath;
    mutable FileDescriptor held{-1}; ///< a lock file removed while held is replaced by the one at the name
    bool unlocked = false;
    ConfigFileReader::Stamp lockedStamp; ///< the file as it stood when the lock was taken
    ConfigFileWriter::Outcome result;

    static std::atomic<int> maxWaitMs;
    static std::atomic<LockCall> lockCall;

    JUCE_DECLARE_NON_COPYABLE (ConfigFileLock)
};
