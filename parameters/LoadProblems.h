#pragma once

#include "ConfigFileReader.h"

#include <juce_core/juce_core.h>

#include <optional>

/**
    The configuration files of the process ("Solvrin.conf", "global.conf")
    that exist but could not be used, and which of them the user has been
    told of.

    Only a reader that has just failed to use a file notes it, with the reason
    it found and the stamp of what it read; a file is told once, and again
    only when a reader fails on it once more after it changed (another stamp)
    or for another reason. A reader that has used the file, or found nothing
    there, clears it. Nothing here looks at the disk: the editor's tick asks
    what to tell without a single file-system call.

    A file whose bytes were no document at all is set aside under a name of
    its own (ConfigFileSetAside) rather than left in the way; that is noted
    too, and told once, whatever readers find at the name afterwards.

    Noted by the readers of the files (the configuration store, the parameter
    list files) on whatever thread reads them; taken by the editor's tick.
    Process-wide, with a lock of its own. Allocates: not for the audio thread.
*/
class LoadProblems
{
public:
    /** A file that cannot be used, and why, as its reader found it. */
    struct Problem
    {
        juce::File file;
        juce::String reason; ///< "global.conf is not valid XML", ...
        /** Where the file was set aside, for a file that was; none for a
            file left as it is. */
        juce::File keptAs;
        juce::String contentFault; ///< for a file set aside: what was wrong with its bytes ("not valid XML")
        /** The disk failed the read (ConfigFileWriter::Fault::readFailed):
            not left as it is, but read again at the next look. */
        bool readFailed = false;

        bool wasSetAside() const { return keptAs != juce::File(); }
    };

    /** A reader could not use the file (refusal: why, naming it); it is left as it is. */
    static void noteUnreadable (const ConfigFileWriter::Outcome& refusal, const ConfigFileReader::Stamp& stamp);

    /** The file, unreadable (refusal, contentFault), was set aside as keptAs:
        told once, whatever is read at its name later. */
    static void noteSetAside (const ConfigFileWriter::Outcome& refusal, const juce::String& contentFault,
                              const juce::File& keptAs);

    /** A reader used the file, or found nothing there: nothing to tell of
        it being unreadable (a set-aside not told yet is still told, and so
        is a read the disk failed: the reader that failed may have gone on
        without what the file holds). */
    static void noteLoaded (const juce::File& file);

    /** True while the last reader of the file could not use it. */
    static bool isUnreadable (const juce::File& file);

    /** A file that cannot be used and has not been told of in its present
        state, marked as told now; none when there is none. */
    static std::optional<Problem> takeUntold();

    /** True while takeUntold has a problem to give (nothing is marked). */
    static bool hasUntold();
};
