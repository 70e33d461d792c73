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

    /** The entries of a folder, hidden ones included, not recursive, sorted by name. */
    virtual juce::Array<juce::File> childrenOf (const juce::File& folder) = 0;

    /** Creates one folder whose parent exists; true when it exists afterwards. */
    virtual bool createDirectory (const juce::File& folder) = 0;

    /** Deletes a file, link or folder with everything in it, links not
        followed; true when nothing is left. A missing path is no failure. */
    virtual bool deleteRecursively (const juce::File& path) = 0;

    /** Renames within one file system. Without replaceExisting it fails when
        the target exists; with it an existing file is replaced atomically. */
    virtual bool rename (const juce::File& from, const juce::File& to, bool replaceExisting) = 0;

    /** Creates (or truncates) a regular file and lets writer fill it; true only
        when the writer succeeded and every byte reached the disk. */
    virtual bool writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writer) = 0;

    /** The system's file operations (POSIX). */
    static LocalDataFileSystem& system();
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
    bool writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writer) override;

private:
    /** deleteRecursively's walk: one operation, however deep the tree. */
    void removeTree (const juce::File& path);
};
