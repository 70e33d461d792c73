#include "FolderRename.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int systemRename (int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    return ::renameat2 (fromDir, from, toDir, to, flags);
}

std::atomic<FolderRename::RenameCall> renameCall{&systemRename};
} // namespace

bool FolderRename::isUnsupported (int error) noexcept
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

int FolderRename::withoutReplacing (int fromDir, const char* from, int toDir, const char* to)
{
    const auto call = renameCall.load();

    if (call (fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;

    if (const int error = errno; !isUnsupported (error))
        return error;

    struct stat info = {};

    if (::fstatat (fromDir, from, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;

    if (S_ISDIR (info.st_mode))
    {
        // The '/' makes the call refuse anything but a folder, whatever
        // stands at `from` by now; a folder replaces only an empty one.
        const auto folder = std::string (from) + "/";

        if (call (fromDir, folder.c_str(), toDir, to, 0) == 0)
            return 0;

        return errno == ENOTEMPTY ? EEXIST : errno;
    }

    // A link refuses a name that is taken, and anything but a file (or a link).
    if (::linkat (fromDir, from, toDir, to, 0) != 0)
        return errno;

    return ::unlinkat (fromDir, from, 0) == 0 ? 0 : errno;
}

FolderRename::RenameCall FolderRename::setRenameCall (RenameCall call) noexcept
{
    return renameCall.exchange (call != nullptr ? call : &systemRename);
}
