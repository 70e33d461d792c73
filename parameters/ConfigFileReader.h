#pragma once

#include "ConfigFileWriter.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/types.h>

/**
    The one reader of the configuration and preset files ("Solvrin.conf",
    "global.conf"): one look at a file, from one opening of it, tells what
    stands at its name, the document it holds, and, when it cannot be used,
    why, in the words the editor shows ("global.conf is not valid XML",
    "Solvrin.conf is a folder", ...). What a reader tells about a file is what
    that reader just found, never a guess from the file's time or size.

    What stands at the name:
    - nothing (also a missing folder on the way): absent; a writer creates it;
    - an empty folder, or a file of no bytes: absent as well, since a write
      replaces it by the file and nothing is lost (a file of no bytes is what
      a power cut leaves of a write whose data never reached the disk);
    - a readable document of ours: the document;
    - anything else (a folder that holds something, a file that cannot be
      opened or read, is too large, is not UTF-8 text, is not valid XML, or
      holds a document of another kind): unusable. A file whose bytes are no
      document at all (contentFault) is set aside by the readers
      (ConfigFileSetAside); the rest is kept as it is.
    A read the disk failed (an I/O error: ConfigFileWriter::Fault::readFailed)
    says nothing of what the file holds, and its stamp is not of what was
    read: the readers tell it, and never count that stamp as seen, so that
    their next look reads the file again.

    Pure functions, safe on any thread; they allocate and touch the disk, so
    never on the audio thread, and not on an editor's tick.
*/
class ConfigFileReader
{
public:
    /** One state of a file on disk: any write (ours go through a temporary
        file and a rename, so the file's identity changes), any change of its
        length, time or mode gives another stamp. */
    struct Stamp
    {
        bool exists = false;
        juce::int64 modifiedNs = 0;
        juce::int64 size = 0;
        juce::uint64 identity = 0;
        /** Moves with a mode put right too, which leaves the modification time. */
        juce::int64 statusChangedNs = 0;

        bool operator== (const Stamp& other) const noexcept
        {
            return exists == other.exists && modifiedNs == other.modifiedNs && size == other.size
                   && identity == other.identity && statusChangedNs == other.statusChangedNs;
        }

        bool operator!= (const Stamp& other) const noexcept { return !(*this == other); }
    };

    /** What one look found. */
    struct Reading
    {
        enum class Kind
        {
            absent,
            document,
            unusable
        };

        Kind kind = Kind::absent;
        std::unique_ptr<juce::XmlElement> root; ///< the document, when there is one
        ConfigFileWriter::Outcome refusal;      ///< why it cannot be used (fault none otherwise)
        Stamp stamp;                            ///< of what was read, taken from the same opening
        /** For a file whose bytes are no document at all, what is wrong with
            them ("not UTF-8 text", "not valid XML": NUL bytes, a cut end,
            garbage after the document, what a power cut leaves of a file a
            program never synced); empty otherwise. Such a file is set aside
            rather than kept in the way (ConfigFileSetAside). */
        juce::String contentFault;

        bool isAbsent() const noexcept { return kind == Kind::absent; }
        /** The disk failed the read: nothing is known of what the file holds. */
        bool isFailedRead() const noexcept { return refusal.fault == ConfigFileWriter::Fault::readFailed; }
        bool isDocument() const noexcept { return kind == Kind::document; }
        bool isUnusable() const noexcept { return kind == Kind::unusable; }
    };

    //==============================================================================
    /** Looks at the file once and reads it. */
    static Reading read (const juce::File& file);

    /** The file's present stamp, from one look at its entry (nothing is read). */
    static Stamp stampOf (const juce::File& file);

    /** The call that reads a file's bytes: read(2), unless tests replace it,
        to fail as a failing disk does. Returns what read(2) returns (errno
        set on -1). A null call sets the real one back; returns the previous
        one. */
    using ReadCall = ssize_t (*) (int fd, void* buffer, size_t size);
    static ReadCall setReadCall (ReadCall call) noexcept;
};
