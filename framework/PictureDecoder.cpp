#include "PictureDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>
#include <png.h>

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

/** The markers up to the first start-of-frame, which holds the size. */
std::optional<PictureDecoder::Size> readJpegSize (const Bytes& b)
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
            return b.has (pos + 5, 4) ? std::optional (sized (b.bigEndian16 (pos + 7), b.bigEndian16 (pos + 5)))
                                      : std::nullopt;
        if (length < 2)
            return {};
        pos += 2 + (size_t) length;
    }
    return {};
}

/** libpng's simplified reader catches its own errors. */
bool decodePng (const Bytes& b, PictureDecoder::Pixels& out)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&image, b.data, b.size) == 0)
        return false;

    if ((int) image.width != out.size.width || (int) image.height != out.size.height)
    {
        png_image_free (&image);
        return false;
    }

    image.format = pngArgbFormat;
    // Frees the reader whether it succeeds or not.
    if (png_image_finish_read (&image, nullptr, out.argb.data(), out.size.width * 4, nullptr) == 0)
        return false;

    for (auto& pixel : out.argb)
    {
        const juce::uint32 alpha = pixel >> 24;
        if (alpha == 255)
            continue;
        const auto premultiplied = [alpha] (juce::uint32 channel) { return (channel * alpha + 127) / 255; };
        pixel = (alpha << 24) | (premultiplied ((pixel >> 16) & 0xff) << 16) | (premultiplied ((pixel >> 8) & 0xff) << 8)
                | premultiplied (pixel & 0xff);
    }
    return true;
}

/** libjpeg's errors end in a jump back to decodeJpeg, never in a return. */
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

/** No C++ object is made or destroyed between setjmp and any longjmp here:
    `out` is sized before, and only its memory is written through libjpeg. */
bool decodeJpeg (const Bytes& b, PictureDecoder::Pixels& out)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.output_message = keepQuiet;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, b.data, (unsigned long) b.size);
    jpeg_read_header (&info, TRUE);
    info.out_color_space = jpegArgbSpace;
    jpeg_start_decompress (&info);

    bool complete = (int) info.output_width == out.size.width && (int) info.output_height == out.size.height;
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
        return readJpegSize (b);
    return {};
}

std::optional<PictureDecoder::Pixels> PictureDecoder::decode (const void* data, size_t numBytes)
{
    const auto size = readSize (data, numBytes);
    if (!size.has_value() || !size->isDecodable())
        return {};

    const Bytes b { static_cast<const juce::uint8*> (data), numBytes };
    Pixels pixels { *size, std::vector<juce::uint32> ((size_t) size->width * (size_t) size->height) };
    const bool decoded = isPng (b) ? decodePng (b, pixels) : decodeJpeg (b, pixels);
    if (!decoded)
        return {};
    return pixels;
}
