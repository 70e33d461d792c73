#include "ConfigFileLock.h"

#include "ConfigFileNames.h"
#include "ConfigFileReader.h"
#include "DataFolder.h"
#include "StaleTemporaries.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

std::atomic<int> ConfigFileLock::maxWaitMs{2000};
std::atomic<ConfigFileLock::LockCall> ConfigFileLock::lockCall{&::flock};

namespace
{
using Fault = ConfigFileWriter::Fault;

/** Nanoseconds of the steady clock. */
juce::int64 now() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr juce::int64 nanosecondsPerMillisecond = 1000000;

/** When the user action each thread runs (OneWait) stops waiting for
    locks; a thread outside an action has no entry. Not a thread-local: the
    file write queue's threads come and go with its work, and the sanitizers'
    runtime of this toolchain keeps the dynamic thread-local blocks of a
    loaded module wrongly once such a thread has ended (its scan of the main
    thread at exit then reads past them). */
struct ActionEnds
{
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, juce::int64>> ends;

    juce::int64 get()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        const auto it = find();
        return it != ends.end() ? it->second : 0;
    }

    void set (juce::int64 end)
    {
        const std::lock_guard<std::mutex> hold (mutex);
        const auto it = find();

        if (end == 0)
        {
            if (it != ends.end())
                ends.erase (it);
        }
        else if (it != ends.end())
        {
            it->second = end;
        }
        else
        {
            ends.emplace_back (std::this_thread::get_id(), end);
        }
    }

private:
    std::vector<std::pair<std::thread::id, juce::int64>>::iterator find()
    {
        return std::find_if (ends.begin(), ends.end(),
                             [id = std::this_thread::get_id()] (const auto& e) { return e.first == id; });
    }
};

ActionEnds& actionEnds()
{
    static ActionEnds instance;
    return instance;
}

/** More removals of the lock file while it is being taken than any program
    makes by chance: something keeps it from being used. */
constexpr int maxOpenings = 64;

/** Why the lock file could not be opened, told for the file it guards. */
ConfigFileWriter::Outcome refusalOf (int error, const juce::File& file)
{
    if (error == ENOENT || error == ENOTDIR)
        return ConfigFileWriter::folderUnavailable (file);

    // A failing disk, or a file system shut down after one.
    if (error == EIO)
        return {Fault::ioError, file};

    // What keeps the lock file from being made keeps the file from being written.
    if (error == EROFS)
        return {Fault::folderReadOnly, file};

    if (error == EACCES || error == EPERM)
        if (!ConfigFileWriter::isWritableFolder (file.getParentDirectory()))
            return {Fault::folderReadOnly, file};

    if (error == ENOSPC || error == EDQUOT)
        return {Fault::writeFailed, file};

    return {Fault::lockUnusable, file};
}

enum class Locking
{
    locked,
    unsupported, ///< the file system keeps no locks
    timedOut,
    failed       ///< errno says why
};

/** Locks the opened lock file, waiting until `end` (steady nanoseconds) for a
    lock held elsewhere. */
Locking lockBefore (int f, juce::int64 end, ConfigFileLock::LockCall call)
{
    auto pause = std::chrono::milliseconds (1);

    for (;;)
    {
        if (call (f, LOCK_EX | LOCK_NB) == 0)
            return Locking::locked;

        const int error = errno;

        if (error == EINTR)
            continue;

        if (error == ENOLCK || error == EOPNOTSUPP)
            return Locking::unsupported;

        if (error != EWOULDBLOCK)
        {
            errno = error;
            return Locking::failed;
        }

        const auto left = end - now();

        if (left <= 0)
            return Locking::timedOut;

        std::this_thread::sleep_for (std::min<std::chrono::nanoseconds> (pause, std::chrono::nanoseconds (left)));
        pause = std::min (pause * 2, std::chrono::milliseconds (8));
    }
}

/** What the editor is to be told of files written without a lock. */
struct UnlockedNotice
{
    juce::CriticalSection lock;
    std::optional<juce::File> waiting; ///< written unlocked, not told yet
    bool told = false;                 ///< told since a lock last worked
};

UnlockedNotice& unlockedNotice()
{
    static UnlockedNotice notice;
    return notice;
}

/** A lock was had for file: with the file system's lock, or without one. */
void noteLocking (const juce::File& file, bool unlocked)
{
    auto& notice = unlockedNotice();
    const juce::ScopedLock sl (notice.lock);

    if (!unlocked)
        notice.told = false;
    else if (!notice.told && !notice.waiting.has_value())
        notice.waiting = file;
}

/** True when the lock file open on f is the one that its path names now. */
bool isAtName (int f, const juce::String& path)
{
    struct stat held = {}, named = {};
    return ::fstat (f, &held) == 0 && ::lstat (path.toRawUTF8(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}
} // namespace

juce::String ConfigFileLock::lockFileName (const juce::String& fileName)
{
    return ConfigFileNames::lockFileName (fileName);
}

ConfigFileLock::ConfigFileLock (const juce::File& file, int waitMs) : target (file)
{
    const auto fileName = file.getFileName();
    const auto name = lockFileName (fileName);

    // One plain segment of the file's own folder.
    if (fileName.isEmpty() || name.containsChar ('/'))
    {
        result = {Fault::lockUnusable, file};
        return;
    }

    const auto folder = file.getParentDirectory();

    // The folder a write goes to, made here for every writer.
    if (result = DataFolder::makeFolderOf (file); !result.ok())
        return;

    lockPath = folder.getFullPathName() + "/" + name;
    int locked = -1;
    result = lockAtName (waitMs, locked, unlocked);
    held.reset (locked);

    if (!isHeld())
        return;

    noteLocking (target, unlocked);

    // No other writer of ours at work now, but for one beyond this lock
    // (its lock file removed, or no locks kept): the stale temporaries go,
    // and the file stands as the caller is about to read it.
    StaleTemporaries::removeFor (target);
    lockedStamp = ConfigFileReader::stampOf (target);
}

bool ConfigFileLock::waitFor (int lockFileFd)
{
    return lockBefore (lockFileFd, now() + (juce::int64) maxWait() * nanosecondsPerMillisecond, &::flock)
           != Locking::timedOut;
}

ConfigFileWriter::Outcome ConfigFileLock::lockAtName (int waitMs, int& locked, bool& withoutLock) const
{
    const auto folder = target.getParentDirectory();
    const auto name = lockPath.fromLastOccurrenceOf ("/", false, false);
    auto end = now() + (juce::int64) juce::jmax (0, waitMs) * nanosecondsPerMillisecond;

    if (const auto actionEnd = actionEnds().get(); actionEnd != 0)
        end = std::min (end, actionEnd);

    for (int opening = 0; opening < maxOpenings; ++opening)
    {
        // Looked up by its path each time: the folder may have been swapped
        // (an import) while a lock was waited for.
        const auto dir = FileDescriptor::openFolder (folder);

        if (!dir.isOpen())
            return refusalOf (dir.error(), target);

        // Never through a link; not blocking, so that a pipe put at the name
        // cannot hold the opening.
        constexpr int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        int f = ::openat (dir.get(), name.toRawUTF8(), O_RDWR | O_CREAT | flags, 0644);

        if (f < 0)
        {
            const int first = errno;

            // A lock file that may not be written still locks. When there is
            // none to open, what kept it from being made is the reason.
            if (first == EACCES || first == EROFS)
            {
                f = ::openat (dir.get(), name.toRawUTF8(), O_RDONLY | flags);

                if (f < 0 && errno == ENOENT)
                    errno = first;
            }

            if (f < 0)
                return refusalOf (errno, target);
        }

        FileDescriptor lockFile (f);
        struct stat info = {};

        if (::fstat (f, &info) != 0 || !S_ISREG (info.st_mode))
            return {Fault::lockUnusable, target};

        switch (lockBefore (f, end, lockCall.load()))
        {
            case Locking::locked:
                break;

            case Locking::unsupported:
                // Written as before there were locks, rather than never.
                locked = lockFile.release();
                withoutLock = true;
                return {Fault::none, target};

            case Locking::timedOut:
                return {Fault::lockTimedOut, target};

            case Locking::failed:
                return errno == EIO ? ConfigFileWriter::Outcome (Fault::ioError, target)
                                    : ConfigFileWriter::Outcome (Fault::lockUnusable, target);
        }

        // Removed or replaced between the opening and the lock: whoever
        // opens it now makes or finds another one, so this lock excludes no
        // one. It goes (closed with its descriptor), and the one at the name
        // is taken.
        if (!isAtName (f, lockPath))
            continue;

        locked = lockFile.release();
        return {Fault::none, target};
    }

    return {Fault::lockUnusable, target};
}

ConfigFileWriter::Outcome ConfigFileLock::mayReplace() const
{
    const ConfigFileWriter::Outcome kept (Fault::none, target);

    if (!isHeld())
        return result;

    if (unlocked || isAtName (held.get(), lockPath))
        return kept;

    // Removed while held: the lock file at the name now is the one that
    // other writers take, and one may have written the file meanwhile. That
    // one is taken too (no temporary is removed now: this write's own is
    // there), and the write lands only when the file is still as it was when
    // this lock was taken; otherwise it would replace what that writer stored.
    int again = -1;
    bool withoutLock = false;

    if (!lockAtName (maxWait(), again, withoutLock).ok())
        return {Fault::lockRemoved, target};

    held.reset (again);

    if (ConfigFileReader::stampOf (target) != lockedStamp)
        return {Fault::lockRemoved, target};

    return kept;
}

bool ConfigFileLock::hasUnlockedNotice()
{
    auto& notice = unlockedNotice();
    const juce::ScopedLock sl (notice.lock);
    return notice.waiting.has_value();
}

std::optional<juce::File> ConfigFileLock::takeUnlockedNotice()
{
    auto& notice = unlockedNotice();
    const juce::ScopedLock sl (notice.lock);

    if (!notice.waiting.has_value())
        return std::nullopt;

    notice.told = true;
    return std::exchange (notice.waiting, std::nullopt);
}

//==============================================================================
ConfigFileLock::OneWait::OneWait() : previousEnd (actionEnds().get())
{
    const auto end = now() + (juce::int64) maxWait() * nanosecondsPerMillisecond;
    actionEnds().set (previousEnd != 0 ? std::min (previousEnd, end) : end);
}

ConfigFileLock::OneWait::~OneWait()
{
    actionEnds().set (previousEnd);
}
