#pragma once

#include "ConfigFileWriter.h"

#include <juce_core/juce_core.h>

/**
    The data folder that holds the configuration files, made where it is
    missing: every reader and writer of a configuration file makes the
    folder of its file before it looks (the lock, ConfigFileLock, for every
    write; the configuration store before its first read). A data folder
    that an interrupted import left set aside is brought back rather than
    made anew (ImportStaging).

    Static functions, any thread but the audio thread: they touch the disk.
*/
class DataFolder
{
public:
    /** Makes the folder of `file` (the data folder) when it is missing,
        with any folder missing above it: fault none when it stands, else
        why it cannot (folderUnavailable, or ioError for a disk that
        reports an error). A data folder set aside by an import and never
        put back is brought back first (ImportStaging::bringBack). */
    static ConfigFileWriter::Outcome makeFolderOf (const juce::File& file);
};
