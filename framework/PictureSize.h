#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The size a PNG, JPEG or GIF picture claims in its header, read without
    decoding it. A fetched picture is decoded only when this size is known and
    small enough: a few kilobytes of compressed data can claim a picture of
    gigabytes, which JUCE would try to allocate in full.

    The formats are those JUCE decodes, told apart as JUCE tells them apart.
    Any thread; allocates nothing.
*/
struct PictureSize
{
    int width = 0;
    int height = 0;

    /** Most pixels a picture may have to be decoded: 4096 x 4096 (64 MiB as ARGB). */
    static constexpr juce::int64 maxPixels = 4096 * 4096;

    /** The size the header claims; empty when the data is none of the three
        formats or ends before its size. For a GIF this is the size of its
        first image, the one JUCE decodes. */
    static std::optional<PictureSize> read (const void* data, size_t numBytes);

    /** Whether a picture of this size may be decoded. */
    bool isDecodable() const;
};
