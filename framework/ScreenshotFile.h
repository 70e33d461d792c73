#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Writes a picture as a PNG file into a folder (the editor's "Save
    Screenshot to Desktop"), never touching a file that is there already, and
    says why when nothing was written.

    The PNG is made in memory and written through a temporary file beside the
    target, moved into place only once all its bytes are on disk: a full disk
    shows as a short write, which the stream's status does not tell.

    Any thread; allocates and touches the disk.
*/
struct ScreenshotFile
{
    struct Result
    {
        juce::File file;     ///< the file written; none when nothing was written
        juce::String whyNot; ///< why nothing was written, naming the folder ("the folder ~/Desktop is read-only")
    };

    /** Writes image into folder as name, or as name with a number added when that name is taken. */
    static Result write (const juce::Image& image, const juce::File& folder, const juce::String& name);

    /** The folder as its user knows it: "~/..." inside the home folder, else its full path. */
    static juce::String describeFolder (const juce::File& folder);
};
