#pragma once

#include <juce_core/juce_core.h>

/**
    The user's desktop folder, where screenshots are saved and where the file
    choosers of the local-data export and import start.

    JUCE 7 finds it by reading ~/.config/user-dirs.dirs and $HOME as they are:
    its string walks read past the end of a cut UTF-8 sequence in that file,
    and it decodes a HOME that is not UTF-8 into another folder. This is the
    same rule with both passing the outside-text gate (OutsideText): the home
    folder is ParamList's; the file is read when it is a regular file of at
    most 64 KiB of UTF-8 text, and its XDG_DESKTOP_DIR line counts when it
    names an absolute path ($HOME standing for the home folder) of an existing
    folder. Otherwise the desktop is the home folder's "Desktop".

    Any thread; reads the disk.
*/
struct DesktopFolder
{
    static juce::File locate();

    /** The rule of locate for the bytes of a user-dirs.dirs file. */
    static juce::File fromUserDirs (const void* bytes, size_t numBytes, const juce::File& home);
};
