#include "PictureDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <zlib.h>

namespace
{
#if JUCE_LITTLE_ENDIAN
constexpr auto pngArgbFormat = PNG_FORMAT_BGRA;
constexpr auto jpegArgbSpace = JCS_EXT_BGRA;
#else
constexpr auto pngArgbFormat = PNG_FORMAT_ARGB;
constexpr auto jpegArgbSpace = JCS_EXT_ARGB;
#endif

/** Bounds-checked reads from the picture's bytes. */
struct Bytes
{
    const juce::uint8* data;
    size_t size;

    bool has (size_t pos, size_t count) const { return pos <= size && count <= size - pos; }
    int at (size_t pos) const { return data[pos]; }
    int bigEndian16 (size_t pos) const { return (at (pos) << 8) | at (pos + 1); }
    juce::int64 bigEndian32 (size_t pos) const { return ((juce::int64) bigEndian16 (pos) << 16) | bigEndian16 (pos + 2); }
    bool matches (size_t pos, const char* text, size_t length) const
    {
        return has (pos, length) && std::memcmp (data + pos, text, length) == 0;
    }
};

PictureDecoder::Size sized (juce::int64 width, juce::int64 height)
{
    // Beyond int counts as too large, like anything else beyond the limit.
    const auto clamp = [] (juce::int64 v) { return (int) juce::jmin<juce::int64> (v, std::numeric_limits<int>::max()); };
    return { clamp (width), clamp (height) };
}

bool isPng (const Bytes& b)
{
    return b.matches (0, "\x89PNG\r\n\x1a\n", 8);
}

bool isJpeg (const Bytes& b)
{
    return b.has (0, 3) && b.at (0) == 0xff && b.at (1) == 0xd8 && b.at (2) == 0xff;
}

/** The IHDR chunk, which must come first. */
std::optional<PictureDecoder::Size> readPngSize (const Bytes& b)
{
    if (!b.matches (12, "IHDR", 4) || !b.has (16, 8))
        return {};
    return sized (b.bigEndian32 (16), b.bigEndian32 (20));
}

bool stopAsked (const PictureDecoder::StopRequest& stopRequested)
{
    return stopRequested && stopRequested();
}

//==============================================================================
bool isChunk (const juce::uint8* type, const char* name)
{
    return std::memcmp (type, name, 4) == 0;
}

/** The chunks besides IHDR, PLTE, IDAT and IEND that libpng's simplified
    reader takes into account. It reads every other chunk before the image
    data too, and inflates compressed text: a few megabytes of it could keep
    it busy for minutes. */
bool isPictureChunk (const juce::uint8* type)
{
    for (auto* name : {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "bKGD"})
        if (isChunk (type, name))
            return true;
    return false;
}

/** The bits of each pixel of a PNG, as its header gives its depth and
    colour type; none for a PNG cut inside its header. */
int pngBitsPerPixel (const Bytes& b)
{
    if (!b.has (24, 2))
        return 0;
    const int depth = juce::jmin (b.at (24), 16);
    const int colourType = b.at (25);
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    return channels * depth;
}

/** Whether the image data of a PNG of a decodable size, filter bytes left
    aside, is within maxPngImageBytes. */
bool pngImageDataIsBounded (const Bytes& b, PictureDecoder::Size size)
{
    return (juce::int64) size.width * size.height * pngBitsPerPixel (b) <= PictureDecoder::maxPngImageBytes * 8;
}

/** How many bytes the image data of a PNG inflates to: every row of the
    picture (of each pass, when interlaced) with its filter byte. None for a
    PNG cut inside its header. */
juce::int64 pngImageDataSize (const Bytes& b)
{
    if (!b.has (24, 5))
        return 0;

    const auto width = (png_uint_32) b.bigEndian32 (16);
    const auto height = (png_uint_32) b.bigEndian32 (20);
    const int bits = pngBitsPerPixel (b);
    const auto rows = [&] (juce::int64 columns, juce::int64 count)
    {
        return columns > 0 && count > 0 ? count * (1 + (columns * bits + 7) / 8) : 0;
    };

    if (b.at (28) == 0)
        return rows (width, height);

    juce::int64 total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rows (PNG_PASS_COLS (width, pass), PNG_PASS_ROWS (height, pass));
    return total;
}

/** Inflates a PNG's image data as it comes, to see that it ends with the
    picture. libpng inflates it to its end, however long after the picture
    that is: 16 MiB could run on for 16 GiB. */
class PngImageDataCheck
{
public:
    explicit PngImageDataCheck (juce::int64 neededBytes) : allowed ((uLong) neededBytes + slack)
    {
        valid = inflateInit (&stream) == Z_OK;
    }

    ~PngImageDataCheck()
    {
        if (valid)
            inflateEnd (&stream);
    }

    /** Takes the next piece of image data; false when the data runs on past
        the picture or a stop was asked for. Data that is damaged is left to
        libpng to report. */
    bool take (const juce::uint8* data, size_t numBytes, const PictureDecoder::StopRequest& stopRequested)
    {
        stream.next_in = const_cast<Bytef*> (data);
        stream.avail_in = (uInt) numBytes;
        while (valid && stream.avail_in > 0)
        {
            if (stopAsked (stopRequested))
                return false;

            stream.next_out = scratch.data();
            stream.avail_out = (uInt) scratch.size();
            const int result = inflate (&stream, Z_NO_FLUSH);
            if (stream.total_out > allowed)
                return false;
            if (result != Z_OK)
            {
                // The end of the stream, or damage: nothing more to see.
                inflateEnd (&stream);
                valid = false;
            }
        }
        return true;
    }

private:
    /** What a stream may inflate to beyond the picture, which libpng then
        passes over with a warning. */
    static constexpr uLong slack = 65536;

    z_stream stream {};
    bool valid = false;
    const uLong allowed;
    std::vector<Bytef> scratch = std::vector<Bytef> (65536);
};

/** The PNG as libpng is to read it: the signature, then up to IEND the
    chunks that make the picture, the others left out. Empty when the PNG is
    refused: a chunk of a type no reader may pass over, image data that runs
    on past the picture, or a stop request. A PNG cut short ends in what is
    left of its last chunk, for libpng to judge; that chunk is checked on what
    it holds like any other, since libpng inflates the image data of a chunk
    as it reads it, before it finds the chunk unfinished. */
std::optional<std::vector<juce::uint8>> pngToRead (const Bytes& b, const PictureDecoder::StopRequest& stopRequested)
{
    std::vector<juce::uint8> kept (b.data, b.data + 8);
    kept.reserve (b.size);
    PngImageDataCheck imageData (pngImageDataSize (b));

    size_t pos = 8;
    // Length, type, data, CRC.
    while (b.has (pos, 8))
    {
        if (stopAsked (stopRequested))
            return {};

        const auto* type = b.data + pos + 4;
        const auto length = (size_t) b.bigEndian32 (pos);
        const bool finished = b.has (pos + 8, length) && b.has (pos + 8 + length, 4);
        const size_t end = finished ? pos + 12 + length : b.size;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return {};

        const bool critical = (type[0] & 0x20) == 0;
        const size_t dataBytes = juce::jmin (length, b.size - (pos + 8));
        if (isChunk (type, "IDAT") && !imageData.take (b.data + pos + 8, dataBytes, stopRequested))
            return {};
        if (critical && !isChunk (type, "IHDR") && !isChunk (type, "PLTE") && !isChunk (type, "IDAT")
            && !isChunk (type, "IEND"))
            return {};

        if (critical || isPictureChunk (type))
            kept.insert (kept.end(), b.data + pos, b.data + end);
        if (!finished || isChunk (type, "IEND"))
            return kept;
        pos = end;
    }

    // A chunk header cut short.
    kept.insert (kept.end(), b.data + pos, b.data + b.size);
    return kept;
}

/** The bytes libpng reads, through a stdio stream (libpng's simplified
    reader takes no other) that reads them 8 KiB at a time, each read first
    asking whether to stop. A stop is a read error, which the reader reports
    as a failure. */
struct PngSource
{
    const std::vector<juce::uint8>& bytes;
    const PictureDecoder::StopRequest& stopRequested;
    size_t position = 0;

    static ssize_t read (void* cookie, char* buffer, size_t wanted)
    {
        auto& source = *static_cast<PngSource*> (cookie);
        if (stopAsked (source.stopRequested))
            return -1;
        const auto n = std::min (wanted, source.bytes.size() - source.position);
        std::memcpy (buffer, source.bytes.data() + source.position, n);
        source.position += n;
        return (ssize_t) n;
    }
};

/** libpng's simplified reader catches its own errors. */
bool decodePng (const Bytes& b, PictureDecoder::Pixels& out, const PictureDecoder::StopRequest& stopRequested)
{
    const auto bytes = pngToRead (b, stopRequested);
    if (!bytes.has_value())
        return false;

    PngSource source { *bytes, stopRequested };
    cookie_io_functions_t io {};
    io.read = PngSource::read;
    auto* file = fopencookie (&source, "r", io);
    if (file == nullptr)
        return false;
    // Read 8 KiB at a time, each read asking. Unbuffered, glibc would read
    // a stream of these functions a byte at a time, a call and an ask each.
    std::setvbuf (file, nullptr, _IOFBF, 8192);

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    bool read = png_image_begin_read_from_stdio (&image, file) != 0;
    if (read && ((int) image.width != out.size.width || (int) image.height != out.size.height))
    {
        png_image_free (&image);
        read = false;
    }
    if (read)
    {
        image.format = pngArgbFormat;
        // Frees the reader whether it succeeds or not.
        read = png_image_finish_read (&image, nullptr, out.argb.data(), out.size.width * 4, nullptr) != 0;
    }
    std::fclose (file);
    if (!read)
        return false;

    const auto width = (size_t) out.size.width;
    for (size_t row = 0; row < (size_t) out.size.height; ++row)
    {
        if (stopAsked (stopRequested))
            return false;
        for (auto* pixel = out.argb.data() + row * width, *end = pixel + width; pixel != end; ++pixel)
        {
            const juce::uint32 alpha = *pixel >> 24;
            if (alpha == 255)
                continue;
            const auto premultiplied = [alpha] (juce::uint32 channel) { return (channel * alpha + 127) / 255; };
            *pixel = (alpha << 24) | (premultiplied ((*pixel >> 16) & 0xff) << 16)
                     | (premultiplied ((*pixel >> 8) & 0xff) << 8) | premultiplied (*pixel & 0xff);
        }
    }
    return true;
}

//==============================================================================
/** libjpeg's errors end in a jump back to the caller's setjmp, never in a
    return. */
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpBack (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

void keepQuiet (j_common_ptr) {}

/** libjpeg warns and goes on when the data of a scan runs out before its
    blocks do, making the rest of them from zeros. In the first scan that
    leaves blocks of the picture drawn from nothing (grey): no picture. Any
    other warning passes. */
void onWarning (j_common_ptr common, int level)
{
    if (level < 0 && common->err->msg_code == JWRN_HIT_MARKER
        && reinterpret_cast<j_decompress_ptr> (common)->input_scan_number <= 1)
        jumpBack (common);
}

/** A decompressor that reads `b` and jumps back to `errors.jump` on any
    error, or on the first scan's data running short. */
void startJpegRead (jpeg_decompress_struct& info, JpegErrors& errors, const Bytes& b)
{
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.emit_message = onWarning;
    errors.manager.output_message = keepQuiet;
    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, b.data, (unsigned long) b.size);
}

/** The blocks of 8 x 8 samples a scan of `count` components goes over, laid
    out as libjpeg lays them out: a scan of one component covers that
    component's blocks, a scan of several whole MCUs. */
juce::int64 blocksOfScan (const jpeg_decompress_struct& info, const jpeg_component_info* const* components, int count)
{
    int maxH = 1, maxV = 1;
    for (int c = 0; c < info.num_components; ++c)
    {
        maxH = juce::jmax (maxH, info.comp_info[c].h_samp_factor);
        maxV = juce::jmax (maxV, info.comp_info[c].v_samp_factor);
    }
    const auto roundUp = [] (juce::int64 n, juce::int64 d) { return (n + d - 1) / d; };
    const juce::int64 width = info.image_width, height = info.image_height;

    juce::int64 blocks = 0;
    for (int i = 0; i < count; ++i)
    {
        const juce::int64 h = components[i]->h_samp_factor, v = components[i]->v_samp_factor;
        blocks += count == 1 ? roundUp (width * h, maxH * DCTSIZE) * roundUp (height * v, maxV * DCTSIZE)
                             : roundUp (width, maxH * DCTSIZE) * h * roundUp (height, maxV * DCTSIZE) * v;
    }
    return blocks;
}

/** The blocks that making the pixels goes over: every block of the picture. */
juce::int64 blocksOfOutput (const jpeg_decompress_struct& info)
{
    juce::int64 blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
    {
        const jpeg_component_info* component = info.comp_info + c;
        blocks += blocksOfScan (info, &component, 1);
    }
    return blocks;
}

/** The bytes of a JPEG that libjpeg has not read yet. */
Bytes unread (const jpeg_decompress_struct& info)
{
    return { info.src->next_input_byte, info.src->bytes_in_buffer };
}

/** Whether the entropy-coded data of a scan, at the start of `b`, is there:
    at least one byte of it (every scan codes at least one block), ended by a
    marker other than a restart. Not so for a JPEG cut right after its first
    scan header or inside that scan's data, of which libjpeg would make the
    blocks that are missing from zeros: a whole grey picture out of a
    hundred bytes. */
bool hasScanData (const Bytes& b)
{
    bool data = false;
    for (size_t pos = 0; b.has (pos, 1);)
    {
        if (b.at (pos++) != 0xff)
        {
            data = true;
            continue;
        }
        while (b.has (pos, 1) && b.at (pos) == 0xff) // fill bytes
            ++pos;
        if (!b.has (pos, 1))
            return false;
        const int next = b.at (pos++);
        if (next == 0) // a data byte FF
            data = true;
        else if (next < 0xd0 || next > 0xd7) // not a restart
            return data;
    }
    return false;
}

/** What decoding a JPEG will ask of libjpeg. */
struct JpegWork
{
    PictureDecoder::Size size;
    /** Arithmetic coding: libjpeg decodes it a decision at a time, several
        times the work of a Huffman-coded block, and more the larger the
        coefficients, so that a block count says little of it. Pictures on
        the web are Huffman-coded; these are refused. */
    bool arithmetic = false;
    /** Whether the data of the first scan is there (hasScanData). */
    bool firstScanData = false;
    int scans = 0;
    /** Blocks gone over: by each scan, then by making the pixels. */
    juce::int64 blocks = 0;

    bool mayDecode() const
    {
        return size.isDecodable() && !arithmetic && firstScanData && scans <= PictureDecoder::maxJpegScans
               && blocks <= PictureDecoder::maxJpegBlocks;
    }
};

/** The work libjpeg knows of once it has read a JPEG's header: its first
    scan, and making the pixels. The frame header tells the coding. */
JpegWork workOfHeader (const jpeg_decompress_struct& info)
{
    return { sized (info.image_width, info.image_height), info.arith_code != FALSE, hasScanData (unread (info)), 1,
             blocksOfScan (info, info.cur_comp_info, info.comps_in_scan) + blocksOfOutput (info) };
}

/** Adds the scans after the first to `work`: the bytes that follow the
    header of the first scan are walked as libjpeg's marker reader and its
    entropy decoders will come to them. Bytes other than FF (a scan's data),
    FF 00 (a data byte FF) and fill bytes FF lead to the next marker;
    restart markers, and the invalid ones below C0 that libjpeg passes over
    inside a scan's data, have no length; the others libjpeg takes are
    passed over by their length, with a scan header counted with its
    components. The walk ends at the end of the picture or of the data, or at
    what would end libjpeg's decode (a second frame, an unknown marker, a
    damaged scan header), beyond which libjpeg does no work. */
void addLaterScans (const jpeg_decompress_struct& info, JpegWork& work)
{
    const Bytes b = unread (info);
    size_t pos = 0;
    for (;;)
    {
        int marker = 0;
        while (marker == 0)
        {
            while (b.has (pos, 1) && b.at (pos) != 0xff)
                ++pos;
            while (b.has (pos, 1) && b.at (pos) == 0xff)
                ++pos;
            if (!b.has (pos, 1))
                return;
            marker = b.at (pos++);
        }

        if (marker == 0xd9) // end of image
            return;
        if (marker < 0xc0 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (!b.has (pos, 2))
            return;
        const int length = b.bigEndian16 (pos);

        if (marker == 0xda) // start of scan
        {
            const int count = b.has (pos + 2, 1) ? b.at (pos + 2) : 0;
            if (count < 1 || count > MAX_COMPS_IN_SCAN || length != 2 * count + 6 || !b.has (pos, (size_t) length))
                return;
            const jpeg_component_info* components[MAX_COMPS_IN_SCAN] {};
            for (int i = 0; i < count; ++i)
            {
                for (int c = 0; c < info.num_components; ++c)
                    if (info.comp_info[c].component_id == b.at (pos + 3 + 2 * (size_t) i))
                        components[i] = info.comp_info + c;
                if (components[i] == nullptr)
                    return;
            }
            ++work.scans;
            work.blocks += blocksOfScan (info, components, count);
        }
        else
        {
            const bool tablesOrText = marker == 0xc4 || marker == 0xcc || marker == 0xdb || marker == 0xdc
                                      || marker == 0xdd || (marker >= 0xe0 && marker <= 0xef) || marker == 0xfe;
            if (!tablesOrText)
                return;
        }
        pos += (size_t) juce::jmax (length, 2);
    }
}

/** libjpeg's own reading of a JPEG's header, up to its first scan, and the
    work its scans will ask, counted before any is done. Empty when libjpeg
    cannot read the header. */
std::optional<JpegWork> readJpegWork (const Bytes& b)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return {};
    }

    startJpegRead (info, errors, b);
    jpeg_read_header (&info, TRUE);
    auto work = workOfHeader (info);
    addLaterScans (info, work);
    jpeg_destroy_decompress (&info);
    return work;
}

/** libjpeg's progress monitor, which it calls after it has read the header
    of each scan and before each row of blocks it reads of a scan or each row
    it writes. It counts the work of each scan as its header comes, and ends
    the decode the way an error does before a scan beyond the bounds, or when
    a stop is asked for. readJpegWork has counted the same work before, so
    this only holds where that count and libjpeg were to differ. */
struct JpegWatch
{
    jpeg_progress_mgr manager;
    const PictureDecoder::StopRequest* stopRequested;
    JpegWork work;

    static void check (j_common_ptr common)
    {
        const auto* info = reinterpret_cast<j_decompress_ptr> (common);
        auto* watch = reinterpret_cast<JpegWatch*> (common->progress);
        auto& work = watch->work;
        if (info->input_scan_number > work.scans)
        {
            work.blocks += (info->input_scan_number - work.scans)
                           * blocksOfScan (*info, info->cur_comp_info, info->comps_in_scan);
            work.scans = info->input_scan_number;
        }
        if (!work.mayDecode() || stopAsked (*watch->stopRequested))
            jumpBack (common);
    }
};

/** No C++ object is made or destroyed between setjmp and any longjmp here:
    `out` is sized before, and only its memory is written through libjpeg.
    The stop request is called, and returns, inside the progress monitor. */
bool decodeJpeg (const Bytes& b, PictureDecoder::Pixels& out, const PictureDecoder::StopRequest& stopRequested)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    JpegWatch watch {};
    watch.manager.progress_monitor = JpegWatch::check;
    watch.stopRequested = &stopRequested;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    startJpegRead (info, errors, b);
    jpeg_read_header (&info, TRUE);
    // The size and coding are checked before jpeg_start_decompress, which
    // allocates the coefficients of the whole picture when it has several
    // scans.
    watch.work = workOfHeader (info);
    bool complete = (int) info.image_width == out.size.width && (int) info.image_height == out.size.height
                    && watch.work.mayDecode();
    if (complete)
    {
        info.progress = &watch.manager;
        info.out_color_space = jpegArgbSpace;
        jpeg_start_decompress (&info);
        complete = (int) info.output_width == out.size.width && (int) info.output_height == out.size.height;
    }
    while (complete && info.output_scanline < info.output_height)
    {
        auto* row = reinterpret_cast<JSAMPROW> (out.argb.data() + (size_t) info.output_scanline * (size_t) out.size.width);
        complete = jpeg_read_scanlines (&info, &row, 1) == 1;
    }

    if (complete)
        jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return complete;
}
} // namespace

bool PictureDecoder::Size::isDecodable() const
{
    return width > 0 && height > 0 && (juce::int64) width * height <= maxPixels;
}

std::optional<PictureDecoder::Size> PictureDecoder::readSize (const void* data, size_t numBytes)
{
    const Bytes b { static_cast<const juce::uint8*> (data), data != nullptr ? numBytes : 0 };
    if (isPng (b))
        return readPngSize (b);
    if (isJpeg (b))
    {
        if (const auto work = readJpegWork (b))
            return work->size;
    }
    return {};
}

std::optional<PictureDecoder::Pixels> PictureDecoder::decode (const void* data, size_t numBytes,
                                                             const StopRequest& stopRequested)
{
    const Bytes b { static_cast<const juce::uint8*> (data), data != nullptr ? numBytes : 0 };
    std::optional<Size> size;
    if (isPng (b))
        size = readPngSize (b);
    else if (isJpeg (b))
    {
        if (const auto work = readJpegWork (b); work.has_value() && work->mayDecode())
            size = work->size;
    }
    if (!size.has_value() || !size->isDecodable() || (isPng (b) && !pngImageDataIsBounded (b, *size)))
        return {};

    Pixels pixels { *size, std::vector<juce::uint32> ((size_t) size->width * (size_t) size->height) };
    const bool decoded = isPng (b) ? decodePng (b, pixels, stopRequested) : decodeJpeg (b, pixels, stopRequested);
    if (!decoded)
        return {};
    return pixels;
}
