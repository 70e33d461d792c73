#include "ConfigFileLock.h"

#include "ConfigFileNames.h"
#include "ConfigFileReader.h"
#include "FolderSync.h"
#include "OutsideText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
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

/** A temporary seen under the lock belongs to no writer at work, unless the
    lock file was removed while that writer held it: then a writer that made
    a new lock file sees the first one's temporary. For a temporary whose
    name does not tell its writer (earlier writers'): no write takes this long. */
constexpr time_t staleAfterSeconds = 10;

/** True when the temporary `name` of a write of fileName, a regular file
    described by info, was left by a writer that is gone. Its name tells
    the writer: gone when that process ended (or the machine booted since,
    which a power cut in the write leaves behind), whatever the file's age;
    a live one may be at it still (its lock file removed while it wrote).
    An earlier writer's temporary tells nothing of its writer: stale once
    older than any write takes, by the clock. */
bool isLeftByWriterGone (const juce::String& name, const juce::String& fileName, const struct stat& info)
{
    if (const auto writer = ConfigFileNames::writerOf (name, fileName))
    {
        const auto self = ConfigFileNames::thisWriter();

        if (writer->boot != "0" && self.boot != "0" && writer->boot != self.boot)
            return true;

        // EPERM: a process of another user, alive.
        return ::kill ((pid_t) writer->pid, 0) != 0 && errno == ESRCH;
    }

    return info.st_mtim.tv_sec < ::time (nullptr) - staleAfterSeconds;
}

/** More removals of the lock file while it is being taken than any program
    makes by chance: something keeps it from being used. */
constexpr int maxOpenings = 64;

/** Closes a descriptor when it goes, unless released. */
struct Descriptor
{
    explicit Descriptor (int f) noexcept : fd (f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    int release() noexcept { return std::exchange (fd, -1); }
    int fd;

    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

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

/** The data folder an import set aside to swap in another, brought back
    to its name, when the import went no further (a power cut between its
    two renames, where the file system offers no exchange of two names):
    the data folder is missing then, and a folder made anew would hide the
    user's presets behind an empty one. An import under way holds the
    shared file's lock in the folder it set aside until its swap is done:
    one under way is waited for, as a lock is (its swap brings a data
    folder), and the folder is left to it when it keeps the lock longer.
    Only a folder, never a link, and only onto a name still free. */
void bringBackSetAside (const juce::File& folder)
{
    const auto name = folder.getFileName();
    const auto asideName = ConfigFileNames::setAsideFolderName (name);

    if (name.isEmpty() || name.containsChar ('/'))
        return;

    const Descriptor parent (::open (folder.getParentDirectory().getFullPathName().toRawUTF8(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info = {};

    if (parent.fd < 0 || ::fstatat (parent.fd, asideName.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISDIR (info.st_mode))
        return;

    const Descriptor aside (::openat (parent.fd, asideName.toRawUTF8(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const auto lockName = ConfigFileNames::lockFileName ("global.conf");
    const Descriptor lockFile (aside.fd < 0 ? -1
                                            : ::openat (aside.fd, lockName.toRawUTF8(),
                                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

    if (lockFile.fd >= 0
        && lockBefore (lockFile.fd, now() + (juce::int64) ConfigFileLock::maxWait() * nanosecondsPerMillisecond,
                       &::flock)
               == Locking::timedOut)
        return;

    // Brought back by another writer, or a swap's data folder in place,
    // meanwhile: the name is taken, and nothing moves.
    if (::renameat2 (parent.fd, asideName.toRawUTF8(), parent.fd, name.toRawUTF8(), RENAME_NOREPLACE) == 0)
        [[maybe_unused]] const int synced = FolderSync::syncAt (parent.fd, ".");
}

/** Makes the folder, with any folder missing above it: 0, or the error of
    the first folder that could not be made. */
int makeFolder (const juce::File& folder, int depth)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
        return 0;

    const int error = errno;
    const auto parent = folder.getParentDirectory();

    if (error != ENOENT || depth > 64 || parent == folder)
        return error;

    if (const int above = makeFolder (parent, depth + 1); above != 0 && above != EEXIST)
        return above;

    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0 ? 0 : errno;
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
    if (result = makeFolderOf (file); !result.ok())
        return;

    lockPath = folder.getFullPathName() + "/" + name;
    result = lockAtName (waitMs, fd, unlocked);

    if (!isHeld())
        return;

    noteLocking (target, unlocked);

    // No one else writes now (without locks, a temporary is still stale
    // once older than any write takes): a temporary of this file is stale,
    // and the file stands as the caller is about to read it.
    removeStaleTemporaries();
    lockedStamp = ConfigFileReader::stampOf (target);
}

ConfigFileWriter::Outcome ConfigFileLock::makeFolderOf (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto path = folder.getFullPathName();
    struct stat info = {};

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (::stat (path.toRawUTF8(), &info) == 0)
            return S_ISDIR (info.st_mode) ? ConfigFileWriter::Outcome (Fault::none, file)
                                          : ConfigFileWriter::folderUnavailable (file);

        // A file system shut down after an error answers EIO to the look
        // itself: no folder could be made there, and that is not why.
        if (errno == EIO)
            return {Fault::ioError, file};

        if (errno != ENOENT || attempt > 0)
            return ConfigFileWriter::folderUnavailable (file);

        bringBackSetAside (folder);

        // Made with any folder missing above it; a disk's error is told as such.
        if (makeFolder (folder, 0) == EIO)
            return {Fault::ioError, file};
    }

    return ConfigFileWriter::folderUnavailable (file);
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
        const Descriptor dir (::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC));

        if (dir.fd < 0)
            return refusalOf (errno, target);

        // Never through a link; not blocking, so that a pipe put at the name
        // cannot hold the opening.
        constexpr int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        int f = ::openat (dir.fd, name.toRawUTF8(), O_RDWR | O_CREAT | flags, 0644);

        if (f < 0)
        {
            const int first = errno;

            // A lock file that may not be written still locks. When there is
            // none to open, what kept it from being made is the reason.
            if (first == EACCES || first == EROFS)
            {
                f = ::openat (dir.fd, name.toRawUTF8(), O_RDONLY | flags);

                if (f < 0 && errno == ENOENT)
                    errno = first;
            }

            if (f < 0)
                return refusalOf (errno, target);
        }

        Descriptor lockFile (f);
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

void ConfigFileLock::removeStaleTemporaries() const
{
    const auto fileName = target.getFileName();
    const int listing = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (listing < 0)
        return; // looked for again at the next lock

    DIR* folder = ::fdopendir (listing);

    if (folder == nullptr)
    {
        ::close (listing);
        return;
    }

    while (const auto* entry = ::readdir (folder))
    {
        // A name that is no UTF-8 is none of ours.
        const auto decoded = OutsideText::decode (entry->d_name);

        if (!decoded.has_value() || !ConfigFileNames::isTemporaryOf (*decoded, fileName))
            continue;

        const auto& name = *decoded;

        // A plain name of this folder, never followed: only a file is
        // removed. One the folder refuses to give up is tried again at the
        // next lock.
        struct stat info = {};

        if (::fstatat (::dirfd (folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode)
            && isLeftByWriterGone (name, fileName, info))
            [[maybe_unused]] const bool removed = ::unlinkat (::dirfd (folder), entry->d_name, 0) == 0;
    }

    ::closedir (folder);
}

ConfigFileWriter::Outcome ConfigFileLock::mayReplace() const
{
    const ConfigFileWriter::Outcome kept (Fault::none, target);

    if (!isHeld())
        return result;

    if (unlocked || isAtName (fd, lockPath))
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

    ::close (fd);
    fd = again;

    if (ConfigFileReader::stampOf (target) != lockedStamp)
        return {Fault::lockRemoved, target};

    return kept;
}

ConfigFileLock::~ConfigFileLock()
{
    // Closing the only descriptor of this opening releases the lock.
    if (fd >= 0)
        ::close (fd);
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
