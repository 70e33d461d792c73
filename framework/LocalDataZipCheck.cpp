/*
 * Decides from its headers alone whether a zip archive agrees with itself, without unpacking any
 * entry. The checks run as a chain that stops at the first refusal, and each relies on what the
 * earlier ones proved: the end record locates the directory, the directory yields one record per
 * entry, and the local headers confirm those records and add where each entry's data ends. Those
 * ends then expose overlaps, and last the records are compared with what juce::ZipFile found. Only
 * a full pass returns the entry list. The CRC-32 routine stands apart from the chain, and no check
 * here runs it over an entry's data.
 */
#include "LocalDataZipCheck.h"

#include "OutsideText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
using Verdict = LocalDataZipCheck::Verdict;
using Result = LocalDataZipCheck::Result;

// Written as u32 returns them: the file's bytes 50 4b 03 04 read as 0x04034b50.
constexpr juce::uint32 localSignature = 0x04034b50, centralSignature = 0x02014b50, endSignature = 0x06054b50,
                       zip64LocatorSignature = 0x07064b50;
// Sizes of the fixed part of each record; names, extra fields and comments follow it. The comment
// length is a 16-bit field, hence at most 0xffff.
constexpr int localSize = 30, centralSize = 46, endSize = 22, zip64LocatorSize = 20, maxCommentSize = 0xffff;

// General-purpose flags.
constexpr juce::uint16 encrypted = 1 << 0, dataDescriptor = 1 << 3, strongEncryption = 1 << 6,
                       maskedHeaders = 1 << 13;

// Little-endian, put together byte by byte, so neither the host's byte order nor the pointer's
// alignment matters. The caller must have checked that the bytes are there.
juce::uint16 u16 (const juce::uint8* p) noexcept
{
    return (juce::uint16)(p[0] | p[1] << 8);
}

// The upper half is widened to unsigned before the shift; as a promoted int, a value from 0x8000
// up would be shifted into the sign bit.
juce::uint32 u32 (const juce::uint8* p) noexcept
{
    return (juce::uint32)u16 (p) | (juce::uint32)u16 (p + 2) << 16;
}

// A short read counts as a failure. Each call sets its own absolute position, so the checks can
// jump about the file without depending on where the last read ended.
bool readAt (juce::InputStream& in, juce::int64 position, void* destination, int size)
{
    return in.setPosition (position) && in.read (destination, size) == size;
}

Result refuse (Verdict verdict, const juce::String& reason)
{
    Result result;
    result.verdict = verdict;
    result.reason = reason;
    return result;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String entries (juce::int64 count)
{
    return juce::String (count) + (count == 1 ? " entry" : " entries");
}

/** True when an extra field holds a zip64 record (header 0x0001). */
bool hasZip64Extra (const juce::uint8* extra, size_t size) noexcept
{
    // Each field is a 2-byte id, a 2-byte length and that many bytes. The condition keeps the 4
    // header bytes inside the extra data, and a length that points past the end just ends the
    // loop: in 9 bytes, a first field of length 5 moves at from 0 to 9. Fewer than 4 leftover
    // bytes are ignored.
    for (size_t at = 0; at + 4 <= size; at += 4 + (size_t)u16 (extra + at + 2))
        if (u16 (extra + at) == 0x0001)
            return true;

    return false;
}

/** Why flags or method keep us from reading an entry, or an empty string. */
juce::String unreadable (juce::uint16 flags, juce::uint16 method)
{
    // The data descriptor flag is not refused here: checkLocalHeaders allows for it.
    if ((flags & (encrypted | strongEncryption | maskedHeaders)) != 0)
        return "encrypted (a package is never encrypted)";

    if (method != 0 && method != 8)
        return "compression method " + juce::String (method) + " (only stored and deflate can be read)";

    return {};
}

const juce::String zip64 = "zip64 sizes or offsets (a package never needs zip64)";

// Entry n is what eight shift steps make of the byte n, with the reflected CRC-32 polynomial. For
// n = 0x80, seven shifts leave 1, and the eighth finds the low bit set and gives 0xedb88320.
constexpr std::array<juce::uint32, 256> makeCrcTable()
{
    std::array<juce::uint32, 256> table {};

    for (juce::uint32 n = 0; n < 256; ++n)
    {
        auto c = n;

        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xedb88320 ^ (c >> 1) : c >> 1;

        table[n] = c;
    }

    return table;
}

constexpr auto crcTable = makeCrcTable();
} // namespace

//==============================================================================
juce::uint32 LocalDataZipCheck::updateCrc32 (juce::uint32 crc, const void* data, size_t size) noexcept
{
    // Undoes the inversion of the previous call's result, so data can be fed in pieces: start with
    // 0 and pass each result to the next call. An empty piece returns crc unchanged. The nine
    // bytes "123456789" give 0xcbf43926.
    crc = ~crc;

    for (auto* p = static_cast<const juce::uint8*> (data); size > 0; --size, ++p)
        crc = crcTable[(crc ^ *p) & 0xff] ^ (crc >> 8);

    return ~crc;
}

// The stream and the zip reader must be of the same archive. The order is fixed: checkOverlap
// needs the dataEnd values set by checkLocalHeaders, and crossCheck needs the records still in
// directory order.
LocalDataZipCheck::Result LocalDataZipCheck::check (juce::InputStream& in, const juce::ZipFile& zip, int maxEntries)
{
    EndRecord end;
    if (auto result = readEndRecord (in, maxEntries, end); !result.sound())
        return result;

    std::vector<Record> records;
    if (auto result = readDirectory (in, end, records); !result.sound())
        return result;

    if (auto result = checkLocalHeaders (in, end, records); !result.sound())
        return result;

    if (auto result = checkOverlap (records); !result.sound())
        return result;

    return crossCheck (zip, records);
}

//==============================================================================
LocalDataZipCheck::Result LocalDataZipCheck::readEndRecord (juce::InputStream& in, int maxEntries, EndRecord& end)
{
    const auto total = in.getTotalLength();

    if (total < endSize)
        return refuse (Verdict::notAZip, "no zip end record: the file is too short");

    // The end record and its comment close the file.
    const auto tailSize = (int)juce::jmin (total, (juce::int64)(endSize + maxCommentSize));
    // The tail is at most 22 + 65535 = 65557 bytes, the farthest back an end record can begin; in
    // a file of 100000 bytes it starts at 34443.
    const auto tailStart = total - tailSize;
    juce::HeapBlock<juce::uint8> tail ((size_t)tailSize);

    if (!readAt (in, tailStart, tail, tailSize))
        return refuse (Verdict::damaged, "the end of the archive cannot be read");

    // Searched from the end: the last signature whose comment reaches exactly
    // to the end of the file. Another signature after it would be one that
    // juce::ZipFile, which looks for the signature alone, might take instead.
    int endAt = -1;
    // Set by any signature met before a fitting record, including one too close to the end to have
    // a whole record behind it.
    bool signatureAfter = false;

    for (int at = tailSize - 4; at >= 0; --at)
    {
        if (u32 (tail + at) != endSignature)
            continue;

        // The first test keeps the read of the comment length, at offset 20, inside the tail. A
        // record at 100 with a 5-byte comment fits a tail of exactly 127 bytes.
        if (at + endSize <= tailSize && at + endSize + u16 (tail + at + 20) == tailSize)
        {
            endAt = at;
            break;
        }

        signatureAfter = true;
    }

    if (endAt < 0)
        return signatureAfter ? refuse (Verdict::damaged, "the end record does not close the archive (bytes follow it, or "
                                                          "its comment length is wrong)")
                              : refuse (Verdict::notAZip, "no zip end record");

    if (signatureAfter)
        return refuse (Verdict::damaged, "a second end record signature in the end record's comment");

    const auto* record = tail + endAt;
    const auto endPosition = tailStart + endAt;
    const auto countOnDisk = u16 (record + 8), count = u16 (record + 10);
    const auto directorySize = u32 (record + 12), directoryOffset = u32 (record + 16);
    juce::uint8 locator[4];

    // All-ones values are zip's sign that the real number stands in a zip64 record. The locator
    // would lie directly before the end record, so it is looked for even when no field is all
    // ones.
    if (countOnDisk == 0xffff || count == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff
        || (endPosition >= zip64LocatorSize && readAt (in, endPosition - zip64LocatorSize, locator, 4)
            && u32 (locator) == zip64LocatorSignature))
        return refuse (Verdict::unsupported, "a zip64 end record (a package never needs zip64)");

    if (u16 (record + 4) != 0 || u16 (record + 6) != 0)
        return refuse (Verdict::unsupported, "an archive on several disks");

    if (countOnDisk != count)
        return refuse (Verdict::damaged, "the end record counts " + entries (countOnDisk) + " on this disk and "
                                             + juce::String (count) + " in all");

    // Bounds the record list and every later loop over it.
    if (count > maxEntries)
        return refuse (Verdict::unsupported, "more than " + entries (maxEntries));

    // Summed in 64 bits, since two 32-bit fields could wrap round to a matching value. Equality
    // also refuses bytes put before the archive without adjusting its offsets, and keeps the
    // directory's size within the file's length.
    if ((juce::int64)directoryOffset + directorySize != endPosition)
        return refuse (Verdict::damaged, "the end record's directory (" + juce::String (directorySize) + " bytes at "
                                             + juce::String (directoryOffset)
                                             + ") does not end where the end record begins (at "
                                             + juce::String (endPosition) + ")");

    end.position = endPosition;
    end.count = count;
    end.directorySize = directorySize;
    end.directoryOffset = directoryOffset;
    return {};
}

LocalDataZipCheck::Result LocalDataZipCheck::readDirectory (juce::InputStream& in, const EndRecord& end,
                                                            std::vector<Record>& records)
{
    const auto count = end.count;
    const auto directorySize = end.directorySize;
    // The extra byte keeps the allocation from being empty when the directory has no bytes.
    juce::HeapBlock<juce::uint8> directory ((size_t)directorySize + 1);

    if (!readAt (in, end.directoryOffset, directory, (int)directorySize))
        return refuse (Verdict::damaged, "the directory cannot be read");

    records.clear();
    records.reserve (count);
    size_t at = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto* r = directory + at;

        // Tested in this order so that the signature and the fixed fields are read only when a
        // whole fixed part is left.
        if (at + centralSize > directorySize || u32 (r) != centralSignature)
            return refuse (Verdict::damaged, "the end record counts " + entries (count)
                                                 + ", but the directory holds only " + juce::String (i));

        const auto flags = u16 (r + 8), method = u16 (r + 10), nameLength = u16 (r + 28),
                   extraLength = u16 (r + 30), diskStart = u16 (r + 34);
        // The last term is the entry comment's length. A record named "global.conf" with no extra
        // field or comment takes 46 + 11 = 57 bytes. The name and extra field are touched only
        // after this length is known to fit.
        const auto length = (size_t)centralSize + nameLength + extraLength + u16 (r + 32);

        if (at + length > directorySize)
            return refuse (Verdict::damaged, "directory record " + juce::String (i + 1) + " runs past the directory");

        // The name is outside bytes: the package format writes UTF-8 names.
        const auto* nameBytes = (const char*)r + centralSize;
        const auto entryName = OutsideText::decode (nameBytes, nameLength);

        if (!entryName)
            return refuse (Verdict::unsupported, "directory record " + juce::String (i + 1) + ": the name "
                                                     + quoted (OutsideText::decodeForDisplay (nameBytes, nameLength))
                                                     + " is not UTF-8 text");

        Record record;
        record.entry.name = *entryName;
        record.entry.crc = u32 (r + 16);
        record.entry.compressedSize = u32 (r + 20);
        record.entry.uncompressedSize = u32 (r + 24);
        record.entry.stored = method == 0;
        // Kept beside the decoded name so that the local header's name can be compared byte for
        // byte.
        record.rawName.assign ((const char*)r + centralSize, nameLength);
        record.method = method;
        record.localOffset = u32 (r + 42);
        const auto name = quoted (record.entry.name);

        if (record.entry.compressedSize == 0xffffffff || record.entry.uncompressedSize == 0xffffffff
            || record.localOffset == 0xffffffff || diskStart == 0xffff
            || hasZip64Extra (r + centralSize + nameLength, extraLength))
            return refuse (Verdict::unsupported, name + ": " + zip64);

        if (diskStart != 0)
            return refuse (Verdict::unsupported, name + ": on another disk (an archive on several disks)");

        if (auto why = unreadable (flags, method); why.isNotEmpty())
            return refuse (Verdict::unsupported, name + ": " + why);

        records.push_back (record);
        at += length;
    }

    // With a count of 1 and two records of 57 bytes, at stops at 57 while the directory has 114.
    // Any other leftover bytes are refused the same way.
    if (at != directorySize)
        return refuse (Verdict::damaged, "the end record counts " + entries (count) + ", but its directory holds more");

    return {};
}

LocalDataZipCheck::Result LocalDataZipCheck::checkLocalHeaders (juce::InputStream& in, const EndRecord& end,
                                                                std::vector<Record>& records)
{
    // Each local header must describe its entry as the directory does: the
    // zip reader takes the data's start from it, the rest from the directory.
    const auto directoryOffset = end.directoryOffset;

    for (auto& record : records)
    {
        const auto name = quoted (record.entry.name);
        juce::uint8 local[localSize];

        if (record.localOffset + localSize > directoryOffset || !readAt (in, record.localOffset, local, localSize)
            || u32 (local) != localSignature)
            return refuse (Verdict::damaged, name + ": no local header where the directory points");

        const auto flags = u16 (local + 6), method = u16 (local + 8), nameLength = u16 (local + 26),
                   extraLength = u16 (local + 28);
        const auto crc = u32 (local + 14), compressedSize = u32 (local + 18), uncompressedSize = u32 (local + 22);
        // Uses the local header's own lengths, because its extra field may differ in length from
        // the directory's. At offset 0, with an 11-byte name and no extra field, the data starts
        // at 41.
        const auto dataStart = record.localOffset + localSize + nameLength + extraLength;
        juce::HeapBlock<juce::uint8> nameAndExtra ((size_t)(nameLength + extraLength + 1));

        if (dataStart > directoryOffset
            || !readAt (in, record.localOffset + localSize, nameAndExtra, nameLength + extraLength))
            return refuse (Verdict::damaged, name + ": the local header runs into the directory");

        if (compressedSize == 0xffffffff || uncompressedSize == 0xffffffff
            || hasZip64Extra (nameAndExtra + nameLength, extraLength))
            return refuse (Verdict::unsupported, name + ": " + zip64);

        // Asked again because these are the local header's own flags and method, which could
        // differ from the directory's.
        if (auto why = unreadable (flags, method); why.isNotEmpty())
            return refuse (Verdict::unsupported, name + ": the local header says " + why);

        // The lengths are compared first, so memcmp never reads beyond rawName.
        if (nameLength != record.rawName.size() || std::memcmp (nameAndExtra, record.rawName.data(), nameLength) != 0)
            return refuse (Verdict::damaged, name + ": the local header names it "
                                                 + quoted (OutsideText::decodeForDisplay (
                                                     (const char*)nameAndExtra.get(), nameLength)));

        if (method != record.method)
            return refuse (Verdict::damaged, name + ": the local header gives compression method "
                                                 + juce::String (method) + ", the directory "
                                                 + juce::String (record.method));

        // With a data descriptor the local header may leave CRC and sizes at 0.
        const bool deferred = (flags & dataDescriptor) != 0 && crc == 0 && compressedSize == 0 && uncompressedSize == 0;

        // Only a header with the flag set and all three values at 0 is let off; one that fills in
        // any of them must match the directory in full.
        if (!deferred
            && (crc != record.entry.crc || compressedSize != record.entry.compressedSize
                || uncompressedSize != record.entry.uncompressedSize))
            return refuse (Verdict::damaged, name + ": the local header and the directory disagree on its CRC or sizes");

        // One past the last packed byte, by the directory's size; a data descriptor after the data
        // is not counted. Data starting at 41 with 100 packed bytes ends at 141.
        record.dataEnd = dataStart + record.entry.compressedSize;

        if (record.dataEnd > directoryOffset)
            return refuse (Verdict::damaged, name + ": its data runs into the directory");

        // Stored bytes are the content itself, so the sizes must be equal. For deflate nothing can
        // be concluded from the sizes without unpacking.
        if (method == 0 && record.entry.compressedSize != record.entry.uncompressedSize)
            return refuse (Verdict::damaged, name + ": stored, but " + juce::String (record.entry.compressedSize)
                                                 + " bytes packed and " + juce::String (record.entry.uncompressedSize)
                                                 + " unpacked");
    }

    return {};
}

LocalDataZipCheck::Result LocalDataZipCheck::checkOverlap (const std::vector<Record>& records)
{
    // Entries that share bytes would unpack the same data more than once.
    std::vector<const Record*> byOffset;

    // Pointers are sorted instead of the records, whose directory order crossCheck compares by
    // index.
    for (auto& record : records)
        byOffset.push_back (&record);

    std::sort (byOffset.begin(), byOffset.end(),
               [] (const Record* a, const Record* b) { return a->localOffset < b->localOffset; });

    // Neighbours are enough: when each entry starts at or after the end of the one before, no two
    // can overlap. After an entry ending at 141, the next may start at 141 but not at 140, and two
    // records sharing one local header are refused. Gaps are allowed.
    for (size_t i = 1; i < byOffset.size(); ++i)
        if (byOffset[i]->localOffset < byOffset[i - 1]->dataEnd)
            return refuse (Verdict::damaged, quoted (byOffset[i - 1]->entry.name) + " and "
                                                 + quoted (byOffset[i]->entry.name) + " overlap in the archive");

    return {};
}

LocalDataZipCheck::Result LocalDataZipCheck::crossCheck (const juce::ZipFile& zip, const std::vector<Record>& records)
{
    // The zip reader finds its end record and directory its own way: it must
    // have found these.
    if (zip.getNumEntries() != (int)records.size())
        return refuse (Verdict::damaged, "the zip reader finds " + entries (zip.getNumEntries())
                                             + " where the directory holds " + juce::String ((int)records.size()));

    Result result;

    // The equal counts checked above keep every index valid for both lists, so getEntry has an
    // entry to return.
    for (int i = 0; i < (int)records.size(); ++i)
    {
        const auto& entry = records[(size_t)i].entry;
        const auto* seen = zip.getEntry (i);

        if (seen->filename != entry.name || seen->uncompressedSize != entry.uncompressedSize)
            return refuse (Verdict::damaged, "the zip reader reads entry " + juce::String (i + 1) + " as "
                                                 + quoted (seen->filename) + " where the directory has "
                                                 + quoted (entry.name));

        // A mismatch further on returns a fresh result from refuse, so a partly filled list never
        // reaches the caller.
        result.entries.push_back (entry);
    }

    return result;
}
