#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

/**
    The sweep of the temporaries that writes of a configuration file left
    behind (ConfigFileNames::isTemporaryOf): a process killed mid-write, or
    a power cut between a temporary's write and its rename, leaves one in
    the data folder. Its file's next writer (ConfigFileLock, under the lock)
    removes those whose writer is surely gone, and keeps any that a live
    writer may still be at: one whose lock file was removed while it wrote,
    or one on a file system without working locks.

    Its name tells the writer (ConfigFileNames::temporaryName): its
    temporary is removed once that process has ended, or the machine booted
    since (which a power cut in the write leaves behind), whatever its age,
    and kept at any age while it lives. An earlier writer's temporary, whose
    name tells no writer, is removed once it is older than any write takes,
    by the clock. Only regular files directly in the folder, never through
    a link.

    Static functions, any thread; they touch the disk. Never on the audio
    thread.
*/
class StaleTemporaries
{
public:
    /** Removes the stale temporaries of writes of `file` from its folder.
        The caller holds the file's lock (or its file system keeps none). A
        temporary the folder refuses to give up is left for the next
        sweep. */
    static void removeFor (const juce::File& file);

    /** True when the temporary `name` of a write of fileName, a regular file
        described by info, is stale by the rules above. */
    static bool isStale (const juce::String& name, const juce::String& fileName, const struct stat& info);

    /** A temporary whose name tells no writer is stale once older than
        this, in seconds: no write takes so long. */
    static constexpr time_t staleAfterSeconds = 10;
};
