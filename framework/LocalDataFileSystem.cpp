#include "LocalDataFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

LocalDataFileSystem& LocalDataFileSystem::system()
{
    static SystemLocalDataFileSystem fileSystem;
    return fileSystem;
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
            const auto name = juce::String::fromUTF8 (entry->d_name);

            if (name != "." && name != "..")
                children.add (folder.getChildFile (name));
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
    if (!replaceExisting && kindOf (to) != Kind::missing)
        return false;

    return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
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
    {
        juce::FileOutputStream out (file, 16384);

        if (out.failedToOpen())
            return false;

        ok = writer (out);
        out.flush();
        ok = ok && out.getStatus().wasOk();
    }

    return ok;
}
