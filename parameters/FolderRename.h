#pragma once

#include <juce_core/juce_core.h>

/**
    The one rename that never takes a name in use: the set-aside of an
    unreadable configuration file (ConfigFileSetAside), the return of a data
    folder an interrupted import left set aside (ImportStaging) and the
    local-data package's moves of its folders (LocalDataFileSystem).

    renameat2 with RENAME_NOREPLACE. A file system that has no such rename
    (some network and FUSE ones, the same that offer no exchange of two
    names) answers EINVAL (an older kernel ENOSYS, some EOPNOTSUPP); then,
    still never over a name in use:
    - a file (or a link) gets a second name by a hard link, which refuses a
      name that is taken, and loses the first; its bytes stay on the disk
      whatever happens in between, and a cut-off leaves both names;
    - a folder, which cannot be linked, goes by rename(2) with a '/' after
      its name, so that the call itself refuses anything but a folder: it
      takes a free name, or one that holds an empty folder (replaced,
      nothing in it to lose), and fails on a name that holds anything else
      (ENOTEMPTY, ENOTDIR). A creator at work there meanwhile loses nothing
      either: its entries make the folder not empty, and a folder replaced
      takes no entry any more (a creation in it fails), so what it makes
      after the move goes to the folder moved in, or fails.

    Static functions, any thread; they touch the disk. Each name is a plain
    name of the folder open on its descriptor, or a path (AT_FDCWD).
*/
class FolderRename
{
public:
    /** Renames `from` in the folder open on fromDir to `to` in the folder
        open on toDir (AT_FDCWD: paths) unless `to` is in use (see above):
        0, or the errno of the failure: EEXIST when the name is taken
        (ENOTDIR for a folder where a file or a link has the name). */
    static int withoutReplacing (int fromDir, const char* from, int toDir, const char* to);

    /** Both names in the one folder open on dirFd. */
    static int withoutReplacing (int dirFd, const char* from, const char* to)
    {
        return withoutReplacing (dirFd, from, dirFd, to);
    }

    /** True for an answer that says the file system has no rename without
        replacing (nor exchange of two names): EINVAL, ENOSYS, EOPNOTSUPP. */
    static bool isUnsupported (int error) noexcept;

    //==============================================================================
    /** The renameat2 call: the system's, unless tests replace it, to fail
        as a file system without RENAME_NOREPLACE does. Returns 0 or -1
        (errno set). A null call sets the real one back; returns the
        previous one. */
    using RenameCall = int (*) (int fromDir, const char* from, int toDir, const char* to, unsigned int flags);
    static RenameCall setRenameCall (RenameCall call) noexcept;
};
