#include "PictureDecoder.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

/** The colours of a picture, as PictureFixtures::libjpegOf takes them. */
std::function<juce::uint32 (int, int)> coloursOf (const juce::Image& picture)
{
    return [picture] (int x, int y) { return picture.getPixelAt (x, y).getARGB() & 0xffffffu; };
}

/** Small pictures of every kind the decoder takes. */
std::vector<Sample> samples()
{
    using namespace PictureFixtures;
    return {
        {"opaque PNG", pngOf (noise (13, 9, 1))},
        {"PNG without alpha", pngOf (noise (13, 9, 2).convertedToFormat (juce::Image::RGB))},
        {"translucent PNG", pngOf (noise (9, 13, 3, true))},
        {"interlaced translucent PNG", libpngOf (noise (13, 9, 7, true), true)},
        {"1-bit grey PNG", blankPng (70, 3)},
        {"JPEG", jpegOf (noise (16, 8, 4))},
        {"progressive JPEG", libjpegOf (16, 8, false, coloursOf (noise (16, 8, 8)))},
        {"grey progressive JPEG", libjpegOf (13, 9, true, coloursOf (noise (13, 9, 9)))},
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

TEST (PictureDecoder, RefusesAJpegOfMoreScansThanAnyEncoderWrites)
{
    using PictureFixtures::manyScanJpeg;
    constexpr int limit = PictureDecoder::maxJpegScans;

    // A legal script with a scan of its own for every coefficient.
    std::vector<jpeg_scan_info> scanPerCoefficient { { 1, { 0 }, 0, 0, 0, 0 } };
    for (int k = 1; k < DCTSIZE2; ++k)
        scanPerCoefficient.push_back ({ 1, { 0 }, k, k, 0, 0 });

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"grey, libjpeg's standard scans", manyScanJpeg (64, 48, true, 6), true},
        {"colour, libjpeg's standard scans", manyScanJpeg (64, 48, false, 10), true},
        {"a scan per coefficient",
         PictureFixtures::libjpegOf (64, 48, true, coloursOf (noise (64, 48, 10)), true, scanPerCoefficient), true},
        {"grey, as many scans as allowed", manyScanJpeg (64, 48, true, limit), true},
        {"colour, as many scans as allowed", manyScanJpeg (64, 48, false, limit), true},
        {"grey, one scan more", manyScanJpeg (64, 48, true, limit + 1), false},
        {"colour, one scan more", manyScanJpeg (64, 48, false, limit + 1), false},
        {"10,000 scans", manyScanJpeg (64, 48, true, 10000), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GE ((int) PictureFixtures::scansOf (c.bytes).size(), 6);
        const auto pixels = PictureDecoder::decode (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (pixels.has_value(), c.decodes);
    }
}

TEST (PictureDecoder, AStopRequestEndsTheDecodeAtOnceWithNothing)
{
    using namespace PictureFixtures;
    const auto picture = noise (200, 150, 11, true);
    const Sample cases[] = {
        {"progressive JPEG", libjpegOf (200, 150, false, coloursOf (picture))},
        {"baseline JPEG", libjpegOf (200, 150, false, coloursOf (picture), false)},
        {"PNG", libpngOf (picture, false)},
        {"interlaced PNG", libpngOf (picture, true)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int asked = 0;
        ASSERT_TRUE (PictureDecoder::decode (c.bytes.getData(), c.bytes.getSize(), [&]
                                             {
                                                 ++asked;
                                                 return false;
                                             }));
        ASSERT_GE (asked, 4) << "the decode hardly asks whether to stop";

        // Told to stop anywhere along the way (every stage of the decode
        // asks), it gives nothing and asks no more.
        for (int stopAt = 1; stopAt <= asked; stopAt += juce::jmax (1, asked / 40))
        {
            int askedAgain = 0;
            const auto stopped = PictureDecoder::decode (c.bytes.getData(), c.bytes.getSize(),
                                                         [&] { return ++askedAgain >= stopAt; });
            EXPECT_FALSE (stopped.has_value()) << "stopped at " << stopAt << " of " << asked;
            EXPECT_EQ (askedAgain, stopAt);
        }
    }
}

TEST (PictureDecoder, ReadsOfAPngOnlyWhatMakesItsPicture)
{
    using PictureFixtures::pngOfRows;
    using Chunks = std::vector<std::pair<const char*, juce::MemoryBlock>>;
    using PictureFixtures::bytesOf;
    const auto be32 = [&] (juce::uint32 v)
    { return bytesOf ({ (int) (v >> 24), (int) (v >> 16), (int) (v >> 8), (int) v }); };
    const juce::MemoryBlock greyRow = bytesOf ({ 128, 128, 128, 128 });
    const juce::MemoryBlock indexRow (4, true);

    // Chunks that say nothing about the picture: text of every kind (the
    // compressed one would inflate to 8 MiB) and a private chunk.
    const Chunks words = { { "tEXt", bytesOf ({ 'k', 0, 'v' }) },
                           { "zTXt", PictureFixtures::compressedText (8 << 20) },
                           { "iTXt", bytesOf ({ 'k', 0, 0, 0, 0, 0, 'v' }) },
                           { "prVt", bytesOf ({ 1, 2, 3 }) } };

    struct Case
    {
        const char* name;
        int depth, colourType;
        juce::MemoryBlock row;
        Chunks chunks;
        juce::uint32 firstPixel; // premultiplied ARGB
    };
    const Case cases[] = {
        {"grey", 8, 0, greyRow, {}, 0xff808080u},
        // Linear light, brought to the display's curve (gamma 2.2).
        {"grey of linear gamma", 8, 0, greyRow, { { "gAMA", be32 (100000) } }, 0xffbababau},
        {"a palette with a translucent entry", 8, 3, indexRow,
         { { "PLTE", bytesOf ({ 255, 0, 0 }) }, { "tRNS", bytesOf ({ 128 }) } }, 0x80800000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto withWords = words;
        withWords.insert (withWords.begin() + 1, c.chunks.begin(), c.chunks.end());
        for (const auto& png : { pngOfRows (4, 3, c.depth, c.colourType, c.row, c.chunks),
                                 pngOfRows (4, 3, c.depth, c.colourType, c.row, withWords) })
        {
            const auto pixels = PictureDecoder::decode (png.getData(), png.getSize());
            ASSERT_TRUE (pixels.has_value());
            for (const int shift : { 24, 16, 8, 0 })
                EXPECT_NEAR ((int) (pixels->argb[0] >> shift) & 0xff, (int) (c.firstPixel >> shift) & 0xff, 1) << shift;
        }
    }

    struct Verdict
    {
        const char* name;
        juce::MemoryBlock png;
        bool decodes;
    };
    const Verdict verdicts[] = {
        {"an unknown chunk the picture would need", pngOfRows (4, 3, 8, 0, greyRow, { { "QUIT", bytesOf ({ 1 }) } }),
         false},
        // A little more than the picture, which libpng passes over.
        {"image data that runs on for a few bytes", pngOfRows (4, 3, 8, 0, greyRow, {}, 100), true},
        // The data would inflate for as long as it lasts: 16 MiB of it to 16 GiB.
        {"image data that runs on for 64 MiB", pngOfRows (4, 3, 8, 0, greyRow, {}, (size_t) 64 << 20), false},
    };
    for (const auto& v : verdicts)
    {
        SCOPED_TRACE (v.name);
        EXPECT_EQ (PictureDecoder::decode (v.png.getData(), v.png.getSize()).has_value(), v.decodes);
    }
}

namespace
{
/** How often a decode asks whether to stop, when told to at the first ask:
    none means the decode was refused before libjpeg or libpng started on the
    picture. */
int asksBeforeStopping (const juce::MemoryBlock& bytes)
{
    int asked = 0;
    const auto pixels = PictureDecoder::decode (bytes.getData(), bytes.getSize(), [&]
                                                {
                                                    ++asked;
                                                    return true;
                                                });
    EXPECT_FALSE (pixels.has_value());
    return asked;
}

/** The marker of a JPEG's frame header (SOF0 to SOF15), found segment by
    segment from the start; none when there is none. */
int frameMarkerOf (const juce::MemoryBlock& jpeg)
{
    const auto* b = static_cast<const juce::uint8*> (jpeg.getData());
    for (size_t pos = 2; pos + 4 <= jpeg.getSize() && b[pos] == 0xff; pos += 2 + (size_t) ((b[pos + 2] << 8) | b[pos + 3]))
    {
        const int marker = b[pos + 1];
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return marker;
    }
    return 0;
}

/** `jpeg` with `bytes` inserted right after the data of its scan number
    `scan` (from 0), before the marker that follows. */
juce::MemoryBlock withBytesAfterScan (const juce::MemoryBlock& jpeg, int scan, const juce::MemoryBlock& bytes)
{
    const auto at = PictureFixtures::scansOf (jpeg).at ((size_t) scan).end;
    juce::MemoryBlock result (jpeg.getData(), at);
    result.append (bytes.getData(), bytes.getSize());
    result.append (static_cast<const char*> (jpeg.getData()) + at, jpeg.getSize() - at);
    return result;
}
} // namespace

TEST (PictureDecoder, RefusesAJpegWhoseFrameLibjpegFindsBehindAStrayFF00BeforeStartingOnIt)
{
    // libjpeg passes over the FF 00 and the bytes after it, takes the frame
    // that follows and skips the comment with the frame of 8 x 8 pixels. Once
    // started, it would allocate the coefficients of the whole picture (2 GiB
    // at 32768) and go over them.
    struct Case
    {
        int side;
        bool decodes;
    };
    for (const auto c : { Case { 16384, false }, Case { 32768, false }, Case { 65500, false }, Case { 64, true } })
    {
        SCOPED_TRACE (c.side);
        const auto jpeg = PictureFixtures::jpegWithHiddenFrame (c.side);
        ASSERT_EQ (jpeg.getSize(), 170u);

        const auto size = PictureDecoder::readSize (jpeg.getData(), jpeg.getSize());
        ASSERT_TRUE (size.has_value());
        EXPECT_EQ (size->width, c.side);
        EXPECT_EQ (size->height, c.side);

        if (c.decodes)
        {
            // The data of a mid-grey picture of this size.
            const auto pixels = PictureDecoder::decode (jpeg.getData(), jpeg.getSize());
            EXPECT_TRUE (pixels.has_value() && pixels->argb[0] == 0xff808080u);
        }
        else
            EXPECT_EQ (asksBeforeStopping (jpeg), 0) << "libjpeg was started on the picture";
    }
}

TEST (PictureDecoder, RefusesAJpegWhoseScansWouldGoOverMoreBlocksThanItsBoundBeforeAnyIsDecoded)
{
    using namespace PictureFixtures;
    const auto grey = [] (int, int) { return 0x808080u; };

    // libjpeg's standard scans for colour: two over all three components
    // (DC), eight over one, then the pixels over all three: 17 passes over
    // the 512 x 512 blocks of a component of the largest picture. Each repeat
    // of its last scan (brightness) goes over one component once more.
    const auto colour = libjpegOf (4096, 4096, false, grey);
    ASSERT_EQ (scansOf (colour).size(), 10u);
    constexpr juce::int64 pass = 512 * 512;
    static_assert (PictureDecoder::maxJpegBlocks == 32 * pass);
    const auto greyOf64Scans = manyScanJpeg (4096, 4096, true, 64);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool started;
    };
    const Case cases[] = {
        {"largest colour picture, baseline", libjpegOf (4096, 4096, false, grey, false), true},
        {"largest colour picture, libjpeg's standard scans", colour, true},
        {"largest colour picture, 25 scans: as many blocks as allowed", withRepeatedScan (colour, 9, 15), true},
        {"largest colour picture, 26 scans", withRepeatedScan (colour, 9, 16), false},
        {"largest grey picture, 64 scans", greyOf64Scans, false},
        {"largest grey picture, 65 scans", withRepeatedScan (greyOf64Scans, 63, 1), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (asksBeforeStopping (c.bytes) > 0, c.started);
    }

    // At the bound exactly, the decode runs to its end: 63 scans over one
    // component of 512 x 256 blocks, and the pixels.
    std::vector<jpeg_scan_info> script { { 1, { 0 }, 0, 0, 0, 0 } };
    for (int k = 1; k < 62; ++k)
        script.push_back ({ 1, { 0 }, k, k, 0, 0 });
    script.push_back ({ 1, { 0 }, 62, 63, 0, 0 });
    const auto atBound = libjpegOf (4096, 2048, true, grey, true, script);
    ASSERT_EQ (scansOf (atBound).size(), 63u);
    EXPECT_TRUE (PictureDecoder::decode (atBound.getData(), atBound.getSize()).has_value());
    EXPECT_EQ (asksBeforeStopping (withRepeatedScan (atBound, 62, 1)), 0);
}

TEST (PictureDecoder, CountsAJpegsScansAsLibjpegComesToThem)
{
    // Between two scans, bytes that libjpeg passes over on its way to the
    // next marker, or that it skips as a segment's content.
    using PictureFixtures::bytesOf;
    const auto allowed = PictureFixtures::manyScanJpeg (64, 48, true, PictureDecoder::maxJpegScans);
    const auto oneMore = PictureFixtures::manyScanJpeg (64, 48, true, PictureDecoder::maxJpegScans + 1);
    const auto lastScan = PictureFixtures::scansOf (allowed).back();
    const auto lastScanSize = lastScan.end - lastScan.begin;
    juce::MemoryBlock scanInAComment = bytesOf ({ 0xff, 0xfe, 0, (int) lastScanSize + 2 });
    scanInAComment.append (static_cast<const char*> (allowed.getData()) + lastScan.begin, lastScanSize);

    struct Case
    {
        const char* name;
        juce::MemoryBlock between;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"fill bytes", bytesOf ({ 0xff, 0xff, 0xff })},
        {"FF 00 and stray bytes", bytesOf ({ 0xff, 0x00, 0x00, 0x13 })},
        {"stray bytes with FF 00 and fill bytes", bytesOf ({ 0x12, 0xff, 0xff, 0x00, 0x34, 0xff, 0x00 })},
        {"restart markers", bytesOf ({ 0xff, 0xd0, 0xff, 0xd7 })},
        {"an application segment", bytesOf ({ 0xff, 0xe5, 0x00, 0x06, 0xff, 0xda, 0x00, 0x08 })},
        {"a scan in a comment", scanInAComment},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto most = withBytesAfterScan (allowed, 30, c.between);
        EXPECT_TRUE (PictureDecoder::decode (most.getData(), most.getSize()).has_value());
        EXPECT_EQ (asksBeforeStopping (withBytesAfterScan (oneMore, 30, c.between)), 0);
    }
}

TEST (PictureDecoder, BoundsTheImageDataOfAPngCutInsideItsChunkAsOfAWholeChunk)
{
    // An 8 x 8 grey picture whose image data runs on in zeros; cut, its
    // chunk's length says 1000 bytes more than follow, and no CRC or IEND
    // comes. libpng inflates what it reads of the chunk before it finds the
    // chunk cut short. Each ask of the stop request stands for a read of at
    // most 8 KiB by libpng, or 64 KiB inflated by the decoder's own check.
    for (const size_t trailing : { (size_t) 0, (size_t) 256 << 20 })
    {
        SCOPED_TRACE (trailing);
        const auto whole = PictureFixtures::pngOfRows (8, 8, 8, 0, juce::MemoryBlock (8, true), {}, trailing);
        const auto cut = PictureFixtures::withUnfinishedImageData (whole, 1000);
        int wholeAsks = 0, cutAsks = 0;
        const auto wholePixels = PictureDecoder::decode (whole.getData(), whole.getSize(), [&]
                                                         {
                                                             ++wholeAsks;
                                                             return false;
                                                         });
        EXPECT_EQ (wholePixels.has_value(), trailing == 0);
        EXPECT_FALSE (PictureDecoder::decode (cut.getData(), cut.getSize(), [&]
                                              {
                                                  ++cutAsks;
                                                  return false;
                                              }).has_value());
        EXPECT_LE (cutAsks, wholeAsks) << "more of the cut chunk was read or inflated than of the whole one";
    }
}

TEST (PictureDecoder, RefusesAnArithmeticCodedJpegFromItsFrameHeaderBeforeDecodingAny)
{
    // libjpeg decodes arithmetic coding a decision at a time: the largest
    // picture at the block bound, a few hundred bytes, took seconds, and
    // large coefficients take many decisions each. Its Huffman-coded twin of
    // each case is decoded as ever.
    using PictureFixtures::jpegOfBlocks;
    JBLOCK shades {};
    for (const int k : { 0, 1, 8, 9, 17, 63 })
        shades[k] = (JCOEF) (k % 2 == 0 ? 40 - k : k - 30);
    const std::vector<jpeg_scan_info> script = { { 1, { 0 }, 0, 0, 0, 1 },
                                                 { 1, { 0 }, 1, 63, 0, 1 },
                                                 { 1, { 0 }, 0, 0, 1, 0 },
                                                 { 1, { 0 }, 1, 63, 1, 0 } };
    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock (bool arithmetic)> jpeg;
    };
    const Case cases[] = {
        {"sequential, grey", [&] (bool a) { return jpegOfBlocks (64, 48, true, shades, a); }},
        {"sequential, colour", [&] (bool a) { return jpegOfBlocks (64, 48, false, shades, a); }},
        {"progressive, grey", [&] (bool a) { return jpegOfBlocks (64, 48, true, shades, a, script); }},
        {"the largest grey picture refined to the block bound", PictureFixtures::refinedToTheBlockBound},
    };
    for (const auto& c : cases)
        for (const bool arithmetic : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (arithmetic ? ", arithmetic" : ", Huffman"));
            const auto jpeg = c.jpeg (arithmetic);
            // The frame header says how the picture is coded: SOF9 and
            // SOF10 for arithmetic coding, SOF0 and SOF2 for Huffman.
            ASSERT_EQ (frameMarkerOf (jpeg) >= 0xc9, arithmetic);
            EXPECT_EQ (asksBeforeStopping (jpeg) > 0, !arithmetic);
        }
}

namespace
{
/** The first `numBytes` bytes of `jpeg`, then `tail`. */
juce::MemoryBlock cutAt (const juce::MemoryBlock& jpeg, size_t numBytes, const juce::MemoryBlock& tail = {})
{
    juce::MemoryBlock cut (jpeg.getData(), numBytes);
    cut.append (tail.getData(), tail.getSize());
    return cut;
}

/** Where the header of a JPEG's first scan ends and its data begins. */
size_t firstScanDataOf (const juce::MemoryBlock& jpeg)
{
    const auto* b = static_cast<const juce::uint8*> (jpeg.getData());
    size_t pos = 2;
    while (b[pos + 1] != 0xda)
        pos += 2 + (size_t) ((b[pos + 2] << 8) | b[pos + 3]);
    return pos + 2 + (size_t) ((b[pos + 2] << 8) | b[pos + 3]);
}

/** Whether a decode gives a picture, and how often it asked whether to stop. */
std::pair<bool, int> decodeCountingAsks (const juce::MemoryBlock& bytes)
{
    int asked = 0;
    const auto pixels = PictureDecoder::decode (bytes.getData(), bytes.getSize(), [&]
                                                {
                                                    ++asked;
                                                    return false;
                                                });
    return { pixels.has_value(), asked };
}
} // namespace

TEST (PictureDecoder, RefusesAJpegWithLessThanOneWholeScanOfData)
{
    // libjpeg makes the blocks a scan's data does not reach from zeros: a
    // JPEG cut right after its first scan header came out as a whole grey
    // picture. The first scan's data must be there and end in a marker, and
    // must not run out before the scan's blocks do; later scans of a
    // progressive picture may be missing, as of one still arriving.
    using PictureFixtures::bytesOf;
    using PictureFixtures::scansOf;
    const auto endOfImage = bytesOf ({ 0xff, 0xd9 });
    const JBLOCK flat {};
    const auto largest = PictureFixtures::jpegOfBlocks (4096, 4096, true, flat, false, { { 1, { 0 }, 0, 0, 0, 0 } });
    const auto picture = noise (64, 48, 12);
    const auto progressive = PictureFixtures::libjpegOf (64, 48, false, coloursOf (picture));
    const auto baseline = PictureFixtures::libjpegOf (64, 48, false, coloursOf (picture), false);
    const auto largestData = firstScanDataOf (largest);
    const auto progressiveData = firstScanDataOf (progressive);
    const auto baselineData = firstScanDataOf (baseline);
    const auto progressiveScans = scansOf (progressive);
    const auto baselineEnd = scansOf (baseline).at (0).end;
    ASSERT_LT (largestData, 200u);

    constexpr int decodes = -1;
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int mostAsks; // of the stop request before the refusal; 0: refused before libjpeg starts
    };
    const Case cases[] = {
        {"the largest grey picture, cut right after its first scan header", cutAt (largest, largestData), 0},
        {"the same with the end of the picture after it", cutAt (largest, largestData, endOfImage), 0},
        // libjpeg gives up at the first row of blocks of the first scan.
        {"the same with a byte of the scan's data before the end", cutAt (largest, largestData, bytesOf ({ 0, 0xff, 0xd9 })), 1},
        {"progressive, cut inside its first scan", cutAt (progressive, (progressiveData + progressiveScans[0].end) / 2), 0},
        {"progressive, cut right after its first scan's data", cutAt (progressive, progressiveScans[0].end), 0},
        {"baseline, cut inside its scan", cutAt (baseline, (baselineData + baselineEnd) / 2), 0},
        {"baseline, cut right before its end marker", cutAt (baseline, baselineEnd), 0},
        {"baseline, cut inside its scan, then the end of the picture",
         cutAt (baseline, (baselineData + baselineEnd) / 2, endOfImage), 48 / 2 + 8},
        {"progressive, cut inside its second scan", cutAt (progressive, progressiveScans[1].end - 1), decodes},
        {"progressive, whole", progressive, decodes},
        {"baseline, whole", baseline, decodes},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [decoded, asks] = decodeCountingAsks (c.bytes);
        EXPECT_EQ (decoded, c.mostAsks == decodes);
        if (c.mostAsks != decodes)
        {
            EXPECT_LE (asks, c.mostAsks);
        }
    }
}

TEST (PictureDecoder, RefusesAPngOfMoreImageDataThanTheLargestPictureOf8BitRgba)
{
    // libpng inflates and unfilters every byte of the image data: at 16 bits
    // a channel the largest picture has twice the bytes, and took twice the
    // time, of the largest one of 8 bits.
    struct Case
    {
        const char* name;
        int width, height, depth, colourType;
        bool started;
    };
    const Case cases[] = {
        {"8-bit RGBA, the largest picture", 4096, 4096, 8, 6, true},
        {"16-bit grey and alpha, the largest picture", 4096, 4096, 16, 4, true},
        {"16-bit RGBA, 2896 x 2896", 2896, 2896, 16, 6, true},
        {"16-bit RGBA, 2896 x 2897", 2896, 2897, 16, 6, false},
        {"16-bit RGBA, the largest picture", 4096, 4096, 16, 6, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int channels = c.colourType == 6 ? 4 : 2;
        const juce::MemoryBlock row ((size_t) (c.width * channels * c.depth / 8), true);
        const auto png = PictureFixtures::pngOfRows (c.width, c.height, c.depth, c.colourType, row);
        EXPECT_EQ (asksBeforeStopping (png) > 0, c.started);
    }
}

TEST (PictureDecoder, ReadsAPngAPieceAtATimeNotAByteAtATime)
{
    // Each read libpng makes asks whether to stop: a call and an ask for
    // every byte of a picture of megabytes was a fifth of its decode.
    const auto png = PictureFixtures::libpngOf (noise (512, 512, 13, true), false);
    ASSERT_GT (png.getSize(), (size_t) 512 * 1024);
    const auto [decoded, asks] = decodeCountingAsks (png);
    EXPECT_TRUE (decoded);
    // A few asks for each chunk of image data (libpng writes 8 KiB ones),
    // then one for each row.
    EXPECT_LT (asks, (int) (512 + png.getSize() / 1024));
}
