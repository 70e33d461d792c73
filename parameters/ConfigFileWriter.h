#pragma once

#include <juce_core/juce_core.h>

class ConfigFileLock;

/**
    The one writer of the configuration and preset files ("Solvrin.conf",
    "global.conf"), and what it tells about a write that did not happen.

    A writer must never put on disk what its reader refuses: one refused text
    makes the whole file unreadable at the next load, with every preset and
    setting in it. So the writer hands the exact bytes it is about to write to
    the reading gate (ExternalXml::isAcceptable) first and writes nothing when
    the gate would refuse them; texts are checked the same way before they go
    into a tree (readsBack), so that one refused text never blocks the writes
    of everything else.

    The document goes into a temporary file beside the target, made for this
    write alone; only once it is written whole and on the disk (fdatasync)
    does it take the file's place, by rename(2) within the folder and nothing
    else. Every rename is followed by a sync of the folder (FolderSync), and
    only then is the write told stored: the new name, also one that
    replaced the file, is a change of the folder, and reaches the disk only
    when the file system next commits, seconds later (a power cut before
    that brings back the file as it was). A rename that made the file's name
    syncs the folder's own entry in its parent too. A folder sync that fails
    (an I/O error, a full disk, a file system turned read-only) is not told
    stored: the new document stands at the name, and is what the file holds
    and every reader finds, but whether it lasts a power cut is not known
    (Outcome::notOnDisk); the writers take it in as written, and tell it as
    such. A power cut at any
    moment leaves the file as it was or as written, never empty; a sync can
    take seconds on a busy disk, so the editor hands its writes to
    FileWriteQueue rather than waiting for them. A rename that fails is a
    failed write, told as such, with the file as it was: JUCE's move falls
    back to a copy that deletes the target first, so a temporary gone
    meanwhile (removed as stale by another writer, or by a cleaner) emptied
    the file and was counted as done.

    Each failure is told for its cause, from the error the system gave: a
    full disk, a read-only folder, an I/O error (a failing disk, or a file
    system shut down after one) are different troubles to a user.

    The temporary's name holds the writing process, the boot and the PID
    namespace it runs in (ConfigFileNames::temporaryName), so a later writer
    can tell the temporary of a process that is surely gone (cut off
    mid-write) from one whose writer may still be at it (StaleTemporaries).

    Pure functions (and a plain result record), safe on any thread; they
    allocate, touch the disk and wait for it.
*/
class ConfigFileWriter
{
public:
    /** Why a write did not happen. */
    enum class Fault
    {
        none,
        folderUnavailable, ///< the data folder is missing and cannot be made (a file in its way, say)
        fileUnreadable,    ///< the file exists but cannot be read: it is left as it is
        foreignDocument,   ///< the file holds a document of another kind: it is left as it is
        fileIsFolder,      ///< a folder that holds something stands at the file's name: it is left as it is
        textRefused,       ///< a text that would not read back (a control character, U+FFFE, ...)
        folderReadOnly,    ///< the file could not be written and its folder is read-only
        writeFailed,       ///< the file could not be written (the disk may be full)
        ioError,           ///< the disk reported an error (EIO): a failing disk, or a file system shut down
        readFailed,        ///< the disk reported an error reading the file (EIO): it is read again at the next look
        tooLarge,          ///< the document would be larger than any reader of it accepts
        lockTimedOut,      ///< another process kept the file's lock (ConfigFileLock) too long
        lockUnusable,      ///< the file's lock file cannot be made or used (a link, a folder, ...)
        lockRemoved,       ///< the file's lock file was removed during the write, so it excluded no one
        temporaryRemoved,  ///< the document written was removed (by another program) before it took the file's place
        presetChanged,     ///< the preset's slot holds another preset, or it renamed, since this instance looked
        noFreeSlot,        ///< a new preset found every user slot taken when it was written
        nameOnItsWay,      ///< a preset of that name is being stored already (asked for, not yet written)
        presetNotCurrent   ///< the preset asked about was no longer the current one when the user confirmed
    };

    /** What a write came to; the file is named for the message. */
    struct Outcome
    {
        Outcome() = default;
        Outcome (Fault f, const juce::File& fileToName, const juce::String& why = {})
            : fault (f), file (fileToName), reason (why)
        {
        }

        Fault fault = Fault::none;
        juce::File file;
        /** For a file left as it is: why it cannot be used, as its reader
            found it ("global.conf is not valid XML"); empty otherwise. */
        juce::String reason;
        /** The new document took the file's place, but the sync of its
            folder after the rename failed (fault says why): the file holds
            it now, and a power cut may bring back what it held before. Not
            stored (ok() is false), yet the file is what was written. */
        bool notOnDisk = false;

        bool ok() const noexcept { return fault == Fault::none; }

        /** The file holds what was written: stored, or in place but not
            known to be on the disk (notOnDisk). */
        bool isInFile() const noexcept { return ok() || notOnDisk; }

        /** A write refused because what stands at the file's name cannot be used. */
        bool isRefusalOfUnusableFile() const noexcept
        {
            return fault == Fault::fileUnreadable || fault == Fault::foreignDocument || fault == Fault::fileIsFolder;
        }
    };

    //==============================================================================
    /** Writes root to the file of `lock` (ConfigFileLock::getFile) with
        ParamList::WRITE_TO_FILE_PARAMS, unless the reading gate would refuse
        the text. The caller holds the lock from its read of the file to this
        write (a lock not held is told as its outcome, and nothing written);
        right before the rename, the lock is asked whether the document may
        still replace the file (ConfigFileLock::mayReplace), and its refusal
        is the outcome. Call it on the thread that took the lock. */
    static Outcome write (const juce::XmlElement& root, const ConfigFileLock& lock);

    /** What a sync is for: the written document's data, before its rename;
        or a folder's entries, after the rename. */
    enum class Synced
    {
        document,
        folder
    };

    /** The call that puts a descriptor's data on the disk: fdatasync for the
        document, fsync for a folder, unless tests replace it, to note the
        order of the steps, to hold a write on its way to the disk, or to fail
        as a disk does. Returns 0 or -1 (errno set). A null call sets the
        real one back; returns the previous one. */
    using SyncCall = int (*) (int fd, Synced what);
    static SyncCall setSyncCall (SyncCall call) noexcept;

    /** Called right before a written temporary is renamed into place, with
        the temporary and the file: nothing, unless tests set a call, to make
        the temporary vanish there or act as another program would. Returns
        the previous one. */
    using BeforeRename = void (*) (const juce::File& temporary, const juce::File& file);
    static BeforeRename setBeforeRename (BeforeRename call) noexcept;

    /** True when the text, written as an attribute value, is read back
        unchanged through the reading gate. */
    static bool readsBack (const juce::String& text);

    /** True when a section element of that name with that key attribute and
        value is read back unchanged: names and value all storable. */
    static bool readsBack (const juce::String& section, const juce::String& key, const juce::String& value);

    /** True when files can be made in the folder: it is writable and searchable
        for this thread, on a mount that is not read-only. */
    static bool isWritableFolder (const juce::File& folder);

    /** The outcome of a missing data folder that could not be made, for file. */
    static Outcome folderUnavailable (const juce::File& file) { return {Fault::folderUnavailable, file}; }

    /** The outcome of a write of file that a call of the system refused with
        errno `error`, told for its cause: an I/O error, a full disk (or a
        quota, or a file size limit), a read-only folder, a folder at the
        file's name. Looks at the disk only for what the error leaves open. */
    static Outcome failedWrite (const juce::File& file, int error);

    /** The outcome of a write whose document took the file's place, but
        whose folder's sync after the rename failed with errno `error`
        (Outcome::notOnDisk), told for its cause. */
    static Outcome notOnDisk (const juce::File& file, int error);

    /** A short reason that names the file, as the editor shows it:
        "Solvrin.conf's folder is read-only", ...; for a document in place
        but not known to be on the disk (Outcome::notOnDisk), why not, without
        the file's name ("the disk reported an error"). It never looks at
        the disk. */
    static juce::String describe (const Outcome& outcome);

    /** Why what stands at the file's name cannot be used, naming it: the
        reason its reader gave, or one of the fault's own. */
    static juce::String unusableReason (const Outcome& outcome);
};
