#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The names of what stands beside a configuration file ("Solvrin.conf",
    "global.conf") in the data folder, besides the file itself: the lock file
    every process takes around a read, change and write of it
    (ConfigFileLock), and the temporary files its writes go through
    (ConfigFileWriter). Neither is data: a package of
    the data folder leaves them out, and a temporary left by a process killed
    mid-write is removed by a later writer (StaleTemporaries).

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

    /** The process that wrote a temporary, as its name tells it. */
    struct Writer
    {
        /** Its process id, as it saw it: a number of its PID namespace. */
        juce::int64 pid = 0;
        /** The boot it ran in: lower-case hexadecimal digits, "0" when unknown. */
        juce::String boot;
        /** Its PID namespace (the inode number of /proc/self/ns/pid), in
            lower-case hexadecimal digits; "0" when unknown, as for a
            temporary whose name does not tell it. */
        juce::String pidSpace;
    };

    /** The name of a temporary that a write of fileName by `writer` goes
        through, with `mark` (a random number, this write's own) in it:
        "Solvrin_temp" + mark + "_" + pid + "_" + boot + "_" + pidSpace +
        ".conf" for "Solvrin.conf", each part in lower-case hexadecimal
        digits. */
    static juce::String temporaryName (const juce::String& fileName, juce::uint64 mark, const Writer& writer);

    /** This process, in the boot and the PID namespace it runs in. */
    static Writer thisWriter();

    /** The writer a temporary of fileName names; none for a temporary of an
        earlier form that names no writer, or another name. The form before
        the PID namespace was named (mark, pid and boot) names its writer
        with pidSpace "0". */
    static std::optional<Writer> writerOf (const juce::String& name, const juce::String& fileName);

    /** True for a temporary that a write of fileName goes through:
        "Solvrin_temp" + hexadecimal digits and underscores + ".conf", for
        "Solvrin.conf": the names above, those of earlier writers (a random
        number alone), and those that JUCE's TemporaryFile, which still
        earlier writers used, made (a number added when the name was taken). */
    static bool isTemporaryOf (const juce::String& name, const juce::String& fileName);

    /** True for a temporary of any configuration file ("<stem>_temp<hex>.conf"). */
    static bool isTemporary (const juce::String& name);

    /** The extension of every configuration file. */
    static constexpr const char* extension = ".conf";
};
