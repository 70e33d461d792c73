#include "FileDescriptor.h"
#include "FolderRename.h"

#include "support/NoReplaceUnsupported.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The one rename that never takes a name in use: the set-aside of an
// unreadable file, the return of a data folder an interrupted import set
// aside, and the local-data package's moves of its folders.
namespace
{
enum class Kind
{
    nothing,
    file,
    emptyFolder,
    folder, ///< holding a file
    link
};

const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::nothing:     return "nothing";
        case Kind::file:        return "a file";
        case Kind::emptyFolder: return "an empty folder";
        case Kind::folder:      return "a folder holding a file";
        case Kind::link:        return "a link";
    }

    return "";
}

/** Makes `kind` at path, its content telling `whose` it is. */
void make (Kind kind, const juce::File& path, const juce::String& whose)
{
    switch (kind)
    {
        case Kind::nothing:
            break;
        case Kind::file:
            ASSERT_TRUE (path.replaceWithText (whose));
            break;
        case Kind::emptyFolder:
            ASSERT_TRUE (path.createDirectory().wasOk());
            break;
        case Kind::folder:
            ASSERT_TRUE (path.createDirectory().wasOk());
            ASSERT_TRUE (path.getChildFile ("inside").replaceWithText (whose));
            break;
        case Kind::link:
            ASSERT_EQ (::symlink (whose.toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);
            break;
    }
}

/** What stands at path, not following a link, with what it holds. */
juce::String contentOf (const juce::File& path)
{
    struct stat info = {};

    if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";

    if (S_ISLNK (info.st_mode))
        return "link to " + path.getNativeLinkedTarget();

    if (S_ISDIR (info.st_mode))
    {
        const auto inside = path.getChildFile ("inside");
        return inside.existsAsFile() ? "folder holding " + inside.loadFileAsString() : "empty folder";
    }

    return "file holding " + path.loadFileAsString();
}
} // namespace

// Whatever is moved, and whatever stands at the new name, on a file system
// with RENAME_NOREPLACE and on ones without it (EINVAL, an older kernel's
// ENOSYS): it moves onto a free name; a name in use stays as it was, and so
// does what was to move, but for a folder on a file system without the
// flag, which takes the place of an empty folder (nothing in it to lose).
// A folder replaced so takes no entry any more: a creator that made it and
// writes into it now fails, and loses nothing. A folder was never moved
// without the flag (it cannot be linked): the data folder an interrupted
// import set aside stayed hidden.
TEST (FolderRename, NeverTakesANameInUseWithOrWithoutTheFileSystemsOwnRename)
{
    const TempHome temp;
    const auto folder = temp.home();
    const auto from = folder.getChildFile ("from"), to = folder.getChildFile ("to");
    const auto dir = FileDescriptor::openFolder (folder);
    ASSERT_TRUE (dir.isOpen());

    const struct
    {
        const char* what;
        int error; ///< what renameat2 with a flag answers; 0: it works
    } fileSystems[] = {{"RENAME_NOREPLACE offered", 0}, {"none (EINVAL)", EINVAL}, {"none (ENOSYS)", ENOSYS}};

    for (const auto& fileSystem : fileSystems)
    {
        std::unique_ptr<NoReplaceUnsupported> without;

        if (fileSystem.error != 0)
            without = std::make_unique<NoReplaceUnsupported> (fileSystem.error);

        for (const auto moved : {Kind::file, Kind::folder, Kind::link})
        {
            for (const auto atName : {Kind::nothing, Kind::file, Kind::emptyFolder, Kind::folder, Kind::link})
            {
                SCOPED_TRACE (juce::String (fileSystem.what) + ": " + nameOf (moved) + " onto " + nameOf (atName));
                from.deleteRecursively();
                to.deleteRecursively();
                make (moved, from, "moved");
                make (atName, to, "in use");
                const auto movedContent = contentOf (from), inUse = contentOf (to);

                // A creator that made the empty folder, about to write into it.
                const auto creator = FileDescriptor::openFolder (to);

                const int error = FolderRename::withoutReplacing (dir.get(), "from", "to");
                const bool replacesEmptyFolder =
                    fileSystem.error != 0 && moved == Kind::folder && atName == Kind::emptyFolder;

                if (atName == Kind::nothing || replacesEmptyFolder)
                {
                    EXPECT_EQ (error, 0) << std::strerror (error);
                    EXPECT_EQ (contentOf (from), juce::String ("nothing"));
                    EXPECT_EQ (contentOf (to), movedContent);
                }
                else
                {
                    EXPECT_NE (error, 0);
                    EXPECT_EQ (contentOf (from), movedContent);
                    EXPECT_EQ (contentOf (to), inUse);

                    // The set-aside counts on to the next name.
                    if (moved != Kind::folder)
                    {
                        EXPECT_EQ (error, EEXIST) << std::strerror (error);
                    }
                }

                if (replacesEmptyFolder)
                {
                    ASSERT_TRUE (creator.isOpen());
                    const FileDescriptor made (::openat (creator.get(), "late", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
                    EXPECT_FALSE (made.isOpen()) << "made in a folder no name leads to";
                    EXPECT_EQ (made.error(), ENOENT);
                    EXPECT_FALSE (to.getChildFile ("late").exists());
                }
            }
        }
    }
}
