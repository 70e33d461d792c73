#pragma once

#include "ConfigFileReader.h"

#include <juce_core/juce_core.h>

#include <optional>

class ConfigFileLock;

/**
    What becomes of a configuration file ("Solvrin.conf", "global.conf")
    whose bytes are no document at all: not UTF-8 text, or not well-formed
    XML (NUL bytes, a cut end, garbage after the document: what a power cut
    leaves of a file that a program never synced). Kept in the way, it would
    block every save and setting until the user found and deleted it by
    hand; instead it is renamed, within its folder, to a name that says so
    ("Solvrin.conf.unreadable-2026-12-17_23-59-07", "-2", "-3" ... when that
    is taken), and the plug-in starts a new file. Its bytes are never
    changed or deleted; the user is told once (LoadProblems::noteSetAside)
    what was found, the name it was kept under and the folder.

    Only a regular file at the name (not a link, not a folder) is set aside,
    and only as it was judged: under the file's lock (ConfigFileLock), its
    entry must still have the stamp of what was read, so that a file another
    writer mended meanwhile is never moved. The rename never takes a name in
    use (FolderRename::withoutReplacing: an earlier set-aside file is never
    replaced), then the folder is synced (fsync) so that the set-aside is on
    the disk. Anything
    else that cannot be used (a document of another kind, a folder, a file
    that cannot be opened or read, one too large) is left as it is.

    A set-aside name is no configuration file: it matches neither the lock
    file's nor the temporaries' names (ConfigFileNames), and does not end in
    ".conf".

    The readers call it: one that holds the file's lock (a write: the
    configuration store's, the shared list's save, a preset write) sets the
    file aside at once and goes on as with no file; one without the lock (a
    load, on the message thread or the thread that builds a processor, which
    never wait for a file lock) posts the set-aside to the file write queue
    (FileWriteQueue), after which the next load finds no file.

    Static functions, any thread but the audio thread: they allocate and
    touch the disk; setAsideIfUnreadable waits for the disk.
*/
class ConfigFileSetAside
{
public:
    /** True when the reading of the file found one to set aside: a regular
        file at the name (not a link to one), as it was read, whose bytes are
        no document (ConfigFileReader::Reading::contentFault). */
    static bool isForSettingAside (const juce::File& file, const ConfigFileReader::Reading& reading);

    /** For a reader that holds the file's lock (lock, held) and has just
        read it: when the reading found a file to set aside, it is set aside
        now and `reading` becomes a reading of no file; true then. Otherwise
        false and the reading as it was (unusable, when the set-aside could
        not be done; a rename that failed is its refusal then, told for its
        cause, with the file's own reason kept). */
    static bool setAsideIfUnreadable (const ConfigFileLock& lock, ConfigFileReader::Reading& reading);

    /** For a reader without the lock (a load): when the reading found a file
        to set aside, posts a job to the file write queue that takes the
        file's lock, reads the file again and sets it aside when it is still
        the file judged; told as unreadable, as it is now, when that cannot
        be done. True then (also when such a job is on its way already). */
    static bool postIfUnreadable (const juce::File& file, const ConfigFileReader::Reading& reading);

    /** For a process whose instances met the file unreadable (judged, what
        was wrong with it: contentFault) and found it changed since: when
        another process set those bytes aside beside it, they are told as
        where they went (LoadProblems::noteSetAside), once in the process, as
        the process that moved them tells them; true then. The judged file is
        known by its entry, which the rename keeps: the same file, its size
        and modification time. */
    static bool tellSetAsideByAnother (const juce::File& file, const ConfigFileReader::Stamp& judged,
                                       const ConfigFileWriter::Outcome& refusal, const juce::String& contentFault);

    /** For a load, with what it read of the file: on this process's first
        look at the file, when it finds no file or a document, a set-aside
        of it that another process made since this process started (the
        two started together, and the other one got there first) is told as
        where the bytes went, once in the process. A set-aside made before
        the process was there is not: it never met those bytes, and the
        process that moved them told its user. */
    static void tellSetAsidesMadeMeanwhile (const juce::File& file, const ConfigFileReader::Reading& reading);

    /** The name a file is set aside under at a time: "Solvrin.conf.unreadable-"
        and the local time ("2026-12-17_23-59-07"); for n > 1 "-n" after it. */
    static juce::String asideName (const juce::String& fileName, juce::Time when, int n);

    /** True for a name asideName gives for fileName. */
    static bool isAsideNameOf (const juce::String& name, const juce::String& fileName);

    //==============================================================================
    /** The time a set-aside name is given: now, unless tests set a call
        (milliseconds since the epoch). It is asked under the file's lock,
        right before the last look at the file ahead of its move. A null call
        sets the real one back; returns the previous one. */
    using Clock = juce::int64 (*)();
    static Clock setClock (Clock clock) noexcept;

    /** The rename that sets a file aside (from, to: names in the folder
        open on `folder`), never over a name that is taken: 0, or the errno
        of the failure (EEXIST when the name is taken). The real one unless
        tests set a call, to fail as a disk does. A null call sets the real
        one back; returns the previous one. */
    using RenameCall = int (*) (int folder, const char* from, const char* to);
    static RenameCall setRenameCall (RenameCall call) noexcept;

private:
    /** The file of `lock` set aside when it still has the stamp judged; its
        new name, or none (nothing moved; failure: the errno of a rename that
        failed). The lock held. */
    static std::optional<juce::File> setAside (const ConfigFileLock& lock, const ConfigFileReader::Stamp& judged,
                                               int& failure);
};
