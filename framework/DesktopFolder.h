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

    A desktop the user set there that cannot be used (missing, a broken link,
    a pipe, not a full path) is not passed over in silence: find() says why,
    so whoever writes into the folder in its place can tell the user.

    Any thread; reads the disk.
*/
struct DesktopFolder
{
    /** Where the desktop is, and why the one the user set is not it. */
    struct Location
    {
        juce::File folder;
        /** The desktop set in user-dirs.dirs when it is not the one used, as
            the user knows it ("~/Schreibtisch"); empty otherwise. */
        juce::String passedOver;
        /** Why it is not used: "does not exist", "is a broken link", "is not
            a folder", "is not accessible" or "is not a full path". */
        juce::String why;
    };

    static Location find();

    /** find().folder. */
    static juce::File locate();

    /** The rule of find for the bytes of a user-dirs.dirs file. */
    static Location fromUserDirs (const void* bytes, size_t numBytes, const juce::File& home);

    /** A folder as its user knows it: "~/..." inside the home folder, else
        its full path. */
    static juce::String describe (const juce::File& folder, const juce::File& home);

    /** Why an existing folder cannot be used at `path` (what is there, as
        lstat and stat see it): empty when it is a folder; else "does not
        exist", "is a broken link", "is not a folder" or "is not accessible". */
    static juce::String whyNotAFolder (const juce::File& path);

    /** A folder and why it cannot be used, as a clause of a message: "the
        folder ~/Desk does not exist", but "~/Desk is not a folder". */
    static juce::String clause (const juce::String& described, const juce::String& why);
};
