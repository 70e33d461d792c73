#pragma once

#include <juce_core/juce_core.h>

/**
    The names of what stands beside a configuration file ("Solvrin.conf",
    "global.conf") in the data folder, besides the file itself: the lock file
    every process takes around a read, change and write of it
    (ConfigFileLock), and the temporary files its writes go through
    (ConfigFileWriter). Neither is data: a package of
    the data folder leaves them out, and a temporary left by a process killed
    mid-write is removed by the next writer.

    Pure functions on names, safe on any thread; names must be valid text
    (names read from a folder are checked as UTF-8 first).
*/
class ConfigFileNames
{
public:
    /** The lock file's name for a file name ("Solvrin.conf" -> ".Solvrin.conf.lock"). */
    static juce::String lockFileName (const juce::String& fileName);

    /** True for the lock file of any configuration file (".<name>.conf.lock"). */
    static bool isLockFile (const juce::String& name);

    /** The name of a temporary that a write of fileName goes through, with
        `mark` (lower-case hexadecimal digits) in it: "Solvrin_temp" + mark +
        ".conf", for "Solvrin.conf". */
    static juce::String temporaryName (const juce::String& fileName, const juce::String& mark);

    /** True for a temporary that a write of fileName goes through:
        "Solvrin_temp" + hexadecimal digits (and the number that JUCE's
        TemporaryFile, which earlier writers used, added when the name was
        taken) + ".conf", for "Solvrin.conf". */
    static bool isTemporaryOf (const juce::String& name, const juce::String& fileName);

    /** True for a temporary of any configuration file ("<stem>_temp<hex>.conf"). */
    static bool isTemporary (const juce::String& name);

    /** The extension of every configuration file. */
    static constexpr const char* extension = ".conf";
};
