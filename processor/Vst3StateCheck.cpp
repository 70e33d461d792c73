#include "Vst3StateCheck.h"

// The check follows the reading of JUCE 7.0.5's VST3 client field by field.
#include "JuceInternals.h"

#include <cstring>

namespace
{
constexpr std::size_t vstwHeaderSize = 16;  // magic, header size, version, bypass
constexpr std::size_t bankHeaderSize = 160; // fxBank up to its chunk
constexpr std::size_t presetFileHeaderSize = 48;
constexpr std::size_t presetEntrySize = 20; // id, offset, size
constexpr const char* privateDataName = "JUCEPrivateData";
constexpr std::size_t privateDataNameSize = 15;

std::uint32_t bigEndian32 (const unsigned char* p) noexcept
{
    return ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
}

std::uint32_t littleEndian32 (const unsigned char* p) noexcept
{
    return ((std::uint32_t)p[3] << 24) | ((std::uint32_t)p[2] << 16) | ((std::uint32_t)p[1] << 8) | p[0];
}

std::uint64_t littleEndian64 (const unsigned char* p) noexcept
{
    return ((std::uint64_t)littleEndian32 (p + 4) << 32) | littleEndian32 (p);
}

bool hasMagic (const unsigned char* p, const char* magic) noexcept
{
    return std::memcmp (p, magic, 4) == 0;
}

/** Whether the client's UTF-8 reading of [from, end) (a juce::String made from
    a pointer range) stays inside the range: its decoder takes the next
    byte of a multi-byte sequence without looking at the end. */
bool utf8ReadingStaysInside (const unsigned char* from, const unsigned char* end) noexcept
{
    for (auto* p = from; p < end && *p != 0;)
    {
        const unsigned char lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;

        for (unsigned bit = 0x40; (lead & bit) != 0 && bit > 0x8; bit >>= 1)
            ++extra;

        for (int i = 0; i < extra; ++i)
        {
            if (p >= end)
                return false;

            if ((*p & 0xc0) != 0x80)
                break;

            ++p;
        }
    }

    return true;
}
} // namespace

//==============================================================================
bool Vst3StateCheck::fitsItsBlock (const void* data, std::size_t size) noexcept
{
    if (size == 0)
        return true; // the client reads nothing and reports the failure itself

    if (data == nullptr || size > maxStreamBytes)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (size >= 4)
    {
        if (hasMagic (bytes, "VstW"))
            return isSoundVstW (bytes, size);

        if (hasMagic (bytes, "CcnK"))
            return isSoundBank (bytes, size);

        if (hasMagic (bytes, "VST3"))
            return isSoundPresetFile (bytes, size);
    }

    return isSoundStateBlock (bytes, size);
}

bool Vst3StateCheck::isSoundVstW (const unsigned char* data, std::size_t size) noexcept
{
    if (size < vstwHeaderSize || !hasMagic (data, "VstW"))
        return false;

    // The size field counts the header after its first 8 bytes.
    const std::size_t headerSize = bigEndian32 (data + 4);

    if (headerSize < vstwHeaderSize - 8 || headerSize > size - 8)
        return false;

    return isSoundBank (data + 8 + headerSize, size - 8 - headerSize);
}

bool Vst3StateCheck::isSoundBank (const unsigned char* data, std::size_t size) noexcept
{
    if (size < bankHeaderSize || !hasMagic (data, "CcnK") || !hasMagic (data + 8, "FBCh"))
        return false;

    // The bank size counts everything after its first 8 bytes, the chunk included.
    const std::size_t bankSize = bigEndian32 (data + 4);
    const std::size_t chunkSize = bigEndian32 (data + bankHeaderSize - 4);

    if (bankSize < bankHeaderSize - 8 || bankSize > size - 8 || chunkSize > bankSize - (bankHeaderSize - 8))
        return false;

    return isSoundStateBlock (data + bankHeaderSize, chunkSize);
}

bool Vst3StateCheck::isSoundPresetFile (const unsigned char* data, std::size_t size) noexcept
{
    if (size < presetFileHeaderSize || !hasMagic (data, "VST3"))
        return false;

    const std::size_t listOffset = littleEndian32 (data + 40);

    if (listOffset > size - 8)
        return false;

    const auto entryCount = (std::int32_t)littleEndian32 (data + listOffset + 4);

    // The client stops at the first entry that does not fit; so does this.
    for (std::int64_t i = 0; i < entryCount; ++i)
    {
        const auto entryOffset = listOffset + 8 + presetEntrySize * (std::size_t)i;

        if (entryOffset + presetEntrySize > size)
            break;

        const auto* entry = data + entryOffset;

        if (!hasMagic (entry, "Comp"))
            continue;

        const auto chunkOffset = littleEndian64 (entry + 4);
        const auto chunkSize = littleEndian64 (entry + 12);

        if (chunkOffset > size || chunkSize > size - chunkOffset)
            return false;

        if (!isSoundVstW (data + chunkOffset, (std::size_t)chunkSize))
            return false;
    }

    return true;
}

bool Vst3StateCheck::isSoundStateBlock (const unsigned char* data, std::size_t size) noexcept
{
    // An empty block never reaches the processor, which would keep whatever
    // it had: no state is as unreadable as a damaged one.
    if (size == 0)
        return false;

    // The client looks for its trailer (private data, its 64-bit size, the
    // name) at the end of every block it hands on, reading the name as UTF-8.
    if (size < privateDataNameSize + 8)
        return true;

    const auto* name = data + size - privateDataNameSize;

    if (!utf8ReadingStaysInside (name, data + size))
        return false;

    if (std::memcmp (name, privateDataName, privateDataNameSize) != 0)
        return true;

    const auto privateSize = littleEndian64 (name - 8);
    return size > privateDataNameSize + 16 && privateSize < size - privateDataNameSize - 16;
}
