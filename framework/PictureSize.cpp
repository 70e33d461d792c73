#include "PictureSize.h"

#include <cstring>
#include <limits>

namespace
{
/** Bounds-checked reads from the picture's bytes. */
struct Bytes
{
    const juce::uint8* data;
    size_t size;

    bool has (size_t pos, size_t count) const { return pos <= size && count <= size - pos; }
    int at (size_t pos) const { return data[pos]; }
    int bigEndian16 (size_t pos) const { return (at (pos) << 8) | at (pos + 1); }
    int littleEndian16 (size_t pos) const { return at (pos) | (at (pos + 1) << 8); }
    juce::int64 bigEndian32 (size_t pos) const { return ((juce::int64) bigEndian16 (pos) << 16) | bigEndian16 (pos + 2); }
    bool matches (size_t pos, const char* text) const
    {
        const auto length = std::strlen (text);
        return has (pos, length) && std::memcmp (data + pos, text, length) == 0;
    }
};

std::optional<PictureSize> sized (juce::int64 width, juce::int64 height)
{
    // Sizes beyond int are refused with the rest: they count as too large.
    const auto clamp = [] (juce::int64 v) { return (int) juce::jmin<juce::int64> (v, std::numeric_limits<int>::max()); };
    return PictureSize { clamp (width), clamp (height) };
}

/** Signature, then the IHDR chunk, which must come first. */
std::optional<PictureSize> readPng (const Bytes& b)
{
    if (!b.matches (0, "\x89PNG\r\n\x1a\n") || !b.matches (12, "IHDR") || !b.has (16, 8))
        return {};
    return sized (b.bigEndian32 (16), b.bigEndian32 (20));
}

/** The markers up to the first start-of-frame, which holds the size. */
std::optional<PictureSize> readJpeg (const Bytes& b)
{
    size_t pos = 2;
    while (b.has (pos, 2))
    {
        if (b.at (pos) != 0xff)
            return {};

        const int marker = b.at (pos + 1);
        if (marker == 0xff) // fill byte
        {
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) // no length follows
        {
            pos += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda || !b.has (pos + 2, 2)) // image data before any frame
            return {};

        const int length = b.bigEndian16 (pos + 2);
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame)
            return b.has (pos + 5, 4) ? sized (b.bigEndian16 (pos + 7), b.bigEndian16 (pos + 5)) : std::nullopt;
        if (length < 2)
            return {};
        pos += 2 + (size_t) length;
    }
    return {};
}

/** The blocks up to the first image descriptor, as JUCE's decoder walks them. */
std::optional<PictureSize> readGif (const Bytes& b)
{
    if (!(b.matches (0, "GIF87a") || b.matches (0, "GIF89a")) || !b.has (6, 7))
        return {};

    const int flags = b.at (10);
    size_t pos = 13;
    if ((flags & 0x80) != 0)
        pos += 3 * (size_t) (2 << (flags & 7));

    while (b.has (pos, 1))
    {
        const int block = b.at (pos++);
        if (block == ';')
            return {};
        if (block == ',')
            return b.has (pos, 9) ? sized (b.littleEndian16 (pos + 4), b.littleEndian16 (pos + 6)) : std::nullopt;
        if (block != '!')
            continue; // JUCE's decoder skips stray bytes too

        ++pos; // the extension's label, then its sub-blocks up to an empty one
        while (b.has (pos, 1) && b.at (pos) != 0)
            pos += 1 + (size_t) b.at (pos);
        ++pos;
    }
    return {};
}
} // namespace

std::optional<PictureSize> PictureSize::read (const void* data, size_t numBytes)
{
    const Bytes b { static_cast<const juce::uint8*> (data), data != nullptr ? numBytes : 0 };

    // JUCE tries PNG first, on these three bytes alone, then JPEG, then GIF.
    if (b.matches (1, "PNG"))
        return readPng (b);
    if (b.has (0, 24) && b.at (0) == 0xff && b.at (1) == 0xd8 && b.at (2) == 0xff)
        return readJpeg (b);
    return readGif (b);
}

bool PictureSize::isDecodable() const
{
    return width > 0 && height > 0 && (juce::int64) width * height <= maxPixels;
}
