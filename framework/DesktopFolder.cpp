#include "DesktopFolder.h"

#include "OutsideText.h"
#include "ParamList.h"

#include <sys/stat.h>

namespace
{
constexpr juce::int64 maxUserDirsBytes = 64 * 1024;
} // namespace

juce::File DesktopFolder::locate()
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

    if ((juce::int64)content.getSize() > maxUserDirsBytes)
        content.reset();

    return fromUserDirs (content.getData(), content.getSize(), home);
}

juce::File DesktopFolder::fromUserDirs (const void* bytes, size_t numBytes, const juce::File& home)
{
    const auto fallback = home.getChildFile ("Desktop");
    const auto text = OutsideText::decode (static_cast<const char*> (bytes), numBytes);
    if (!text)
        return fallback;

    for (const auto& raw : juce::StringArray::fromLines (*text))
    {
        const auto line = raw.trim();
        if (line.upToFirstOccurrenceOf ("=", false, false).trim() != "XDG_DESKTOP_DIR")
            continue;

        // e.g. XDG_DESKTOP_DIR="$HOME/Desktop"
        const auto path =
            line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted().replace ("$HOME", home.getFullPathName());
        if (path.startsWithChar ('/'))
            if (const juce::File folder (path); folder.isDirectory())
                return folder;
    }

    return fallback;
}
