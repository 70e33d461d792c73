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

    A writer is judged only when it is surely in this process's sight: its
    temporary's name (ConfigFileNames::temporaryName) tells the same boot
    and the same PID namespace as this process's. Its temporary is then
    removed once its process has ended, whatever its age, and kept at any
    age while it lives. Any other writer may be alive beyond this process's
    sight, where its process id means nothing here or names another
    process: one in another PID namespace (a sandboxed host sharing the
    folder), on another machine sharing the folder (another boot id), or
    one whose name tells no namespace or no writer (earlier forms); its
    temporary is removed only once it is older than any write takes, by the
    clock. So is one a power cut left on this machine (the boot is another
    after it): one dated ahead by a clock set back after the cut stays until
    the clock passes its date. Only regular files directly in the folder,
    never through a link.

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

    /** A temporary whose writer is out of sight is stale once older than
        this, in seconds: no write takes so long. */
    static constexpr time_t staleAfterSeconds = 10;
};
