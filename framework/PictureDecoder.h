#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    Decodes a picture that came from outside (a fetched PNG or JPEG) without
    trusting it. JUCE 7's own decoders are not used: with Debian's libpng and
    libjpeg, JUCE's error handlers return where the libraries require them not
    to, so a damaged PNG or JPEG crashes the process; its GIF decoder writes
    outside its tables for some inputs, so GIFs are refused. Here libpng's
    simplified reader and libjpeg with an error handler that jumps back do the
    decoding, and report damage as failure.

    A picture is decoded only when its header names its size and that size is
    at most maxPixels: a few kilobytes of compressed data can claim a picture
    of gigabytes.

    GUI-free, so that the fuzz target needs no graphics module. Any thread;
    decode() allocates the pixels.
*/
class PictureDecoder
{
public:
    struct Size
    {
        int width = 0;
        int height = 0;

        /** Whether a picture of this size may be decoded. */
        bool isDecodable() const;
    };

    /** Most pixels a picture may have: 4096 x 4096 (64 MiB decoded). */
    static constexpr juce::int64 maxPixels = 4096 * 4096;

    /** The size a PNG's or JPEG's header claims; empty when the data is
        neither or ends before its size. */
    static std::optional<Size> readSize (const void* data, size_t numBytes);

    /** A decoded picture: `size.width` x `size.height` premultiplied pixels,
        row by row, each 0xAARRGGBB in the machine's byte order (the layout of
        a juce::Image::ARGB). */
    struct Pixels
    {
        Size size;
        std::vector<juce::uint32> argb;
    };

    /** Decodes a PNG or JPEG of a decodable size; empty when it is anything
        else, too large, or damaged beyond reading. */
    static std::optional<Pixels> decode (const void* data, size_t numBytes);

private:
    PictureDecoder() = delete;
};
