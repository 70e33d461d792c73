#include "ConfigFileSetAside.h"

#include "ConfigFileLock.h"
#include "FileWriteQueue.h"
#include "FolderSync.h"
#include "LoadProblems.h"
#include "NeverDestroyed.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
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

/** The folder of a file, open for its names; closed when it goes. */
struct Folder
{
    explicit Folder (const juce::File& folder)
        : fd (::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (fd >= 0)
            ::close (fd);
    }
    const int fd;

    JUCE_DECLARE_NON_COPYABLE (Folder)
};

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

/** Renames `from` to `to` in the folder unless `to` exists: 0, or the errno
    of the failure (EEXIST when the name is taken). A file system that has
    no such rename (some network ones) gets a second link and the first one
    removed: also never over a name that is taken, and the bytes on the disk
    whatever happens in between. */
int renameWithoutReplacing (int folder, const char* from, const char* to)
{
    if (::renameat2 (folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;

    if (errno != EINVAL && errno != ENOSYS)
        return errno;

    if (::linkat (folder, from, folder, to, 0) != 0)
        return errno;

    return ::unlinkat (folder, from, 0) == 0 ? 0 : errno;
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
    const Folder folder (file.getParentDirectory());
    const auto atName = folder.fd >= 0 ? regularFileStamp (folder.fd, file.getFileName().toRawUTF8()) : std::nullopt;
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
        [file, judged, refusal = reading.refusal]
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

                done();
                return;
            }

            // Changed since it was judged (mended, written anew, set aside
            // by another process): the next load finds what is there now.
            auto now = ConfigFileReader::read (file);

            if (!isForSettingAside (file, now) || now.stamp != judged)
            {
                done();
                return;
            }

            if (!setAsideIfUnreadable (lock, now))
                LoadProblems::noteUnreadable (now.refusal, now.stamp);

            done();
        });

    return true;
}

std::optional<juce::File> ConfigFileSetAside::setAside (const ConfigFileLock& lock,
                                                        const ConfigFileReader::Stamp& judged, int& failure)
{
    const auto& file = lock.getFile();
    const auto fileName = file.getFileName();

    if (fileName.isEmpty() || fileName.containsChar ('/') || fileName == "." || fileName == "..")
        return std::nullopt;

    const Folder folder (file.getParentDirectory());

    if (folder.fd < 0)
        return std::nullopt;

    // The file as judged, at its name: a link, a folder or a file changed
    // since stays where it is.
    const auto now = regularFileStamp (folder.fd, fileName.toRawUTF8());

    if (!now.has_value() || *now != judged)
        return std::nullopt;

    const auto when = juce::Time (clockCall.load()());

    for (int n = 1; n <= maxAsideNames; ++n)
    {
        const auto aside = asideName (fileName, when, n);
        const int error = renameCall.load() (folder.fd, fileName.toRawUTF8(), aside.toRawUTF8());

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
        [[maybe_unused]] const int synced = FolderSync::syncAt (folder.fd, ".");
        return juce::File (file.getParentDirectory().getFullPathName() + "/" + aside);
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
