#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/**
    A strict reading of a zip archive's structure, made before juce::ZipFile
    is trusted with a local-data package.

    juce::ZipFile believes the end record: it takes the entry count from it
    (16 bits, so 66,036 entries read as 500), ignores the directory size,
    reads each entry where the directory points without comparing the local
    header, treats every compression method but "stored" as deflate, and
    checks neither flags nor CRCs. A damaged or crafted archive can so look
    smaller than it is, or give other bytes than its directory says.

    check() accepts an archive only when its parts agree: the end record
    closes the file, its directory fills the space up to the end record with
    exactly the records it counts, every record points at a local header
    that names the same entry with the same method, CRC and sizes, entries
    neither overlap nor reach into the directory, and juce::ZipFile, made over
    the same bytes, sees the same entries. It refuses what a package never
    holds: zip64, encryption, several disks and methods other than stored and
    deflate. The CRCs it returns are checked by the caller while it copies,
    with updateCrc32.

    Reads only the directory and the local headers (never entry data). Any
    thread; allocates a copy of the directory.
*/
class LocalDataZipCheck
{
public:
    enum class Verdict
    {
        sound,
        notAZip,     ///< no end record at all
        unsupported, ///< a sound archive that uses what a package never does, or too many entries
        damaged      ///< parts of the archive disagree
    };

    /** One entry as the directory describes it, in directory order. */
    struct Entry
    {
        juce::String name;
        juce::uint32 crc = 0;
        juce::int64 compressedSize = 0, uncompressedSize = 0;
        bool stored = false; ///< not compressed: the archive holds the bytes as they are
    };

    struct Result
    {
        Verdict verdict = Verdict::sound;
        juce::String reason; ///< why it is refused; empty when sound
        std::vector<Entry> entries;

        bool sound() const noexcept { return verdict == Verdict::sound; }
    };

    /** Walks the archive in stream (from its start to its end) and compares
        what zip, made over the same bytes, found. More than maxEntries
        entries are refused before the directory is read. Runs the steps
        below in their order and stops at the first that refuses. */
    static Result check (juce::InputStream& stream, const juce::ZipFile& zip, int maxEntries);

    //==============================================================================
    // The steps of check(), each of which can be called alone. A step returns
    // a sound Result (with no entries, but for the last) to let the next one go on.

    /** What the end record says of the directory. */
    struct EndRecord
    {
        juce::int64 position = 0; ///< where the end record begins
        juce::uint16 count = 0;
        juce::uint32 directorySize = 0, directoryOffset = 0;
    };

    /** One directory record: its entry, the name's bytes as stored, and where its parts lie. */
    struct Record
    {
        Entry entry;
        std::string rawName;
        juce::uint16 method = 0;
        juce::int64 localOffset = 0;
        juce::int64 dataEnd = 0; ///< found by checkLocalHeaders
    };

    /** End record: the last end record signature whose comment reaches exactly
        to the end of the stream, no zip64 record, one disk, the two counts
        equal and at most maxEntries, its directory ending where it begins. */
    static Result readEndRecord (juce::InputStream& stream, int maxEntries, EndRecord& end);

    /** Directory: exactly end.count records filling end.directorySize bytes,
        none of them zip64, on another disk, encrypted or compressed other than
        stored and deflate. */
    static Result readDirectory (juce::InputStream& stream, const EndRecord& end, std::vector<Record>& records);

    /** Local headers: each record's local header lies before the directory and
        names the same entry with the same method, CRC and sizes; stored entries
        are as long packed as unpacked, and no data reaches into the directory.
        Sets each record's dataEnd. */
    static Result checkLocalHeaders (juce::InputStream& stream, const EndRecord& end, std::vector<Record>& records);

    /** Overlap: no two entries share bytes of the archive. */
    static Result checkOverlap (const std::vector<Record>& records);

    /** Cross-check: zip lists the same entries, in the same order, with the same
        names and sizes. The sound result lists the entries. */
    static Result crossCheck (const juce::ZipFile& zip, const std::vector<Record>& records);

    /** The zip CRC-32 of data, continued from crc (0 to begin). */
    static juce::uint32 updateCrc32 (juce::uint32 crc, const void* data, size_t size) noexcept;
};
