/*
 * Resolves the desktop folder from a bounded read of user-dirs.dirs, testing its desktop lines
 * against the disk. find() gathers the bytes and fromUserDirs() applies the rule, with
 * whyNotAFolder() giving the verdict and describe() the wording. No result is cached, so each call
 * sees the disk as it is then.
 */
#include "DesktopFolder.h"

#include "OutsideText.h"
#include "ParamList.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{
constexpr juce::int64 maxUserDirsBytes = 64 * 1024;
} // namespace

DesktopFolder::Location DesktopFolder::find()
{
    const auto home = ParamList::getUserHomeDirectory();
    const auto file = home.getChildFile (".config").getChildFile ("user-dirs.dirs");

    // A pipe or a device would block the caller on reading.
    struct stat info = {};
    juce::MemoryBlock content;
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) &&
        (juce::int64)info.st_size <= maxUserDirsBytes)
    {
        juce::FileInputStream in (file);
        if (in.openedOk())
            in.readIntoMemoryBlock (content, (ssize_t)maxUserDirsBytes + 1);
    }

    // The read asks for one byte over the limit, so a file that grew after the stat shows up as
    // 65537 bytes and is dropped whole.
    if ((juce::int64)content.getSize() > maxUserDirsBytes)
        content.reset();

    return fromUserDirs (content.getData(), content.getSize(), home);
}

juce::File DesktopFolder::locate()
{
    return find().folder;
}

DesktopFolder::Location DesktopFolder::fromUserDirs (const void* bytes, size_t numBytes, const juce::File& home)
{
    Location fallback {home.getChildFile ("Desktop"), {}, {}};
    const auto text = OutsideText::decode (static_cast<const char*> (bytes), numBytes);
    if (!text)
        return fallback;

    // The first usable line wins, even after a bad one: a missing folder followed by an existing
    // one returns the second with nothing passed over.
    for (const auto& raw : juce::StringArray::fromLines (*text))
    {
        const auto line = raw.trim();
        // A commented-out line keeps its "#" in the name and so does not match.
        if (line.upToFirstOccurrenceOf ("=", false, false).trim() != "XDG_DESKTOP_DIR")
            continue;

        // e.g. XDG_DESKTOP_DIR="$HOME/Desktop"
        const auto path =
            line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted().replace ("$HOME", home.getFullPathName());

        auto described = path;
        juce::String why;
        if (!path.startsWithChar ('/'))
            why = "is not a full path";
        else if (const juce::File folder (path); (why = whyNotAFolder (folder)).isEmpty())
            return {folder, {}, {}};
        else
            described = describe (folder, home);

        // The first line set is the one told.
        if (fallback.passedOver.isEmpty())
        {
            fallback.passedOver = described;
            fallback.why = why;
        }
    }

    return fallback;
}

juce::String DesktopFolder::describe (const juce::File& folder, const juce::File& home)
{
    // A folder is not a child of itself, so home needs its own case.
    if (folder == home)
        return "~";

    if (folder.isAChildOf (home))
        return "~/" + folder.getRelativePathFrom (home);

    return folder.getFullPathName();
}

juce::String DesktopFolder::whyNotAFolder (const juce::File& path)
{
    const auto raw = path.getFullPathName().toRawUTF8();
    struct stat info = {};
    // stat follows links, so a link to a folder counts as a folder.
    if (::stat (raw, &info) == 0)
        return S_ISDIR (info.st_mode) ? juce::String() : juce::String ("is not a folder");

    // Saved at once, because the lstat below may overwrite errno.
    const auto error = errno;
    if (error == EACCES)
        return "is not accessible";

    // Missing, or a link that leads nowhere (or round in a loop).
    struct stat own = {};
    if (::lstat (raw, &own) == 0 && S_ISLNK (own.st_mode))
        return "is a broken link";

    return error == ENOENT || error == ENOTDIR ? "does not exist" : "is not accessible";
}

juce::String DesktopFolder::clause (const juce::String& described, const juce::String& why)
{
    // Compares with the exact wording of whyNotAFolder(), so the two must change together.
    return why == "is not a folder" ? described + " " + why : "the folder " + described + " " + why;
}
