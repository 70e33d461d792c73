#include "FolderSync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
int fsyncAgainWhenInterrupted (int fd)
{
    int result;

    do
        result = ::fsync (fd);
    while (result != 0 && errno == EINTR);

    return result;
}
} // namespace

bool FolderSync::cannotSyncFolders (int error) noexcept
{
    return error == EINVAL || error == EOPNOTSUPP;
}

int FolderSync::resultOf (int result, int error) noexcept
{
    if (result == 0 || cannotSyncFolders (error))
        return 0;

    // A failure that set no errno is still one.
    return error != 0 ? error : EIO;
}

int FolderSync::sync (const juce::File& folder)
{
    return syncAt (AT_FDCWD, folder.getFullPathName().toRawUTF8());
}

int FolderSync::syncAt (int dirFd, const char* name)
{
    return syncAt (dirFd, name, &fsyncAgainWhenInterrupted);
}

int FolderSync::syncAt (int dirFd, const char* name, const std::function<int (int fd)>& call)
{
    // Opened for reading, as fsync wants; a folder's handle for its names
    // needs no more than the right to search it.
    const int fd = ::openat (dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return errno != 0 ? errno : EIO;

    errno = 0;
    const int result = call (fd);
    const int error = errno;
    ::close (fd);

    return resultOf (result, error);
}
