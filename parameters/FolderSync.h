#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Puts a folder's names on the disk: the one folder sync of the
    configuration files' writer (ConfigFileWriter), of the set-aside of an
    unreadable one (ConfigFileSetAside) and of the local data's file layer
    (LocalDataFileSystem). A file made or renamed in a folder lasts
    a power cut only once the folder's names are on the disk, also when the
    rename replaced a file of the same name: the new name is a change of the
    folder, committed whenever the file system next commits (seconds later,
    or tens of seconds), so a save is told stored, and an import or export
    done, only after this.

    fsync(2) of the folder, opened for reading, again when interrupted. A
    file system that cannot sync a folder at all answers EINVAL (EOPNOTSUPP
    is taken alike: it says the same in other words): its names are as
    lasting as it makes them, and that counts as done. Every other answer is
    a failure: EIO (a disk error, a file system shut down), EROFS (a journal
    aborted after an error), and any error opening the folder for reading.

    Static functions, any thread; they wait for the disk, for seconds on a
    busy one. Never on the audio thread.
*/
class FolderSync
{
public:
    /** Syncs the folder: 0 once its names are on the disk (or its file
        system cannot sync a folder), else the errno of the failure. */
    static int sync (const juce::File& folder);

    /** Syncs the folder `name` (".", "..", or a plain name) of the folder
        open on dirFd (any descriptor of it, O_PATH too); as sync. */
    static int syncAt (int dirFd, const char* name);

    /** As syncAt, through `call` in place of fsync (the writer's tests note
        and fail the steps with it): it returns 0, or -1 with errno set. */
    static int syncAt (int dirFd, const char* name, const std::function<int (int fd)>& call);

    /** The result of one folder sync that returned `result` with errno
        `error`: 0 when done (or the file system cannot sync a folder), else
        the error. */
    static int resultOf (int result, int error) noexcept;

    /** True for an answer that says a folder cannot be synced on this file system at all. */
    static bool cannotSyncFolders (int error) noexcept;
};
