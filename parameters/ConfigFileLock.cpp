#include "ConfigFileLock.h"

#include "ConfigFileNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

std::atomic<int> ConfigFileLock::maxWaitMs{2000};

namespace
{
using Fault = ConfigFileWriter::Fault;

/** Why the lock file could not be opened, told for the file it guards. */
ConfigFileWriter::Outcome refusalOf (int error, const juce::File& file)
{
    if (error == ENOENT || error == ENOTDIR)
        return ConfigFileWriter::folderUnavailable (file);

    // What keeps the lock file from being made keeps the file from being written.
    if (error == EACCES || error == EPERM || error == EROFS)
        if (!file.getParentDirectory().hasWriteAccess())
            return {Fault::folderReadOnly, file};

    if (error == ENOSPC || error == EDQUOT)
        return {Fault::writeFailed, file};

    return {Fault::lockUnusable, file};
}
} // namespace

juce::String ConfigFileLock::lockFileName (const juce::String& fileName)
{
    return ConfigFileNames::lockFileName (fileName);
}

ConfigFileLock::ConfigFileLock (const juce::File& file, int waitMs)
{
    const auto name = lockFileName (file.getFileName());

    // One plain segment of the file's own folder.
    if (file.getFileName().isEmpty() || name.containsChar ('/'))
    {
        result = {Fault::lockUnusable, file};
        return;
    }

    const int dir = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(),
                            O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (dir < 0)
    {
        result = refusalOf (errno, file);
        return;
    }

    // Never through a link; not blocking, so that a pipe put at the name
    // cannot hold the opening.
    constexpr int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int f = ::openat (dir, name.toRawUTF8(), O_RDWR | O_CREAT | flags, 0644);

    // A lock file that may not be written still locks.
    if (f < 0 && (errno == EACCES || errno == EROFS))
        f = ::openat (dir, name.toRawUTF8(), O_RDONLY | flags);

    const int openError = errno;
    ::close (dir);

    if (f < 0)
    {
        result = refusalOf (openError, file);
        return;
    }

    struct stat info = {};

    if (::fstat (f, &info) != 0 || !S_ISREG (info.st_mode))
    {
        ::close (f);
        result = {Fault::lockUnusable, file};
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, waitMs));
    auto pause = std::chrono::milliseconds (1);

    for (;;)
    {
        if (::flock (f, LOCK_EX | LOCK_NB) == 0)
        {
            fd = f;
            result = {Fault::none, file};
            return;
        }

        if (errno == EINTR)
            continue;

        if (errno != EWOULDBLOCK)
        {
            ::close (f);
            result = {Fault::lockUnusable, file};
            return;
        }

        const auto now = std::chrono::steady_clock::now();

        if (now >= deadline)
        {
            ::close (f);
            result = {Fault::lockTimedOut, file};
            return;
        }

        std::this_thread::sleep_for (std::min<std::chrono::steady_clock::duration> (pause, deadline - now));
        pause = std::min (pause * 2, std::chrono::milliseconds (8));
    }
}

ConfigFileLock::~ConfigFileLock()
{
    // Closing the only descriptor of this opening releases the lock.
    if (fd >= 0)
        ::close (fd);
}
