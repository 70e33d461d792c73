#include "FolderRename.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    return error == EINVAL || error == ENOSYS;
}

int FolderRename::withoutReplacing (int fromDir, const char* from, int toDir, const char* to)
{
    const auto call = renameCall.load();

    if (call (fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;

    if (const int error = errno; !isUnsupported (error))
        return error;

    // A link refuses a name that is taken, and anything but a file (or a link).
    if (::linkat (fromDir, from, toDir, to, 0) != 0)
        return errno;

    return ::unlinkat (fromDir, from, 0) == 0 ? 0 : errno;
}

FolderRename::RenameCall FolderRename::setRenameCall (RenameCall call) noexcept
{
    return renameCall.exchange (call != nullptr ? call : &systemRename);
}
