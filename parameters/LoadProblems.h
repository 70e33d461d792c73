#pragma once

#include <juce_core/juce_core.h>

/**
    The configuration files of the process ("Solvrin.conf", "global.conf")
    that exist but could not be loaded, and which of them the user has been
    told of. A file is told once, and again only when it has changed (another
    modification time or size) and still does not load.

    Noted by the readers of the files (the configuration store, the parameter
    list files) on whatever thread loads them; taken by the editor's tick.
    Process-wide, with a lock of its own. Allocates and touches the disk: not
    for the audio thread.
*/
class LoadProblems
{
public:
    /** The file exists but could not be loaded: it is left as it is. */
    static void noteUnreadable (const juce::File& file);

    /** The file was loaded: nothing to tell of it. */
    static void noteLoaded (const juce::File& file);

    /** True while the file is known not to load. */
    static bool isUnreadable (const juce::File& file);

    /** A file that does not load and has not been told of in its present
        state, marked as told now; an empty File when there is none. */
    static juce::File takeUntold();
};
