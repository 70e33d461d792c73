#pragma once

#include <juce_graphics/juce_graphics.h>

/** Pictures as a server would send them, for the fetcher's and the URL image's tests. */
namespace PictureFixtures
{
inline juce::MemoryBlock encoded (juce::ImageFileFormat&& format, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock pngOf (const juce::Image& picture)
{
    return encoded (juce::PNGImageFormat(), picture);
}

inline juce::MemoryBlock jpegOf (const juce::Image& picture)
{
    return encoded (juce::JPEGImageFormat(), picture);
}

/** A valid PNG of `width` x `height` black pixels (1-bit grey, rows of zeros),
    which compresses to about a thousandth of its decoded size. */
inline juce::MemoryBlock blankPng (int width, int height)
{
    const auto crc32 = [] (const juce::MemoryBlock& b)
    {
        juce::uint32 c = 0xffffffffu;
        for (size_t i = 0; i < b.getSize(); ++i)
        {
            c ^= (juce::uint8) b[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return ~c;
    };

    juce::MemoryOutputStream png;
    const auto chunk = [&] (const char* type, const juce::MemoryBlock& data)
    {
        juce::MemoryBlock typed (type, 4);
        typed.append (data.getData(), data.getSize());
        png.writeIntBigEndian ((int) data.getSize());
        png.write (typed.getData(), typed.getSize());
        png.writeIntBigEndian ((int) crc32 (typed));
    };

    png.write ("\x89PNG\r\n\x1a\n", 8);

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    const char bitDepthGreyDeflateNoFilterNoInterlace[] = { 1, 0, 0, 0, 0 };
    header.write (bitDepthGreyDeflateNoFilterNoInterlace, 5);
    chunk ("IHDR", header.getMemoryBlock());

    juce::MemoryOutputStream zipped;
    {
        juce::GZIPCompressorOutputStream zlib (zipped, 9); // zlib's own format, as PNG wants
        zlib.writeRepeatedByte (0, (size_t) (1 + (width + 7) / 8) * (size_t) height);
    }
    chunk ("IDAT", zipped.getMemoryBlock());
    chunk ("IEND", {});
    return png.getMemoryBlock();
}

/** A GIF of `width` x `height` pixels of the first of two colours, after a
    transparency extension. */
inline juce::MemoryBlock gifOf (int width, int height)
{
    juce::MemoryOutputStream gif;
    gif.write ("GIF89a", 6);
    gif.writeShort ((short) width);
    gif.writeShort ((short) height);
    const unsigned char screenAndPalette[] = { 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff };
    gif.write (screenAndPalette, sizeof (screenAndPalette));
    const unsigned char transparency[] = { '!', 0xf9, 4, 1, 0, 0, 0, 0 };
    gif.write (transparency, sizeof (transparency));
    gif.writeByte (',');
    gif.writeShort (0);
    gif.writeShort (0);
    gif.writeShort ((short) width);
    gif.writeShort ((short) height);
    const unsigned char pixels[] = { 0, 2, 2, 0x44, 0x01, 0, ';' };
    gif.write (pixels, sizeof (pixels));
    return gif.getMemoryBlock();
}
} // namespace PictureFixtures
