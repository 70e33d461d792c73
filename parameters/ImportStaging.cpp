/*
 * Puts a set-aside data folder back under its own name. The parent folder is opened once, and the
 * look, the lock file and the rename all start from that descriptor, so they concern the same
 * parent even if its path changes meanwhile.
 */
#include "ImportStaging.h"

#include "ConfigFileLock.h"
#include "ConfigFileNames.h"
#include "FileDescriptor.h"
#include "FolderRename.h"
#include "FolderSync.h"

#include <fcntl.h>
#include <sys/stat.h>

juce::String ImportStaging::folderName (const juce::String& dataFolderName)
{
    return dataFolderName + ".staging";
}

void ImportStaging::bringBack (const juce::File& dataFolder)
{
    const auto name = dataFolder.getFileName();
    const auto asideName = folderName (name);

    // A root folder has an empty name, which would turn the name looked for into a bare
    // ".staging".
    if (name.isEmpty() || name.containsChar ('/'))
        return;

    const FileDescriptor parent (::open (dataFolder.getParentDirectory().getFullPathName().toRawUTF8(),
                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info = {};

    if (!parent.isOpen() || ::fstatat (parent.get(), asideName.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISDIR (info.st_mode))
        return;

    // The shared file's lock in the set-aside folder: an import under way
    // holds it until its swap is done.
    const FileDescriptor aside (
        ::openat (parent.get(), asideName.toRawUTF8(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const auto lockName = ConfigFileNames::lockFileName ("global.conf");
    // O_NONBLOCK keeps the open from hanging should a FIFO hold the name.
    const FileDescriptor lockFile (!aside.isOpen() ? -1
                                                   : ::openat (aside.get(), lockName.toRawUTF8(),
                                                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

    // With no lock file to open, nothing is waited for and the rename goes ahead.
    if (lockFile.isOpen() && !ConfigFileLock::waitFor (lockFile.get()))
        return;

    if (FolderRename::withoutReplacing (parent.get(), asideName.toRawUTF8(), name.toRawUTF8()) == 0)
        [[maybe_unused]] const int synced = FolderSync::syncAt (parent.get(), ".");
}
