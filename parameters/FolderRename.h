#pragma once

#include <juce_core/juce_core.h>

/**
    The one rename that never takes a name in use: the set-aside of an
    unreadable configuration file (ConfigFileSetAside) and the return of a
    data folder an interrupted import left set aside (ImportStaging).

    renameat2 with RENAME_NOREPLACE. A file system that has no such rename
    (some network ones) answers EINVAL (an older kernel ENOSYS); there a
    file gets a second name by a hard link, which refuses a name that is
    taken, and loses the first: its bytes stay on the disk whatever happens
    in between. A folder cannot be linked: it is not moved there.

    Static functions, any thread; they touch the disk. Each name is a plain
    name of the folder open on its descriptor, or a path (AT_FDCWD).
*/
class FolderRename
{
public:
    /** Renames `from` in the folder open on fromDir to `to` in the folder
        open on toDir (AT_FDCWD: paths) unless `to` is taken (see above):
        0, or the errno of the failure, EEXIST when the name is taken. */
    static int withoutReplacing (int fromDir, const char* from, int toDir, const char* to);

    /** Both names in the one folder open on dirFd. */
    static int withoutReplacing (int dirFd, const char* from, const char* to)
    {
        return withoutReplacing (dirFd, from, dirFd, to);
    }

    /** True for an answer that says the file system has no rename without
        replacing: EINVAL, ENOSYS. */
    static bool isUnsupported (int error) noexcept;

    //==============================================================================
    /** The renameat2 call: the system's, unless tests replace it, to fail
        as a file system without RENAME_NOREPLACE does. Returns 0 or -1
        (errno set). A null call sets the real one back; returns the
        previous one. */
    using RenameCall = int (*) (int fromDir, const char* from, int toDir, const char* to, unsigned int flags);
    static RenameCall setRenameCall (RenameCall call) noexcept;
};
