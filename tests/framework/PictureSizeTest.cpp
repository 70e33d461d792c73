/*
 * Compares the size PictureSize::read takes from a picture's bytes with the size JUCE's own
 * decoder gives, on small pictures built in memory. The same samples are then cut at each shorter
 * length, where no answer is accepted but a wrong one is not. The last test pins the pixel limit
 * behind isDecodable().
 */
#include "PictureSize.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::Image checkerboard (int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt (x, y, ((x + y) & 1) != 0 ? juce::Colours::white : juce::Colours::darkred);
    return picture;
}

struct Sample
{
    const char* name;
    juce::MemoryBlock bytes;
};

std::vector<Sample> samples()
{
    using namespace PictureFixtures;
    // Width and height differ in each sample, so a reader that swaps them fails. A height of 300
    // (0x012c) also needs more than the lowest byte of the PNG's field.
    return {
        {"PNG with alpha", pngOf (checkerboard (37, 21))},
        {"PNG without alpha", pngOf (juce::Image (juce::Image::RGB, 5, 300, true))},
        {"1-bit grey PNG", blankPng (70, 3)},
        {"JPEG", jpegOf (checkerboard (64, 17))},
        {"GIF larger than its screen", gifOf (3, 2)},
    };
}
} // namespace

TEST (PictureSize, ReadsTheSizeJuceDecodes)
{
    for (const auto& s : samples())
    {
        SCOPED_TRACE (s.name);
        const auto decoded = juce::ImageFileFormat::loadFrom (s.bytes.getData(), s.bytes.getSize());
        ASSERT_TRUE (decoded.isValid());

        const auto size = PictureSize::read (s.bytes.getData(), s.bytes.getSize());
        ASSERT_TRUE (size.has_value());
        EXPECT_EQ (size->width, decoded.getWidth());
        EXPECT_EQ (size->height, decoded.getHeight());
    }
}

TEST (PictureSize, ACutPictureGivesItsSizeOrNothingAndIsNeverReadBeyond)
{
    // Copied into blocks of exactly the cut length, so that reading past it
    // is a heap overflow the sanitizer build stops on.
    for (const auto& s : samples())
    {
        SCOPED_TRACE (s.name);
        const auto full = PictureSize::read (s.bytes.getData(), s.bytes.getSize());
        ASSERT_TRUE (full.has_value());
        for (size_t n = 0; n < s.bytes.getSize(); ++n)
        {
            // For n = 0 the block still has one byte, while the length passed to read() stays 0.
            const std::unique_ptr<char[]> cut (new char[juce::jmax<size_t> (n, 1)]);
            std::memcpy (cut.get(), s.bytes.getData(), n);
            if (const auto size = PictureSize::read (cut.get(), n))
                EXPECT_TRUE (size->width == full->width && size->height == full->height) << n << " bytes";
        }
    }

    const juce::String text ("<html>not found</html>");
    EXPECT_FALSE (PictureSize::read (text.toRawUTF8(), text.getNumBytesAsUTF8()).has_value());
    // A null pointer must give nothing even though the length claims 100 bytes.
    EXPECT_FALSE (PictureSize::read (nullptr, 100).has_value());
}

TEST (PictureSize, DecodesUpToItsPixelLimitWhateverTheShape)
{
    const int maxInt = std::numeric_limits<int>::max();
    struct Case
    {
        int width, height;
        bool decodable;
    };
    // The limit is a pixel count: 4096 x 4096 is 1 << 24 and passes, 4097 x 4096 is 4096 pixels
    // over. The product of two maxInt sides does not fit in an int.
    const Case cases[] = {
        {4096, 4096, true},    {4097, 4096, false}, {1 << 24, 1, true}, {(1 << 24) + 1, 1, false},
        {maxInt, maxInt, false}, {0, 10, false},      {10, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ ((PictureSize { c.width, c.height }.isDecodable()), c.decodable) << c.width << " x " << c.height;
}
