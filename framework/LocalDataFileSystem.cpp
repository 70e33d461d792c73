#include "LocalDataFileSystem.h"

#include "FolderRename.h"
#include "FolderSync.h"
#include "OutsideText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LocalDataFileSystem& LocalDataFileSystem::system()
{
    static SystemLocalDataFileSystem fileSystem;
    return fileSystem;
}

juce::File LocalDataFileSystem::plainChild (const juce::File& parent, const juce::String& name)
{
    const auto parentPath = parent.getFullPathName();

    if (!parentPath.startsWithChar ('/') || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
        return {};

    // The parent path starts with '/', so the constructor expands no '~'; it
    // still tidies separators and dots, and what it changed is no plain child.
    const juce::File child (parentPath.endsWithChar ('/') ? parentPath + name : parentPath + "/" + name);

    if (child.getParentDirectory() != parent || child.getFileName() != name)
        return {};

    return child;
}

juce::File LocalDataFileSystem::plainPath (const juce::File& root, const juce::String& relativePath)
{
    auto path = root;

    if (relativePath.isEmpty())
        return path;

    for (int start = 0;;)
    {
        const int slash = relativePath.indexOfChar (start, '/');
        path = plainChild (path, relativePath.substring (start, slash < 0 ? relativePath.length() : slash));

        if (slash < 0 || path == juce::File())
            return path;

        start = slash + 1;
    }
}

//==============================================================================
LocalDataFileSystem::Kind SystemLocalDataFileSystem::kindOf (const juce::File& path)
{
    struct stat info;

    if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return Kind::missing;

    if (S_ISLNK (info.st_mode))
        return Kind::link;

    if (S_ISDIR (info.st_mode))
        return Kind::directory;

    return S_ISREG (info.st_mode) ? Kind::file : Kind::other;
}

juce::Array<juce::File> SystemLocalDataFileSystem::childrenOf (const juce::File& folder)
{
    juce::Array<juce::File> children;

    // readdir rather than JUCE's iterator: every entry, hidden ones included,
    // and nothing stat'ed through a link.
    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (auto* entry = ::readdir (dir))
        {
            // A name that is not UTF-8 text cannot be named by a juce::File:
            // it is listed as an invalid File, which no operation accepts.
            const auto name = OutsideText::decode (entry->d_name);

            if (!name)
                children.add (juce::File());
            else if (*name != "." && *name != "..")
                if (auto child = plainChild (folder, *name); child != juce::File())
                    children.add (child);
        }

        ::closedir (dir);
    }

    std::sort (children.begin(), children.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return children;
}

bool SystemLocalDataFileSystem::createDirectory (const juce::File& folder)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
        return true;

    return errno == EEXIST && kindOf (folder) == Kind::directory;
}

bool SystemLocalDataFileSystem::deleteRecursively (const juce::File& path)
{
    removeTree (path);
    return kindOf (path) == Kind::missing;
}

void SystemLocalDataFileSystem::removeTree (const juce::File& path)
{
    const auto kind = kindOf (path);

    if (kind == Kind::missing)
        return;

    if (kind == Kind::directory)
    {
        for (auto& child : childrenOf (path))
            removeTree (child);

        ::rmdir (path.getFullPathName().toRawUTF8());
    }
    else
    {
        ::unlink (path.getFullPathName().toRawUTF8());
    }
}

bool SystemLocalDataFileSystem::rename (const juce::File& from, const juce::File& to, bool replaceExisting)
{
    const auto fromPath = from.getFullPathName(), toPath = to.getFullPathName();

    if (replaceExisting)
        return ::rename (fromPath.toRawUTF8(), toPath.toRawUTF8()) == 0;

    // In one step: nothing another program makes at `to` meanwhile is replaced.
    return FolderRename::withoutReplacing (AT_FDCWD, fromPath.toRawUTF8(), AT_FDCWD, toPath.toRawUTF8()) == 0;
}

LocalDataFileSystem::Exchange SystemLocalDataFileSystem::exchange (const juce::File& first, const juce::File& second)
{
    if (::renameat2 (AT_FDCWD, first.getFullPathName().toRawUTF8(), AT_FDCWD, second.getFullPathName().toRawUTF8(),
                     RENAME_EXCHANGE)
        == 0)
        return Exchange::done;

    // EINVAL: the file system has no such step (an older kernel: ENOSYS).
    return FolderRename::isUnsupported (errno) ? Exchange::unsupported : Exchange::failed;
}

bool SystemLocalDataFileSystem::writeFile (const juce::File& file,
                                           const std::function<bool (juce::OutputStream&)>& writer)
{
    // JUCE's FileOutputStream appends to an existing file: start from nothing.
    // Only a regular file may be replaced; a link is never written through.
    const auto kind = kindOf (file);

    if (kind == Kind::file)
        ::unlink (file.getFullPathName().toRawUTF8());
    else if (kind != Kind::missing)
        return false;

    bool ok;
    juce::int64 given = 0;
    {
        juce::FileOutputStream out (file, 16384);

        if (out.failedToOpen())
            return false;

        ok = writer (out);
        given = out.getPosition();
        // JUCE's flush writes its buffer and then fsyncs the file: the data
        // are on the disk before anyone renames the file, or its folder, into place.
        out.flush();
        ok = ok && out.getStatus().wasOk();
    }

    // JUCE's flush() drops the result of its last buffered write, and a write
    // that the disk (or a file-size limit) cuts short sets no error: only the
    // size on disk tells that the file holds less than was written.
    struct stat info;
    return ok && ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) &&
           (juce::int64)info.st_size == given;
}

bool SystemLocalDataFileSystem::syncFolder (const juce::File& folder)
{
    return FolderSync::sync (folder) == 0;
}

juce::File SystemLocalDataFileSystem::realPathOf (const juce::File& path)
{
    if (char* resolved = ::realpath (path.getFullPathName().toRawUTF8(), nullptr))
    {
        // Through a link whose target is not UTF-8 text: nothing that could be compared.
        const auto real = OutsideText::decode (resolved);
        ::free (resolved);
        return real ? juce::File (*real) : juce::File();
    }

    return path;
}

//==============================================================================
ConfinedLocalDataFileSystem::ConfinedLocalDataFileSystem (LocalDataFileSystem& fileSystem,
                                                          juce::Array<juce::File> allowedFolders)
    : inner (fileSystem), roots (std::move (allowedFolders))
{
}

bool ConfinedLocalDataFileSystem::allows (const juce::File& path)
{
    if (path == juce::File())
        return false;

    for (auto& root : roots)
    {
        if (path == root)
            return true;

        if (path.isAChildOf (root))
        {
            // Inside by name; a link on the way could still lead elsewhere.
            const auto realParent = inner.realPathOf (path.getParentDirectory());
            const auto realRoot = inner.realPathOf (root);

            if (realParent != juce::File() && realRoot != juce::File()
                && (realParent == realRoot || realParent.isAChildOf (realRoot)))
                return true;
        }
    }

    return false;
}

bool ConfinedLocalDataFileSystem::createDirectory (const juce::File& folder)
{
    return allows (folder) && inner.createDirectory (folder);
}

bool ConfinedLocalDataFileSystem::deleteRecursively (const juce::File& path)
{
    return allows (path) && inner.deleteRecursively (path);
}

bool ConfinedLocalDataFileSystem::rename (const juce::File& from, const juce::File& to, bool replaceExisting)
{
    return allows (from) && allows (to) && inner.rename (from, to, replaceExisting);
}

LocalDataFileSystem::Exchange ConfinedLocalDataFileSystem::exchange (const juce::File& first, const juce::File& second)
{
    return allows (first) && allows (second) ? inner.exchange (first, second) : Exchange::failed;
}

bool ConfinedLocalDataFileSystem::writeFile (const juce::File& file,
                                             const std::function<bool (juce::OutputStream&)>& writer)
{
    return allows (file) && inner.writeFile (file, writer);
}
