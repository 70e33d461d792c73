#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The file operations of the local-data package (LocalDataPackage): every
    step that reads the shape of the data folder or changes anything on disk
    goes through here, so tests can make any single step fail and check that
    nothing is lost.

    Symbolic links are never followed: kindOf reports a link as a link, and
    deleteRecursively removes the link, not what it points at.

    Paths built from outside names (zip entries, folder listings) come from
    plainChild and plainPath: a name is one path segment appended to its
    parent, never interpreted. (JUCE's getChildFile takes a name that starts
    with '~' for a home folder and resolves "..".)

    Message thread (or any one thread at a time); may touch the disk.
*/
class LocalDataFileSystem
{
public:
    virtual ~LocalDataFileSystem() = default;

    enum class Kind
    {
        missing,
        file,      ///< a regular file
        directory,
        link,      ///< a symbolic link, whatever it points at
        other      ///< a device, pipe or socket
    };

    /** What the path itself is (lstat: a link is a link). */
    virtual Kind kindOf (const juce::File& path) = 0;

    /** The entries of a folder, hidden ones included, not recursive, sorted by
        name. An entry whose name is not UTF-8 text cannot be named: it is
        listed as an invalid File (juce::File()), which names nothing on disk,
        so a caller sees that something is there that it cannot reach. */
    virtual juce::Array<juce::File> childrenOf (const juce::File& folder) = 0;

    /** Creates one folder whose parent exists; true when it exists afterwards. */
    virtual bool createDirectory (const juce::File& folder) = 0;

    /** Deletes a file, link or folder with everything in it, links not
        followed; true when nothing is left. A missing path is no failure. */
    virtual bool deleteRecursively (const juce::File& path) = 0;

    /** Renames within one file system. Without replaceExisting it fails when
        the target exists, in one step (FolderRename::withoutReplacing, which
        on a file system without such a rename lets a folder take the place
        of an empty folder); with it an existing file is replaced atomically. */
    virtual bool rename (const juce::File& from, const juce::File& to, bool replaceExisting) = 0;

    /** What an exchange of two names came to. */
    enum class Exchange
    {
        done,
        unsupported, ///< the file system offers no exchange of two names: nothing changed
        failed       ///< nothing changed
    };

    /** Swaps what two existing names of one file system hold, in one step
        (renameat2 with RENAME_EXCHANGE: ext4, XFS, btrfs and tmpfs offer
        it), so that no moment, a power cut's included, finds either name
        missing. Links are not followed: a link swaps as a link. */
    virtual Exchange exchange (const juce::File& first, const juce::File& second) = 0;

    /** Creates (or truncates) a regular file and lets writer fill it; true only
        when the writer succeeded and every byte it wrote reached the disk (a
        file that a full disk cut short is a failure, and is left as it is). */
    virtual bool writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writer) = 0;

    /** Puts the folder's list of names on the disk (FolderSync), so that a
        file created or renamed in it is still there after a power cut; the
        files' own data are on the disk once writeFile returned. Changes
        nothing. True once the names are on the disk, or when the file
        system cannot sync a folder at all; false when the sync failed (an
        I/O error): what was made or renamed there may not last. */
    virtual bool syncFolder (const juce::File& folder) = 0;

    /** The path with every symbolic link in it resolved, or the path itself
        when it cannot be resolved (missing, dangling or looping); an invalid
        File when it resolves to a path that is not UTF-8 text. */
    virtual juce::File realPathOf (const juce::File& path) = 0;

    /** The system's file operations (POSIX). */
    static LocalDataFileSystem& system();

    //==============================================================================
    /** parent / name, with name as one plain segment: "~" or "~x" is a file
        of that name, not a home folder. An invalid File (juce::File()) when
        name cannot be a single segment (empty, ".", "..", holding '/' or a
        NUL) or parent is not an absolute path. */
    static juce::File plainChild (const juce::File& parent, const juce::String& name);

    /** root / a / b for the '/'-separated relative path "a/b", each segment
        a plainChild; an invalid File when any segment is not a plain name. */
    static juce::File plainPath (const juce::File& root, const juce::String& relativePath);
};

/** The POSIX file operations behind LocalDataFileSystem::system(). */
class SystemLocalDataFileSystem : public LocalDataFileSystem
{
public:
    Kind kindOf (const juce::File& path) override;
    juce::Array<juce::File> childrenOf (const juce::File& folder) override;
    bool createDirectory (const juce::File& folder) override;
    bool deleteRecursively (const juce::File& path) override;
    bool rename (const juce::File& from, const juce::File& to, bool replaceExisting) override;
    Exchange exchange (const juce::File& first, const juce::File& second) override;
    bool writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writer) override;
    bool syncFolder (const juce::File& folder) override;
    juce::File realPathOf (const juce::File& path) override;

private:
    /** deleteRecursively's walk: one operation, however deep the tree. */
    void removeTree (const juce::File& path);
};

/**
    A LocalDataFileSystem that changes nothing outside its folders: every
    create, write, rename (both ends) and delete is refused, as a failed
    step, unless the path is one of the folders or lies inside one, both by
    its name and with the links above it resolved. Reading and syncing are
    passed through. The local-data operations give it the data folder and its
    siblings, so no name, however it reads, can reach anything else.

    The wrapped file system is not owned. Same threading as the wrapped one.
*/
class ConfinedLocalDataFileSystem : public LocalDataFileSystem
{
public:
    ConfinedLocalDataFileSystem (LocalDataFileSystem& fileSystem, juce::Array<juce::File> allowedFolders);

    /** True when a change at path is allowed. */
    bool allows (const juce::File& path);

    Kind kindOf (const juce::File& path) override { return inner.kindOf (path); }
    juce::Array<juce::File> childrenOf (const juce::File& folder) override { return inner.childrenOf (folder); }
    juce::File realPathOf (const juce::File& path) override { return inner.realPathOf (path); }
    /** Passed through wherever it is: a sync changes nothing, and a rename
        between two of the folders is a change of their parent's names. */
    bool syncFolder (const juce::File& folder) override { return inner.syncFolder (folder); }
    bool createDirectory (const juce::File& folder) override;
    bool deleteRecursively (const juce::File& path) override;
    bool rename (const juce::File& from, const juce::File& to, bool replaceExisting) override;
    Exchange exchange (const juce::File& first, const juce::File& second) override;
    bool writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writer) override;

private:
    LocalDataFileSystem& inner;
    juce::Array<juce::File> roots;
};
