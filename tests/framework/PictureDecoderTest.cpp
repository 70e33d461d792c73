#include "PictureDecoder.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
juce::Image noise (int width, int height, int seed, bool translucent = false)
{
    juce::Random random (seed);
    juce::Image picture (juce::Image::ARGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto alpha = translucent ? (juce::uint32) random.nextInt (256) : 255u;
            picture.setPixelAt (x, y, juce::Colour ((alpha << 24) | (juce::uint32) random.nextInt (0x1000000)));
        }
    return picture;
}

struct Sample
{
    const char* name;
    juce::MemoryBlock bytes;
};

/** Small pictures of every kind the decoder takes. */
std::vector<Sample> samples()
{
    using namespace PictureFixtures;
    return {
        {"opaque PNG", pngOf (noise (13, 9, 1))},
        {"PNG without alpha", pngOf (noise (13, 9, 2).convertedToFormat (juce::Image::RGB))},
        {"translucent PNG", pngOf (noise (9, 13, 3, true))},
        {"1-bit grey PNG", blankPng (70, 3)},
        {"JPEG", jpegOf (noise (16, 8, 4))},
    };
}

/** The decoder's pixels as a picture, to compare with JUCE's. */
juce::Image toImage (const PictureDecoder::Pixels& pixels)
{
    juce::Image image (juce::Image::ARGB, pixels.size.width, pixels.size.height, false);
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < bits.height; ++y)
        std::memcpy (bits.getLinePointer (y), pixels.argb.data() + (size_t) (y * bits.width), (size_t) bits.width * 4);
    return image;
}
} // namespace

TEST (PictureDecoder, DecodesAnIntactPictureAsJuceDoes)
{
    for (const auto& s : samples())
    {
        SCOPED_TRACE (s.name);
        const auto expected = juce::ImageFileFormat::loadFrom (s.bytes.getData(), s.bytes.getSize());
        ASSERT_TRUE (expected.isValid());

        const auto size = PictureDecoder::readSize (s.bytes.getData(), s.bytes.getSize());
        ASSERT_TRUE (size.has_value());
        EXPECT_EQ (size->width, expected.getWidth());
        EXPECT_EQ (size->height, expected.getHeight());

        const auto pixels = PictureDecoder::decode (s.bytes.getData(), s.bytes.getSize());
        ASSERT_TRUE (pixels.has_value());
        const auto decoded = toImage (*pixels);
        ASSERT_EQ (decoded.getBounds(), expected.getBounds());
        const auto expectedArgb = expected.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData a (decoded, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (expectedArgb, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                // Premultiplied, as JUCE keeps them; rounding may differ by one.
                const auto p = *reinterpret_cast<const juce::PixelARGB*> (a.getPixelPointer (x, y));
                const auto q = *reinterpret_cast<const juce::PixelARGB*> (b.getPixelPointer (x, y));
                ASSERT_EQ (p.getAlpha(), q.getAlpha()) << x << "," << y;
                ASSERT_NEAR (p.getRed(), q.getRed(), 1) << x << "," << y;
                ASSERT_NEAR (p.getGreen(), q.getGreen(), 1) << x << "," << y;
                ASSERT_NEAR (p.getBlue(), q.getBlue(), 1) << x << "," << y;
            }
    }
}

TEST (PictureDecoder, RefusesDamagedForeignAndOversizedPicturesWithoutHarm)
{
    using namespace PictureFixtures;
    const auto damaged = [] (juce::MemoryBlock bytes, size_t from, size_t step)
    {
        for (size_t i = from; i < bytes.getSize(); i += step)
            bytes[i] = (char) 0xff;
        return bytes;
    };
    const auto png = pngOf (noise (40, 40, 5));
    const auto jpeg = jpegOf (noise (64, 64, 6));
    juce::MemoryBlock halfPng (png.getData(), png.getSize() / 2);
    const juce::String text ("<html>not found</html>");

    // JUCE's own decoders end the process on the first two kinds of damage.
    const Sample refused[] = {
        {"PNG cut in half", halfPng},
        {"PNG with damaged pixel data", damaged (png, png.getSize() / 2, png.getSize())},
        {"JPEG with its scan data overwritten", damaged (jpeg, 200, 7)},
        {"JPEG cut before its frame", juce::MemoryBlock (jpeg.getData(), 30)},
        {"GIF", gifOf (3, 2)},
        {"text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())},
        {"PNG of more pixels than may be decoded", blankPng (4097, 4096)},
        {"nothing", {}},
    };
    for (const auto& s : refused)
    {
        SCOPED_TRACE (s.name);
        EXPECT_FALSE (PictureDecoder::decode (s.bytes.getData(), s.bytes.getSize()).has_value());
    }
}

TEST (PictureDecoder, ACutPictureGivesItsSizeAndPixelsOrNothingAndIsNeverReadBeyond)
{
    // Copied into blocks of exactly the cut length, so that reading past it
    // is a heap overflow the sanitizer build stops on.
    for (const auto& s : samples())
    {
        SCOPED_TRACE (s.name);
        const auto full = PictureDecoder::readSize (s.bytes.getData(), s.bytes.getSize());
        ASSERT_TRUE (full.has_value());
        for (size_t n = 0; n < s.bytes.getSize(); ++n)
        {
            const std::unique_ptr<char[]> cut (new char[juce::jmax<size_t> (n, 1)]);
            std::memcpy (cut.get(), s.bytes.getData(), n);
            if (const auto size = PictureDecoder::readSize (cut.get(), n))
            {
                ASSERT_TRUE (size->width == full->width && size->height == full->height) << n << " bytes";
            }
            if (const auto pixels = PictureDecoder::decode (cut.get(), n))
            {
                ASSERT_TRUE (pixels->size.width == full->width && pixels->size.height == full->height
                             && pixels->argb.size() == (size_t) full->width * (size_t) full->height)
                    << n << " bytes";
            }
        }
    }
    EXPECT_FALSE (PictureDecoder::readSize (nullptr, 100).has_value());
}

TEST (PictureDecoder, DecodesUpToItsPixelLimitWhateverTheShape)
{
    const int maxInt = std::numeric_limits<int>::max();
    struct Case
    {
        int width, height;
        bool decodable;
    };
    const Case cases[] = {
        {4096, 4096, true},      {4097, 4096, false}, {1 << 24, 1, true}, {(1 << 24) + 1, 1, false},
        {maxInt, maxInt, false}, {0, 10, false},      {10, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ ((PictureDecoder::Size { c.width, c.height }.isDecodable()), c.decodable) << c.width << " x " << c.height;
}
