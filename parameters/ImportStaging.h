#pragma once

#include <juce_core/juce_core.h>

/**
    The data folder as an import of a local-data package sets it aside
    (LocalDataPackage): where the file system offers no exchange of two
    names, the import renames the data folder to "<data>.staging" beside it
    and the imported folder to its name, holding the shared file's lock in
    the folder it set aside until its swap is done. Cut off between the two
    renames (a power cut), it leaves the data set aside and no folder at its
    name; a folder made anew there would hide the user's presets behind an
    empty one. Every reader and writer of a configuration file brings the
    set-aside folder back before it would make the data folder
    (DataFolder::makeFolderOf), as the next import does.

    Static functions, any thread but the audio thread: they touch the disk
    and may wait up to ConfigFileLock::maxWait() for an import under way.
*/
class ImportStaging
{
public:
    /** The name under which an import sets the data folder aside, beside
        it, while it swaps in the imported one: "<data>.staging". */
    static juce::String folderName (const juce::String& dataFolderName);

    /** Brings the data folder set aside under folderName back to the name
        of dataFolder, which is missing. An import under way is waited for,
        as a lock is (its swap brings a data folder), and the folder is left
        to it when it keeps the lock longer. Only a folder, never a link,
        by FolderRename::withoutReplacing, also where the file system has
        no rename without replacing (the file systems where an import sets
        the data folder aside at all): never over what holds the name by
        then (brought back by another writer, or a swap's data folder in
        place, meanwhile: nothing moves), but for an empty folder there,
        which holds nothing to lose. Its folder's names synced once it is
        back. */
    static void bringBack (const juce::File& dataFolder);
};
