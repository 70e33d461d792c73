#pragma once

#include <juce_core/juce_core.h>

#include <functional>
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
    of gigabytes. A JPEG's size is the one libjpeg itself reads from its
    header, checked before libjpeg allocates anything for the picture. The
    work is bounded too, by what the picture needs: of a JPEG, the work of
    every scan (each goes over every block of its components) is counted from
    the scan headers before any is decoded, and a JPEG of more than
    maxJpegScans scans or maxJpegBlocks blocks gone over is refused, as is
    one whose frame header says it is arithmetic-coded (libjpeg decodes that
    a decision at a time, several times the work of a block, more the larger
    its coefficients; pictures on the web are Huffman-coded). A JPEG with
    less than one whole scan of data is no picture and is refused: the data
    of its first scan must be there and end in a marker before libjpeg starts,
    and must not run out before that scan's blocks do. Of a PNG libpng sees
    only the chunks that make the picture (no text, which it would inflate),
    and only when its image data, however cut short, ends with the picture;
    that data may hold at most maxPngImageBytes. The costliest picture admitted
    then takes about a second of decoding (a first touch of its up to 180 MiB
    of fresh memory comes on top, more on a busy machine), and a refused one
    costs next to nothing. A decode asks its stop request
    as it goes, so a cancelled fetch need not wait for it.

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

    /** Most bytes the image data of a PNG may hold, its filter bytes left
        aside: that of the largest picture of 8-bit RGBA (32 bits a pixel).
        libpng inflates and unfilters every byte of it, so a picture of 16
        bits a channel, twice the bytes for each pixel and twice the work,
        may have half as many pixels. */
    static constexpr juce::int64 maxPngImageBytes = maxPixels * 4;

    /** The size a PNG's or JPEG's header claims; empty when the data is
        neither, ends before its size or, of a JPEG, before the header of its
        first scan, or holds a JPEG header that libjpeg refuses. */
    static std::optional<Size> readSize (const void* data, size_t numBytes);

    /** A decoded picture: `size.width` x `size.height` premultiplied pixels,
        row by row, each 0xAARRGGBB in the machine's byte order (the layout of
        a juce::Image::ARGB). */
    struct Pixels
    {
        Size size;
        std::vector<juce::uint32> argb;
    };

    /** Most scans a progressive JPEG may have. Encoders write a handful:
        libjpeg's standard script has 10 (6 for grey). Each scan may go over
        the whole picture again, so a few bytes per scan could otherwise hold
        a core for minutes. */
    static constexpr int maxJpegScans = 64;

    /** Most blocks of 8 x 8 samples a JPEG's decode may go over: each scan
        goes over every block of its components, and making the pixels over
        every block of the picture once more. Each scan of a JPEG may go over
        the whole picture again, so an ordinary scan count could otherwise
        hold a core for seconds at the largest size. The bound is 32 passes
        over a 4096 x 4096 picture of one component: libjpeg's standard
        progressive scans need 17 of them for the largest colour picture
        (not subsampled), 7 for the largest grey one, a baseline JPEG at most
        6; smaller pictures may have up to maxJpegScans scans. */
    static constexpr juce::int64 maxJpegBlocks = 32 * (4096 / 8) * (4096 / 8);

    /** Asked again and again while a picture is decoded, on the decoding
        thread (for each row of blocks of each JPEG scan; each chunk of a
        PNG, each read of 8 KiB of it by libpng, each 64 KiB of its image data
        inflated; each row); once it answers true, the decode ends at once and
        gives nothing. Called from inside libjpeg and libpng, so it must not
        throw. */
    using StopRequest = std::function<bool()>;

    /** Decodes a PNG or JPEG of a decodable size; empty when it is anything
        else, too large, damaged beyond reading, or `stopRequested` said so. */
    static std::optional<Pixels> decode (const void* data, size_t numBytes, const StopRequest& stopRequested = {});

private:
    PictureDecoder() = delete;
};
