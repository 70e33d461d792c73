#include "ConfigFileSetAside.h"

#include "ConfigFileLock.h"
#include "FileDescriptor.h"
#include "FileWriteQueue.h"
#include "FolderRename.h"
#include "FolderSync.h"
#include "LoadProblems.h"
#include "NeverDestroyed.h"
#include "OutsideText.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::int64 systemClock()
{
    return juce::Time::currentTimeMillis();
}

std::atomic<ConfigFileSetAside::Clock> clockCall{&systemClock};

/** More set-aside files of one second than anyone makes: something is wrong. */
constexpr int maxAsideNames = 100;

constexpr const char* asideMark = ".unreadable-";

/** The set-asides posted and not done yet, by path: the stamp judged. A
    load that finds the same file again posts nothing more. */
struct Pending
{
    juce::CriticalSection lock;
    std::map<juce::String, ConfigFileReader::Stamp> stamps;
};

/** Never destroyed: a set-aside still on the queue as the process exits
    reaches it after the module's statics have gone. Empty, it holds nothing
    on the heap. */
NeverDestroyed<Pending> thePending;

Pending& pending()
{
    return thePending.value;
}

/** The set-asides this process knows of, by path: made by it, or told as
    another process's. A set-aside is told once in a process, and one it made
    itself is never told as another's. And the files this process has looked
    at since the module was loaded. */
struct Known
{
    juce::CriticalSection lock;
    std::set<juce::String> setAsides;
    std::set<juce::String> looked;
};

/** Never destroyed, for the same reason as the pending set-asides. */
NeverDestroyed<Known> theKnown;

Known& known()
{
    return theKnown.value;
}

/** As the module goes (unloaded, or the process ending): what is known is
    let go of, the sets stay usable. */
struct LetGoAsTheModuleGoes
{
    ~LetGoAsTheModuleGoes()
    {
        const juce::ScopedLock sl (theKnown.value.lock);
        std::set<juce::String>().swap (theKnown.value.setAsides);
        std::set<juce::String>().swap (theKnown.value.looked);
    }
};

const LetGoAsTheModuleGoes letGoAsTheModuleGoes {};

/** True the first time for a path: this process knows of the set-aside now. */
bool isNewlyKnown (const juce::File& keptAs)
{
    auto& k = known();
    const juce::ScopedLock sl (k.lock);
    return k.setAsides.insert (keptAs.getFullPathName()).second;
}

/** Forgets a path isNewlyKnown took: nothing was set aside under it. */
void forget (const juce::File& keptAs)
{
    auto& k = known();
    const juce::ScopedLock sl (k.lock);
    k.setAsides.erase (keptAs.getFullPathName());
}

juce::int64 nanoseconds (const struct timespec& t)
{
    return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec;
}

/** When this process started, on the wall clock as file times are kept (the
    time of a rename's status change). The kernel keeps it in clock ticks
    since boot (/proc/self/stat, the 22nd field), turned here into wall-clock
    time by the two clocks' distance now; without it, now (as the module
    loads, which is after the process started). */
juce::int64 processStartedNs()
{
    struct timespec wall = {}, boot = {};
    ::clock_gettime (CLOCK_REALTIME, &wall);
    ::clock_gettime (CLOCK_BOOTTIME, &boot);

    char stat[1024] = {};
    const int fd = ::open ("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    const auto got = fd >= 0 ? ::read (fd, stat, sizeof (stat) - 1) : -1;
    if (fd >= 0)
        ::close (fd);

    // The fields after the command's name, which may hold blanks and
    // brackets itself: it ends at the last ')'.
    const char* fields = got > 0 ? std::strrchr (stat, ')') : nullptr;
    const long ticksPerSecond = ::sysconf (_SC_CLK_TCK);
    unsigned long long startTicks = 0;

    if (fields == nullptr || ticksPerSecond <= 0
        || std::sscanf (fields + 1, "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                        &startTicks) != 1)
        return nanoseconds (wall);

    const auto startedSinceBootNs = (juce::int64) (startTicks * (1000000000ULL / (unsigned long long) ticksPerSecond));
    return nanoseconds (wall) - (nanoseconds (boot) - startedSinceBootNs);
}

/** A set-aside whose status changed after this moment was made while this
    process ran: the process was there before the bytes were moved, whether
    or not it had read them yet (a process started with another may load the
    module only after the other set the file aside). One made before, the
    process never met, and the process that moved the bytes told its user.
    20 ms early: the start is kept in whole clock ticks (10 ms), and the file
    system stamps a change by the kernel's coarse clock, up to a tick behind
    the wall clock. */
const juce::int64 processStartNs = processStartedNs() - 20000000;

/** The stamp of a regular file of that name in the folder, the name itself
    (a link is not followed); none for anything else. */
std::optional<ConfigFileReader::Stamp> regularFileStamp (int folder, const char* name)
{
    struct stat info = {};

    if (::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG (info.st_mode))
        return std::nullopt;

    return ConfigFileReader::Stamp{
        true, (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec,
        (juce::int64) info.st_size, (juce::uint64) info.st_ino,
        (juce::int64) info.st_ctim.tv_sec * 1000000000 + (juce::int64) info.st_ctim.tv_nsec};
}

/** The set-asides of fileName in the folder, each with the stamp of its
    entry (a link is not followed, nor anything but a regular file). */
std::vector<std::pair<juce::String, ConfigFileReader::Stamp>> setAsidesIn (int folder, const juce::String& fileName)
{
    std::vector<std::pair<juce::String, ConfigFileReader::Stamp>> found;
    const int own = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (own < 0)
        return found;

    DIR* listing = ::fdopendir (own);

    if (listing == nullptr)
    {
        ::close (own);
        return found;
    }

    while (const auto* entry = ::readdir (listing))
    {
        // A name that is not UTF-8 is no name a set-aside is given.
        const auto name = OutsideText::decode (entry->d_name);

        if (!name.has_value() || !ConfigFileSetAside::isAsideNameOf (*name, fileName))
            continue;

        if (const auto stamp = regularFileStamp (folder, entry->d_name))
            found.emplace_back (*name, *stamp);
    }

    ::closedir (listing);
    return found;
}

/** The same bytes on the disk: the same file, not written since (a rename
    keeps both, and moves only the time of its status). */
bool sameFileUnwritten (const ConfigFileReader::Stamp& a, const ConfigFileReader::Stamp& b)
{
    return a.exists && b.exists && a.identity == b.identity && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

/** A rename in one folder, never over a name in use. */
int renameWithoutReplacing (int folder, const char* from, const char* to)
{
    return FolderRename::withoutReplacing (folder, from, to);
}

std::atomic<ConfigFileSetAside::RenameCall> renameCall{&renameWithoutReplacing};

/** A reading of no file, as the readers go on after a set-aside. */
void becomeAbsent (ConfigFileReader::Reading& reading)
{
    reading = {};
}
} // namespace

//==============================================================================
bool ConfigFileSetAside::isForSettingAside (const juce::File& file, const ConfigFileReader::Reading& reading)
{
    if (!reading.isUnusable() || reading.contentFault.isEmpty())
        return false;

    // The reader follows a link; what is set aside is the name's own file.
    const auto folder = FileDescriptor::openFolder (file.getParentDirectory());
    const auto atName = folder.isOpen() ? regularFileStamp (folder.get(), file.getFileName().toRawUTF8()) : std::nullopt;
    return atName.has_value() && *atName == reading.stamp;
}

bool ConfigFileSetAside::setAsideIfUnreadable (const ConfigFileLock& lock, ConfigFileReader::Reading& reading)
{
    if (!lock.isHeld() || !isForSettingAside (lock.getFile(), reading))
        return false;

    int error = 0;
    const auto keptAs = setAside (lock, reading.stamp, error);

    if (!keptAs.has_value())
    {
        // The rename failed: what stops the write that follows is that
        // failure (a disk error, a read-only file system), not the bytes.
        // The file's own reason stays, for the notice of the file.
        if (error != 0)
            reading.refusal = {ConfigFileWriter::failedWrite (lock.getFile(), error).fault, reading.refusal.file,
                               ConfigFileWriter::unusableReason (reading.refusal)};

        return false;
    }

    LoadProblems::noteSetAside (reading.refusal, reading.contentFault, *keptAs);
    becomeAbsent (reading);
    return true;
}

bool ConfigFileSetAside::postIfUnreadable (const juce::File& file, const ConfigFileReader::Reading& reading)
{
    if (!isForSettingAside (file, reading))
        return false;

    const auto path = file.getFullPathName();
    const auto judged = reading.stamp;

    {
        auto& p = pending();
        const juce::ScopedLock sl (p.lock);
        const auto it = p.stamps.find (path);

        if (it != p.stamps.end() && it->second == judged)
            return true;

        p.stamps[path] = judged;
    }

    // Self-contained: what it needs is copied in; nothing of the caller's.
    FileWriteQueue::post (
        [file, judged, refusal = reading.refusal, contentFault = reading.contentFault]
        {
            const auto done = [&]
            {
                auto& p = pending();
                const juce::ScopedLock sl (p.lock);
                const auto it = p.stamps.find (file.getFullPathName());

                if (it != p.stamps.end() && it->second == judged)
                    p.stamps.erase (it);
            };

            const ConfigFileLock lock (file);

            // Another process kept the lock (or the folder went): told as it
            // was found while it is still there, left as it is; a write that
            // gets the lock later sets it aside.
            if (!lock.isHeld())
            {
                if (ConfigFileReader::stampOf (file) == judged)
                    LoadProblems::noteUnreadable (refusal, judged);
                else
                    tellSetAsideByAnother (file, judged, refusal, contentFault);

                done();
                return;
            }

            // Changed since it was judged (mended, written anew, set aside
            // by another process): the next load finds what is there now.
            // Bytes another process set aside, which this process's instances
            // met as they loaded, are told here as where they went.
            auto now = ConfigFileReader::read (file);

            if (!isForSettingAside (file, now) || now.stamp != judged)
            {
                tellSetAsideByAnother (file, judged, refusal, contentFault);
                done();
                return;
            }

            if (!setAsideIfUnreadable (lock, now))
                LoadProblems::noteUnreadable (now.refusal, now.stamp);

            done();
        });

    return true;
}

bool ConfigFileSetAside::tellSetAsideByAnother (const juce::File& file, const ConfigFileReader::Stamp& judged,
                                                const ConfigFileWriter::Outcome& refusal,
                                                const juce::String& contentFault)
{
    const auto folder = FileDescriptor::openFolder (file.getParentDirectory());

    if (!folder.isOpen() || contentFault.isEmpty())
        return false;

    for (const auto& [name, stamp] : setAsidesIn (folder.get(), file.getFileName()))
    {
        if (!sameFileUnwritten (stamp, judged))
            continue;

        const juce::File keptAs (file.getParentDirectory().getFullPathName() + "/" + name);

        if (isNewlyKnown (keptAs))
            LoadProblems::noteSetAside (refusal, contentFault, keptAs);

        return true;
    }

    return false;
}

void ConfigFileSetAside::tellSetAsidesMadeMeanwhile (const juce::File& file, const ConfigFileReader::Reading& reading)
{
    {
        auto& k = known();
        const juce::ScopedLock sl (k.lock);

        if (!k.looked.insert (file.getFullPathName()).second)
            return;
    }

    // Met unreadable, the file is this process's to set aside, or to find
    // set aside by another (tellSetAsideByAnother).
    if (reading.isUnusable())
        return;

    const auto folder = FileDescriptor::openFolder (file.getParentDirectory());

    if (!folder.isOpen())
        return;

    for (const auto& [name, stamp] : setAsidesIn (folder.get(), file.getFileName()))
    {
        if (stamp.statusChangedNs < processStartNs)
            continue;

        const juce::File keptAs (file.getParentDirectory().getFullPathName() + "/" + name);
        const auto aside = ConfigFileReader::read (keptAs);

        // Only bytes that are no document are set aside: anything else at
        // such a name was put there otherwise.
        if (aside.contentFault.isEmpty() || !isNewlyKnown (keptAs))
            continue;

        const ConfigFileWriter::Outcome refusal (aside.refusal.fault, file,
                                                 file.getFileName() + " is " + aside.contentFault);
        LoadProblems::noteSetAside (refusal, aside.contentFault, keptAs);
    }
}

std::optional<juce::File> ConfigFileSetAside::setAside (const ConfigFileLock& lock,
                                                        const ConfigFileReader::Stamp& judged, int& failure)
{
    const auto& file = lock.getFile();
    const auto fileName = file.getFileName();

    if (fileName.isEmpty() || fileName.containsChar ('/') || fileName == "." || fileName == "..")
        return std::nullopt;

    const auto folder = FileDescriptor::openFolder (file.getParentDirectory());

    if (!folder.isOpen())
        return std::nullopt;

    // Asked before the last look at the file, so that nothing but the name's
    // making comes between that look and the move.
    const auto when = juce::Time (clockCall.load()());

    // The file as judged, at its name: a link, a folder or a file changed
    // since stays where it is.
    const auto now = regularFileStamp (folder.get(), fileName.toRawUTF8());

    if (!now.has_value() || *now != judged)
        return std::nullopt;

    for (int n = 1; n <= maxAsideNames; ++n)
    {
        const auto aside = asideName (fileName, when, n);
        const juce::File keptAs (file.getParentDirectory().getFullPathName() + "/" + aside);

        // Known as this process's own before the name shows in the folder:
        // a first look on another thread that lists the folder meanwhile
        // must not take it for another process's.
        const bool newlyKnown = isNewlyKnown (keptAs);
        const int error = renameCall.load() (folder.get(), fileName.toRawUTF8(), aside.toRawUTF8());

        if (error != 0 && newlyKnown)
            forget (keptAs);

        if (error == EEXIST)
            continue;

        if (error != 0)
        {
            failure = error;
            return std::nullopt;
        }

        // The folder's names on the disk: the set-aside lasts only once they
        // are. One that fails (a disk error) leaves the file set aside for
        // now, and at worst back at its name after a power cut, to be set
        // aside again; the write that follows syncs the same folder, and
        // tells its failure.
        [[maybe_unused]] const int synced = FolderSync::syncAt (folder.get(), ".");
        return keptAs;
    }

    return std::nullopt;
}

juce::String ConfigFileSetAside::asideName (const juce::String& fileName, juce::Time when, int n)
{
    auto name = fileName + asideMark + when.formatted ("%Y-%m-%d_%H-%M-%S");

    if (n > 1)
        name << "-" << n;

    return name;
}

bool ConfigFileSetAside::isAsideNameOf (const juce::String& name, const juce::String& fileName)
{
    const auto start = fileName + asideMark;
    return name.startsWith (start) && name.length() > start.length()
           && name.substring (start.length()).containsOnly ("0123456789-_");
}

ConfigFileSetAside::Clock ConfigFileSetAside::setClock (Clock clock) noexcept
{
    return clockCall.exchange (clock != nullptr ? clock : &systemClock);
}

ConfigFileSetAside::RenameCall ConfigFileSetAside::setRenameCall (RenameCall call) noexcept
{
    return renameCall.exchange (call != nullptr ? call : &renameWithoutReplacing);
}
