#pragma once

#include "LocalDataFixture.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace localdata
{
/**
    A zip archive laid out field by field, for tests that need archives no
    archiver would write: every field of every local header, directory record
    and of the end record can be set before the bytes are written. add()
    makes a consistent entry; a test then spoils what it is about.
*/
struct ZipLayout
{
    /** The fields that a local header and its directory record share. */
    struct Header
    {
        juce::uint16 versionNeeded = 20;
        juce::uint16 flags = 0x800; ///< bit 11: the name is UTF-8
        juce::uint16 method = 0;
        juce::uint32 crc = 0, compressedSize = 0, uncompressedSize = 0;
        std::string name, extra;
    };

    struct Item
    {
        Header local, central;
        std::string payload;      ///< the bytes after the local header, as stored
        std::string afterPayload; ///< e.g. a data descriptor
        juce::uint32 externalAttributes = 0x81A40000; ///< regular file, rw-r--r--
        juce::uint16 diskStart = 0;
        std::optional<juce::uint32> localOffset; ///< where the record points; by default at its local header
        bool hasLocalHeader = true;              ///< false: only the directory record is written

        /** Changes a field in both headers alike. */
        void both (const std::function<void (Header&)>& change)
        {
            change (local);
            change (central);
        }
    };

    /** The end record; unset fields get the true values. */
    struct End
    {
        juce::uint16 disk = 0, directoryDisk = 0;
        std::optional<juce::uint16> countOnDisk, count;
        std::optional<juce::uint32> directorySize, directoryOffset;
        std::string beforeEnd; ///< between the directory and the end record
        std::string comment;
        std::optional<juce::uint16> commentLength;
        std::string trailing; ///< after the comment
    };

    std::vector<Item> items;
    End end;

    /** Adds an entry whose two headers agree with its data: stored, or
        deflated as other archivers write it. */
    Item& add (const std::string& name, const std::string& data, bool deflate = false)
    {
        Item item;
        item.payload = data;

        if (deflate)
        {
            juce::MemoryOutputStream packed;
            {
                juce::GZIPCompressorOutputStream z (packed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
                z.write (data.data(), data.size());
            }
            item.payload.assign ((const char*)packed.getData(), packed.getDataSize());
        }

        item.local.name = name;
        item.local.method = deflate ? 8 : 0;
        item.local.crc = crc32 (data);
        item.local.compressedSize = (juce::uint32)item.payload.size();
        item.local.uncompressedSize = (juce::uint32)data.size();
        item.central = item.local;
        items.push_back (item);
        return items.back();
    }

    /** Where item index's local header starts when written. */
    juce::uint32 offsetOf (size_t index) const
    {
        juce::uint32 at = 0;

        for (size_t i = 0; i < index && i < items.size(); ++i)
            if (items[i].hasLocalHeader)
                at += (juce::uint32)(30 + items[i].local.name.size() + items[i].local.extra.size()
                                     + items[i].payload.size() + items[i].afterPayload.size());

        return at;
    }

    /** The size of item index's directory record. */
    juce::uint32 recordSize (size_t index) const
    {
        return (juce::uint32)(46 + items[index].central.name.size() + items[index].central.extra.size());
    }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;

        auto shared = [&out] (const Header& h)
        {
            out.writeShort ((short)h.versionNeeded);
            out.writeShort ((short)h.flags);
            out.writeShort ((short)h.method);
            out.writeShort ((short)(1 << 11));                        // 01:00
            out.writeShort ((short)((2020 - 1980) << 9 | 1 << 5 | 1)); // 2020-01-01
            out.writeInt ((int)h.crc);
            out.writeInt ((int)h.compressedSize);
            out.writeInt ((int)h.uncompressedSize);
            out.writeShort ((short)h.name.size());
            out.writeShort ((short)h.extra.size());
        };
        auto raw = [&out] (const std::string& s) { out.write (s.data(), s.size()); };
        std::vector<juce::uint32> offsets;

        for (auto& item : items)
        {
            offsets.push_back (item.localOffset.value_or ((juce::uint32)out.getPosition()));

            if (!item.hasLocalHeader)
                continue;

            out.writeInt (0x04034b50);
            shared (item.local);
            raw (item.local.name);
            raw (item.local.extra);
            raw (item.payload);
            raw (item.afterPayload);
        }

        const auto directoryStart = (juce::uint32)out.getPosition();

        for (size_t i = 0; i < items.size(); ++i)
        {
            auto& item = items[i];
            out.writeInt (0x02014b50);
            out.writeShort (0x031e); // made by: Unix
            shared (item.central);
            out.writeShort (0); // comment length
            out.writeShort ((short)item.diskStart);
            out.writeShort (0); // internal attributes
            out.writeInt ((int)item.externalAttributes);
            out.writeInt ((int)offsets[i]);
            raw (item.central.name);
            raw (item.central.extra);
        }

        const auto directorySize = (juce::uint32)out.getPosition() - directoryStart;
        raw (end.beforeEnd);
        out.writeInt (0x06054b50);
        out.writeShort ((short)end.disk);
        out.writeShort ((short)end.directoryDisk);
        out.writeShort ((short)end.countOnDisk.value_or ((juce::uint16)items.size()));
        out.writeShort ((short)end.count.value_or ((juce::uint16)items.size()));
        out.writeInt ((int)end.directorySize.value_or (directorySize));
        out.writeInt ((int)end.directoryOffset.value_or (directoryStart));
        out.writeShort ((short)end.commentLength.value_or ((juce::uint16)end.comment.size()));
        raw (end.comment);
        raw (end.trailing);
        out.flush();
        return out.getMemoryBlock();
    }
};

/** The little-endian bytes of a value, for hand-made extra fields and records. */
inline std::string le (juce::uint64 value, int bytes)
{
    std::string s;

    for (int i = 0; i < bytes; ++i)
        s += (char)((value >> (8 * i)) & 0xff);

    return s;
}
} // namespace localdata
