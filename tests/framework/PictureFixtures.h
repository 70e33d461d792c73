#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>

/** Pictures as a server would send them, for the fetcher's and the URL image's tests. */
namespace PictureFixtures
{
/** The bytes given, each value taken as one byte. */
inline juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (const auto v : values)
    {
        const auto byte = (juce::uint8) v;
        block.append (&byte, 1);
    }
    return block;
}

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

/** The CRC of a PNG chunk's type and data. */
inline juce::uint32 pngCrc (const juce::MemoryBlock& typeAndData)
{
    juce::uint32 c = 0xffffffffu;
    for (size_t i = 0; i < typeAndData.getSize(); ++i)
    {
        c ^= (juce::uint8) typeAndData[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

/** Appends one PNG chunk, its length and CRC included. */
inline void writePngChunk (juce::MemoryOutputStream& png, const char* type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock typed (type, 4);
    typed.append (data.getData(), data.getSize());
    png.writeIntBigEndian ((int) data.getSize());
    png.write (typed.getData(), typed.getSize());
    png.writeIntBigEndian ((int) pngCrc (typed));
}

/** Writes `numBytes` zero bytes, a mebibyte at a time. */
inline void writeZeros (juce::OutputStream& out, size_t numBytes)
{
    const juce::MemoryBlock zeros (1 << 20, true);
    for (size_t left = numBytes; left > 0;)
    {
        const auto n = juce::jmin (left, zeros.getSize());
        out.write (zeros.getData(), n);
        left -= n;
    }
}

/** A PNG of `width` x `height` pixels of `depth` bits and colour type
    `colourType`, not interlaced, whose rows are all `row` (its bytes after
    the filter byte): `before` (chunk types and data) go between the header
    and the image data, whose zlib stream runs on for `trailingBytes` zero
    bytes more than the picture needs. */
inline juce::MemoryBlock pngOfRows (int width, int height, int depth, int colourType, const juce::MemoryBlock& row,
                                    const std::vector<std::pair<const char*, juce::MemoryBlock>>& before = {},
                                    size_t trailingBytes = 0)
{
    juce::MemoryOutputStream png;
    png.write ("\x89PNG\r\n\x1a\n", 8);

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    const char depthTypeDeflateNoFilterNoInterlace[] = { (char) depth, (char) colourType, 0, 0, 0 };
    header.write (depthTypeDeflateNoFilterNoInterlace, 5);
    writePngChunk (png, "IHDR", header.getMemoryBlock());

    for (const auto& [type, data] : before)
        writePngChunk (png, type, data);

    juce::MemoryOutputStream zipped;
    {
        juce::GZIPCompressorOutputStream zlib (zipped, 9); // zlib's own format, as PNG wants
        for (int y = 0; y < height; ++y)
        {
            zlib.writeByte (0); // no filter
            zlib.write (row.getData(), row.getSize());
        }
        writeZeros (zlib, trailingBytes);
    }
    writePngChunk (png, "IDAT", zipped.getMemoryBlock());
    writePngChunk (png, "IEND", {});
    return png.getMemoryBlock();
}

/** `png` (one image data chunk, as pngOfRows writes) cut right after the
    data of its image data chunk, whose length field is raised by `missing`
    bytes: no CRC, no IEND, as a transfer broken off in the middle of the
    chunk leaves it. */
inline juce::MemoryBlock withUnfinishedImageData (const juce::MemoryBlock& png, juce::uint32 missing)
{
    const auto* b = static_cast<const juce::uint8*> (png.getData());
    const auto be32 = [b] (size_t pos)
    { return (juce::uint32) ((b[pos] << 24) | (b[pos + 1] << 16) | (b[pos + 2] << 8) | b[pos + 3]); };
    size_t pos = 8;
    while (std::memcmp (b + pos + 4, "IDAT", 4) != 0)
        pos += 12 + be32 (pos);
    const auto length = be32 (pos);

    juce::MemoryOutputStream cut;
    cut.write (b, pos);
    cut.writeIntBigEndian ((int) (length + missing));
    cut.write (b + pos + 4, 4 + (size_t) length);
    return cut.getMemoryBlock();
}

/** A valid PNG of `width` x `height` black pixels (1-bit grey, rows of zeros),
    which compresses to about a thousandth of its decoded size. */
inline juce::MemoryBlock blankPng (int width, int height)
{
    return pngOfRows (width, height, 1, 0, juce::MemoryBlock ((size_t) (width + 7) / 8, true));
}

/** A zTXt chunk's data: a keyword and `numBytes` zero bytes, compressed. */
inline juce::MemoryBlock compressedText (size_t numBytes)
{
    juce::MemoryBlock data ("k\0\0", 3); // keyword, its end, deflate
    juce::MemoryOutputStream zipped;
    {
        juce::GZIPCompressorOutputStream zlib (zipped, 9);
        writeZeros (zlib, numBytes);
    }
    data.append (zipped.getData(), zipped.getDataSize());
    return data;
}

/** A PNG as libpng itself writes one, of an ARGB picture (straight alpha,
    8 bits), Adam7-interlaced when `interlaced`. */
inline juce::MemoryBlock libpngOf (const juce::Image& picture, bool interlaced)
{
    struct Sink
    {
        static void write (png_structp png, png_bytep data, png_size_t size)
        {
            static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, size);
        }
        static void flush (png_structp) {}
    };

    juce::MemoryOutputStream out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr); // errors end the binary
    auto* info = png_create_info_struct (png);
    png_set_write_fn (png, &out, Sink::write, Sink::flush);
    const int width = picture.getWidth(), height = picture.getHeight();
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                  interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);

    std::vector<png_byte> pixels ((size_t) width * (size_t) height * 4);
    std::vector<png_bytep> rows ((size_t) height);
    for (int y = 0; y < height; ++y)
    {
        rows[(size_t) y] = pixels.data() + (size_t) y * (size_t) width * 4;
        for (int x = 0; x < width; ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            const png_byte rgba[] = { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
            std::memcpy (rows[(size_t) y] + x * 4, rgba, 4);
        }
    }
    png_write_image (png, rows.data()); // all passes when interlaced
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return out.getMemoryBlock();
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

/** libjpeg's compressor writing into memory, set up for a picture of
    `width` x `height` pixels of one component when `grey`, else three, with
    libjpeg's defaults; a fixture sets what it needs of `info`, writes, and
    takes the file with finish(). */
struct JpegWriter
{
    JpegWriter (int width, int height, bool grey)
    {
        info.err = jpeg_std_error (&errors); // a fixture's own mistake ends the test binary
        jpeg_create_compress (&info);
        jpeg_mem_dest (&info, &buffer, &size);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = grey ? 1 : 3;
        info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults (&info);
    }

    JpegWriter (const JpegWriter&) = delete;
    JpegWriter& operator= (const JpegWriter&) = delete;

    ~JpegWriter()
    {
        jpeg_destroy_compress (&info);
        std::free (buffer);
    }

    juce::MemoryBlock finish()
    {
        jpeg_finish_compress (&info);
        return { buffer, size };
    }

    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

/** A JPEG as libjpeg itself writes one: `width` x `height` pixels of
    `pixel (x, y)` (0xRRGGBB; a grey picture takes the low byte), with one
    component when `grey`, else three (YCbCr, not subsampled). Progressive with
    libjpeg's standard scan script, or with `script` when one is given;
    `progressive` false writes a baseline JPEG. */
inline juce::MemoryBlock libjpegOf (int width, int height, bool grey,
                                    const std::function<juce::uint32 (int, int)>& pixel, bool progressive = true,
                                    const std::vector<jpeg_scan_info>& script = {})
{
    JpegWriter writer (width, height, grey);
    auto& info = writer.info;
    jpeg_set_quality (&info, 90, TRUE);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (progressive && script.empty())
        jpeg_simple_progression (&info);
    else if (progressive)
    {
        info.scan_info = script.data();
        info.num_scans = (int) script.size();
    }

    jpeg_start_compress (&info, TRUE);
    std::vector<JSAMPLE> row ((size_t) width * (size_t) info.input_components);
    while (info.next_scanline < info.image_height)
    {
        const int y = (int) info.next_scanline;
        for (int x = 0; x < width; ++x)
        {
            const auto rgb = pixel (x, y);
            if (grey)
                row[(size_t) x] = (JSAMPLE) (rgb & 0xff);
            else
                for (int c = 0; c < 3; ++c)
                    row[(size_t) (3 * x + c)] = (JSAMPLE) ((rgb >> (16 - 8 * c)) & 0xff);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&info, rows, 1);
    }
    return writer.finish();
}

/** A JPEG of `width` x `height` pixels written from its coefficients rather
    than its pixels: every block holds `block` (natural order, over
    quantisation tables of ones). One component when `grey`, else three
    (YCbCr, not subsampled). Progressive with `script` when one is given, else
    sequential; arithmetic-coded when `arithmetic`, else Huffman-coded (tables
    made for the picture). libjpeg writes what it is given, so a picture can
    hold coefficients no photograph would. */
inline juce::MemoryBlock jpegOfBlocks (int width, int height, bool grey, const JBLOCK& block, bool arithmetic,
                                       const std::vector<jpeg_scan_info>& script = {})
{
    JpegWriter writer (width, height, grey);
    auto& info = writer.info;
    info.write_JFIF_header = FALSE;
    info.arith_code = arithmetic ? TRUE : FALSE;
    info.optimize_coding = arithmetic ? FALSE : TRUE;
    const std::vector<unsigned int> ones (DCTSIZE2, 1);
    for (int table = 0; table < 2; ++table)
        jpeg_add_quant_table (&info, table, ones.data(), 100, TRUE);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (!script.empty())
    {
        info.scan_info = script.data();
        info.num_scans = (int) script.size();
    }

    const auto columns = (JDIMENSION) (width + DCTSIZE - 1) / DCTSIZE;
    const auto rows = (JDIMENSION) (height + DCTSIZE - 1) / DCTSIZE;
    auto* common = reinterpret_cast<j_common_ptr> (&info);
    jvirt_barray_ptr coefficients[3] {};
    for (int c = 0; c < info.num_components; ++c)
        coefficients[c] = info.mem->request_virt_barray (common, JPOOL_IMAGE, TRUE, columns, rows, 1);
    info.mem->realize_virt_arrays (common);
    for (int c = 0; c < info.num_components; ++c)
        for (JDIMENSION row = 0; row < rows; ++row)
        {
            auto* blocks = info.mem->access_virt_barray (common, coefficients[c], row, 1, TRUE)[0];
            for (JDIMENSION column = 0; column < columns; ++column)
                std::memcpy (blocks[column], block, sizeof (JBLOCK));
        }

    jpeg_write_coefficients (&info, coefficients);
    return writer.finish();
}

/** A progressive JPEG of one component whose frame claims `side` x `side`
    pixels, behind a stray FF 00 (which libjpeg passes over) and followed by a
    comment that holds a frame header of 8 x 8 pixels; then the tables and a
    first DC scan whose data is that of a mid-grey picture of 64 x 64 pixels
    (a DC difference of zero, one bit, for each of its 64 blocks), and the end
    of the picture. 170 bytes. */
inline juce::MemoryBlock jpegWithHiddenFrame (int side)
{
    const auto hi = (juce::uint8) (side >> 8), lo = (juce::uint8) side;
    std::vector<juce::uint8> bytes = {
        0xff, 0xd8,                                                             // SOI
        0xff, 0x00, 0x00, 0x13,                                                 // no marker: FF 00 and two bytes
        0xff, 0xc2, 0x00, 0x0b, 0x08, hi, lo, hi, lo, 0x01, 0x01, 0x11, 0x00, // SOF2: side x side, grey
        0xff, 0xfe, 0x00, 0x10,                                                 // a comment of 14 bytes:
        0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0x00, // SOF0, 8 x 8
        0xff, 0xdb, 0x00, 0x43, 0x00,                                           // DQT 0, then 64 steps
    };
    bytes.insert (bytes.end(), 64, 1);
    for (const juce::uint8 tableClassAndId : { 0x00, 0x10 }) // DHT: DC 0 and AC 0, one 1-bit code for 0
    {
        const juce::uint8 table[] = { 0xff, 0xc4, 0x00, 0x14, tableClassAndId, 1 };
        bytes.insert (bytes.end(), table, table + sizeof (table));
        bytes.insert (bytes.end(), 15, 0);
        bytes.push_back (0);
    }
    const juce::uint8 dcScan[] = { 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00 }; // SOS: DC first
    bytes.insert (bytes.end(), dcScan, dcScan + sizeof (dcScan));
    bytes.insert (bytes.end(), 64 / 8, 0);
    bytes.insert (bytes.end(), { 0xff, 0xd9 }); // EOI
    return { bytes.data(), bytes.size() };
}

/** Where each scan of a JPEG lies: from the end of what comes before it (the
    frame header or the previous scan; tables for the scan included) to the
    end of its entropy-coded data. */
struct JpegScan
{
    size_t begin, end;
};

inline std::vector<JpegScan> scansOf (const juce::MemoryBlock& jpeg)
{
    const auto* b = static_cast<const juce::uint8*> (jpeg.getData());
    const size_t n = jpeg.getSize();
    std::vector<JpegScan> scans;
    size_t pos = 2, groupStart = 2;
    while (pos + 4 <= n && b[pos] == 0xff && b[pos + 1] != 0xd9)
    {
        const int marker = b[pos + 1];
        const size_t segmentEnd = pos + 2 + (size_t) ((b[pos + 2] << 8) | b[pos + 3]);
        if (marker != 0xda)
        {
            pos = segmentEnd;
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) // the frame header
                groupStart = pos;
            continue;
        }
        pos = segmentEnd;
        while (pos + 1 < n && !(b[pos] == 0xff && b[pos + 1] != 0 && (b[pos + 1] < 0xd0 || b[pos + 1] > 0xd7)))
            ++pos;
        scans.push_back ({ groupStart, pos });
        groupStart = pos;
    }
    return scans;
}

/** `jpeg` with its scan number `scan` (from 0) repeated `times` times more,
    right after itself: each copy again goes over the whole picture. libjpeg
    takes such a file with no more than a warning. */
inline juce::MemoryBlock withRepeatedScan (const juce::MemoryBlock& jpeg, int scan, int times)
{
    const auto scans = scansOf (jpeg);
    const auto& s = scans.at ((size_t) scan);
    const auto* b = static_cast<const char*> (jpeg.getData());
    juce::MemoryOutputStream result (jpeg.getSize() + (size_t) times * (s.end - s.begin));
    result.write (b, s.end);
    for (int i = 0; i < times; ++i)
        result.write (b + s.begin, s.end - s.begin);
    result.write (b + s.end, jpeg.getSize() - s.end);
    return result.getMemoryBlock();
}

/** The largest grey picture, progressive, each of whose blocks holds 2 in its
    last coefficient: a scan for the DC, one for the high bit of the last
    coefficient and one that refines it, that one then repeated 28 times more,
    so that the 31 scans and the making of the pixels go over as many blocks
    as a JPEG may (32 passes over the picture's blocks). Arithmetic-coded when
    `arithmetic` (a few hundred bytes), else Huffman-coded. */
inline juce::MemoryBlock refinedToTheBlockBound (bool arithmetic)
{
    JBLOCK block {};
    block[DCTSIZE2 - 1] = 2;
    const std::vector<jpeg_scan_info> script = { { 1, { 0 }, 0, 0, 0, 0 },
                                                 { 1, { 0 }, DCTSIZE2 - 1, DCTSIZE2 - 1, 0, 1 },
                                                 { 1, { 0 }, DCTSIZE2 - 1, DCTSIZE2 - 1, 1, 0 } };
    return withRepeatedScan (jpegOfBlocks (4096, 4096, true, block, arithmetic, script), 2, 28);
}

/** A progressive JPEG of `width` x `height` mid-grey pixels (one component
    when `grey`, else three) with `scans` scans: libjpeg's standard ones (six,
    or ten), then the last of them repeated. That one refines every AC
    coefficient of the picture, or of its brightness: a few dozen bytes that
    send the decoder over each block of the picture once more. */
inline juce::MemoryBlock manyScanJpeg (int width, int height, bool grey, int scans)
{
    const auto standard = libjpegOf (width, height, grey, [] (int, int) { return 0x808080u; });
    const auto count = (int) scansOf (standard).size();
    return withRepeatedScan (standard, count - 1, scans - count);
}
} // namespace PictureFixtures
