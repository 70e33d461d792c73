#pragma once

#include "LocalDataFileSystem.h"

#include <juce_core/juce_core.h>

/**
    Export, import and deletion of the per-user data folder that all of the
    maker's plug-ins share ("Quillon Brae Labs": "global.conf", the products'
    configuration files and whatever else they keep there).

    The package is a zip archive: one stored (uncompressed) entry per regular
    file under the data folder, named by its path relative to the folder, no
    directory entries; it is valid when "global.conf" sits at its top. Links
    in the data folder are not followed and not packed: a package carries
    files only, so it can never point outside the folder it is unpacked into.
    The configuration files' lock files and the temporaries of their writes
    (ConfigFileNames) are no data and are not packed either.

    An import never loses the data it replaces: the package is unpacked into
    the sibling folder "<data>.temp" (emptied first), every entry and every
    top-level "*.conf" is checked and their names synced, and only then are
    the folders swapped, each step one exchange of two names
    (LocalDataFileSystem::exchange): the package takes the name "<data>.old"
    (the previous ".old" leaving through ".temp"), then the package and the
    data swap names, so that no moment, a power cut's included, finds the
    data folder missing. Where the file system offers no exchange, by
    renames ("<data>" -> "<data>.staging", "<data>.temp" -> "<data>"), the
    previous data replacing "<data>.old" last; a power cut between the first
    two leaves the data in ".staging", which the next reader or writer of a
    configuration file brings back (ImportStaging::bringBack), or the
    next import. The swap is told done only once its folder's names are on
    the disk (importNotStored when their sync fails). The swap holds the lock of
    every configuration file it replaces or brings (ConfigFileLock), as the
    plug-ins' writers take it, so no write of another instance or process
    lands in the folder being moved away; a lock kept elsewhere fails the
    import. A failed step puts back what was
    moved and reports a failure; success is reported only when every step
    worked. A package from someone else cannot write or read outside
    "<data>.temp": entries with unsafe names, links or special files, more
    than maxEntries entries or more than maxUnpackedBytes unpacked, a file
    name given twice, and archives whose structure disagrees with itself
    or whose bytes fail their CRC-32 (LocalDataZipCheck) are refused. Export refuses a folder beyond the same limits, so every package
    it writes can be imported again.

    Every file it creates, writes, renames or deletes lies inside the data
    folder or one of those three siblings (ConfinedLocalDataFileSystem), and
    every path built from a name is a plain child of its folder, so a name
    such as "~" or "~/x" is a file of the data folder like any other. Only
    the export's package, wherever the user chose to put it, lies outside.

    A data folder that is itself a symbolic link is used through the link:
    the export reads the folder it points to, and the import swaps beside
    that folder, so the link keeps pointing at the new data (and its
    siblings ".temp", ".old" and ".staging" lie there). Delete removes the
    link only. Links inside the folder are never followed.

    No GUI: the results are returned as outcomes holding the status and the
    text to show, and the caller shows them in its own way. Every disk access
    goes through a LocalDataFileSystem, so tests pass a temporary data folder
    and make single steps fail. Message thread (one operation at a time);
    blocks on the disk.
*/
class LocalDataPackage
{
public:
    /** The most entries a package may hold. */
    static constexpr int maxEntries = 1000;

    /** The most bytes a package may unpack to, counted while unpacking. */
    static constexpr juce::int64 maxUnpackedBytes = (juce::int64)32 << 20;

    /** Longest entry name, in UTF-8 bytes. */
    static constexpr int maxNameBytes = 255;

    /** Most path components of an entry name ("sub/x" has 2). */
    static constexpr int maxDepth = 8;

    /** Largest package file opened at all: nothing bigger can hold a package
        within the limits above (each entry costs at most a few hundred bytes of headers). */
    static constexpr juce::int64 maxPackageBytes = (juce::int64)40 << 20;

    enum class Status
    {
        done,
        noLocalData,       ///< export: the data folder has no "global.conf"
        dataLocked,        ///< export: no "global.conf", and its lock, kept by its first writer, could not be had
        dataNotPackable,   ///< export: the folder is beyond the package limits or holds a damaged "*.conf"
        writeFailed,       ///< export: the package could not be written (the target is unchanged), or its name may not last
        unzipFailed,       ///< import: an entry could not be read (damaged); data unchanged
        unpackWriteFailed, ///< import: an entry could not be written (a full disk, say); data unchanged
        invalidPackage,    ///< import: not a zip, no valid "global.conf", or a refused entry; data unchanged
        importFailed,      ///< import: the folders could not be swapped; data unchanged
        importRollbackFailed, ///< import: a swap failed and so did putting the data back (message says where it is)
        importNotStored,   ///< import: the package is in place, but the disk reported an error syncing the swap
        deleteFailed,      ///< delete: something was left
        pathRefused        ///< export or import: the chosen path is not UTF-8 text; nothing done
    };

    /** What an operation did, with the text to show the user. */
    struct Outcome
    {
        Status status = Status::done;
        juce::String title;
        juce::String message;
        juce::String detail; ///< which rule or step failed, for diagnosis; not meant for a message box

        bool succeeded() const noexcept { return status == Status::done; }
    };

    //==============================================================================
    /** Works on the given data folder; its siblings ".temp", ".old" and
        ".staging" serve the import. When the folder is a symbolic link, it is
        followed here, once: the siblings are those of the folder it points
        to. The file system is not owned. */
    explicit LocalDataPackage (const juce::File& dataFolder,
                               LocalDataFileSystem& fileSystem = LocalDataFileSystem::system());

    /** The user's data folder (the one the configuration files live in). */
    static juce::File defaultDataFolder();

    /** The data folder as given (perhaps a link). */
    const juce::File& getDataFolder() const noexcept { return dataFolder; }

    /** The folder the data lives in: the data folder, or where it leads when
        it is a symbolic link (itself when the link leads nowhere). */
    const juce::File& getRealFolder() const noexcept { return realFolder; }
    juce::File getTempFolder() const;
    juce::File getOldFolder() const;
    juce::File getStagingFolder() const;

    /** True when the data folder holds "global.conf" as a regular file. */
    bool hasLocalData() const;

    /** Done when there is local data to export, else the export's refusal
        (for asking before a file chooser opens). A data folder without
        "global.conf" that holds its lock file may be one whose first write
        is under way: the lock is waited for (as long as a write waits), and
        one kept elsewhere is the refusal's reason. */
    Outcome checkLocalData() const;

    //==============================================================================
    /** The target with ".zip" added when it has another extension or none. */
    static juce::File withZipExtension (const juce::File& target);

    /** Writes the package to target (".zip" added when missing): into a
        temporary file beside it first, which then replaces the target. The
        message says how many entries were left out (links and special
        files), when any were. */
    Outcome exportTo (const juce::File& target) const;

    /** Replaces the data folder with the package's content; the previous
        data is kept as "<data>.old". */
    Outcome importFrom (const juce::File& package) const;

    /** Deletes the data folder with everything in it, links not followed. */
    Outcome deleteAll() const;

    /** The refusal of a file chooser's answer whose path is not UTF-8 text
        (pathRefused), for an export or an import; shownPath is the path in
        a form that can be shown (OutsideText::forDisplay). */
    static Outcome refusedChoice (bool forExport, const juce::String& shownPath);

    /** The user's name as the deletion question shows it: the login name
        JUCE would give (USER, else the password database), taken through
        the gate for outside text; a name that is not UTF-8 text is shown
        with U+FFFD for each ill-formed part. */
    static juce::String userName();

    //==============================================================================
    /** Why an entry name is refused, or an empty string when it is
        acceptable. A trailing '/' marks a folder entry. */
    static juce::String checkEntryName (const juce::String& name);

    /** Why the configuration file is refused (not a regular file, refused by
        the gate for outside text, or not a configuration document), or an
        empty string when the plug-ins can read it. */
    juce::String checkConfigFile (const juce::File& file) const;

private:
    struct PackedFile
    {
        juce::File file;
        juce::String name;
        juce::Time modified;
    };

    struct Collected
    {
        juce::Array<PackedFile> files;
        juce::int64 totalBytes = 0;
        int leftOut = 0; ///< links and special files, not packed
    };

    juce::String collectFiles (const juce::File& folder, const juce::String& prefix, int level,
                               const juce::File& skip, Collected& collected) const;
    juce::String checkTopLevelConfigFiles (const juce::File& folder) const;
    bool ensureFolder (const juce::File& root, const juce::String& relativePath) const;
    Outcome unpack (const juce::File& package) const;
    Outcome swapInTemp() const;
    Outcome swapByRenames() const;

    juce::File dataFolder, realFolder;

    /** Where the user chose to put an export's package: the only place
        written outside the data folder and its siblings. */
    LocalDataFileSystem& anywhere;

    /** Everything else: confined to the data folder and its siblings. */
    mutable ConfinedLocalDataFileSystem fs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalDataPackage)
};
