#pragma once

#include "DesktopFolder.h"

#include <juce_graphics/juce_graphics.h>

/**
    Writes a picture as a PNG file into a folder (the editor's "Save
    Screenshot to Desktop"), never touching a file that is there already, and
    says why when nothing was written.

    The PNG is made in memory and written to a temporary file in the folder;
    only once all its bytes are on disk is it given its name, and only if no
    file has that name by then: another program (or another instance) may
    take the name between the choice and the move, and its file is then left
    as it is while the picture takes the next name ("name(2).png", ...). The
    move is a rename that refuses to replace; where the folder's file system
    cannot do that, a hard link (which also refuses) and the removal of the
    temporary; where it can do neither, the picture is written again straight
    into a file created only if the name is free. Never a plain rename.

    Any thread; allocates and touches the disk.
*/
struct ScreenshotFile
{
    struct Result
    {
        juce::File file;     ///< the file written; none when nothing was written
        juce::String whyNot; ///< why nothing was written, naming the folder ("the folder ~/Desktop is read-only")
    };

    /** The steps of write that decide which name the picture takes: tests
        replace them to let another file take a name at the last moment, or to
        stand in for a file system that cannot rename without replacing or
        cannot link. Each returns 0 or the errno of its failure. */
    struct Steps
    {
        virtual ~Steps() = default;
        /** Called with each name chosen, just before the picture is moved there. */
        virtual void aboutToMove (const juce::File& target);
        /** renameat2 with RENAME_NOREPLACE, both names in the folder `dir`. */
        virtual int renameWithoutReplacing (int dir, const char* from, const char* to);
        /** linkat, both names in the folder `dir`. */
        virtual int link (int dir, const char* from, const char* to);
    };

    /** Writes image into folder as name, or as name with a number added when
        that name is taken. */
    static Result write (const juce::Image& image, const juce::File& folder, const juce::String& name);
    /** write, with the given steps. */
    static Result write (const juce::Image& image, const juce::File& folder, const juce::String& name, Steps& steps);

    /** What the editor tells of a screenshot written into `desktop`: why
        nothing was written, or where the picture went when the desktop set
        in user-dirs.dirs was passed over, so the user knows where to look
        ("Screenshot saved in ~/Desktop, as ~/Schreibtisch does not exist.").
        Empty when there is nothing to tell. When that desktop was passed
        over and nothing was written, the message names it, the user's
        choice, and what is wrong with it. */
    static juce::String report (const DesktopFolder::Location& desktop, const Result& written);

    /** The folder as its user knows it: "~/..." inside the home folder, else its full path. */
    static juce::String describeFolder (const juce::File& folder);

    /** The names tried for `name`, in order: the name itself first, then
        with "(2)", "(3)", ... before its extension. */
    static juce::String candidateName (const juce::String& name, int attempt);
};
