#pragma once

#include "FolderRename.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

/**
    While it lives, renameat2 with any flag fails as on a file system that
    has no rename without replacing and no exchange of two names (an NFS
    home, some FUSE file systems): EINVAL, or the given error (an older
    kernel's ENOSYS). A plain rename still goes through. Only the renames
    of FolderRename are concerned; the local-data package's exchanges are
    refused by its tests' own file system (FaultyFileSystem).
*/
class NoReplaceUnsupported
{
public:
    explicit NoReplaceUnsupported (int errorToGive = EINVAL)
    {
        error = errorToGive;
        previous = FolderRename::setRenameCall (&call);
    }

    ~NoReplaceUnsupported() { FolderRename::setRenameCall (previous); }

private:
    static int call (int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
    {
        if (flags != 0)
        {
            errno = error.load();
            return -1;
        }

        return ::renameat2 (fromDir, from, toDir, to, 0);
    }

    static inline std::atomic<int> error{EINVAL};
    FolderRename::RenameCall previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NoReplaceUnsupported)
};
