// Speed of the decoder of fetched pictures (PictureDecoder): real pictures of
// the largest size it takes, the most work each kind it takes may ask within
// its bounds and the fetcher's 16 MiB, and hostile ones made to hold a core:
// a progressive JPEG whose last scan, a few dozen bytes, is repeated to 10,000
// scans, one of grey noise with a scan for each coefficient (64 scans, and
// 65), arithmetic-coded JPEGs (a few hundred bytes at the block bound, or
// coefficients of 16384) beside their Huffman-coded twins, a JPEG cut right
// after its first scan header, a JPEG of 170 bytes whose frame, behind a stray
// FF 00, claims up to 65500 x 65500 pixels, PNGs of 16 bits a channel, a PNG
// whose text chunks inflate to gigabytes, and PNGs whose image data runs on
// for gigabytes after the picture, in whole chunks or in one cut short. Each
// iteration is one decode; the figures that count are the CPU times.
//
// Needs no display: build/tools/solvrin_picture_bench

#include "PictureDecoder.h"
#include "PictureFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
    constexpr int side = 4096; // the largest picture the decoder takes
    constexpr juce::int64 fetchCap = 16 << 20; // the most of a picture the fetcher reads

    void decodeEach (benchmark::State& state, const juce::MemoryBlock& bytes)
    {
        bool decoded = false;
        for (auto _ : state)
        {
            const auto pixels = PictureDecoder::decode (bytes.getData(), bytes.getSize());
            decoded = pixels.has_value();
            benchmark::DoNotOptimize (pixels);
        }
        state.counters["decoded"] = decoded ? 1.0 : 0.0;
        state.counters["kbytes"] = (double) bytes.getSize() / 1024.0;
    }

    /** Smooth shades with a little grain, as a photograph has. */
    juce::uint32 photoLike (int x, int y)
    {
        const auto grain = (juce::uint32) ((x * 7919 + y * 104729) % 13);
        const auto r = (juce::uint32) (x * 255 / side) ^ grain;
        const auto g = (juce::uint32) (y * 255 / side) ^ grain;
        const auto b = (juce::uint32) ((x + y) * 255 / (2 * side));
        return (r << 16) | (g << 8) | b;
    }

    void BM_ProgressiveJpeg (benchmark::State& state)
    {
        static const auto bytes = PictureFixtures::libjpegOf (side, side, false, photoLike);
        decodeEach (state, bytes);
    }

    void BM_BaselineJpeg (benchmark::State& state)
    {
        static const auto bytes = PictureFixtures::libjpegOf (side, side, false, photoLike, false);
        decodeEach (state, bytes);
    }

    void BM_InterlacedPng (benchmark::State& state)
    {
        static const auto bytes = []
        {
            juce::Image picture (juce::Image::ARGB, side, side, false);
            const juce::Image::BitmapData bits (picture, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    reinterpret_cast<juce::PixelARGB*> (bits.getPixelPointer (x, y))
                        ->setARGB (255, (juce::uint8) (photoLike (x, y) >> 16), (juce::uint8) (photoLike (x, y) >> 8),
                                   (juce::uint8) photoLike (x, y));
            return PictureFixtures::libpngOf (picture, true);
        }();
        decodeEach (state, bytes);
    }

    /** The whole picture is gone over once per scan. */
    void BM_JpegOfManyScans (benchmark::State& state)
    {
        const auto bytes = PictureFixtures::manyScanJpeg (side, side, state.range (1) != 0, (int) state.range (0));
        decodeEach (state, bytes);
    }

    /** Grey noise with a scan of its own for every coefficient (64 scans: the
        DC one, then one for each of the 63 AC coefficients), or with its last
        scan once more (65): each scan goes over every block of the picture. */
    void BM_NoiseJpegOfManyScans (benchmark::State& state)
    {
        static const auto scanPerCoefficient = []
        {
            const auto noise = [] (int x, int y)
            { return ((juce::uint32) x * 2654435761u ^ (juce::uint32) y * 40503u * 2654435761u) >> 24; };
            std::vector<jpeg_scan_info> script { { 1, { 0 }, 0, 0, 0, 0 } };
            for (int k = 1; k < DCTSIZE2; ++k)
                script.push_back ({ 1, { 0 }, k, k, 0, 0 });
            return PictureFixtures::libjpegOf (side, side, true, noise, true, script);
        }();
        const auto bytes = state.range (0) == 64 ? scanPerCoefficient
                                                 : PictureFixtures::withRepeatedScan (scanPerCoefficient, 63, 1);
        decodeEach (state, bytes);
    }

    /** The most work a JPEG may ask: libjpeg's standard scans, then its last
        one (a refinement of every AC coefficient) repeated up to the block
        bound, 32 passes over the blocks of a 4096 x 4096 component; with
        `fetched`, no more often than keeps it within what the fetcher reads
        (in colour 12 times, 16 MB, rather than 15, 19 MB). Each repeat
        refines coefficients a photograph has many of, at some 60 ns a byte:
        the most work a byte of Huffman-coded data asks of libjpeg. */
    void BM_JpegAtItsBlockBound (benchmark::State& state)
    {
        const bool grey = state.range (0) != 0;
        const bool fetched = state.range (1) != 0;
        const auto standard = PictureFixtures::libjpegOf (side, side, grey, photoLike);
        const auto scans = PictureFixtures::scansOf (standard);
        const auto lastScanBytes = (juce::int64) (scans.back().end - scans.back().begin);
        const auto fitting = (int) ((fetchCap - (juce::int64) standard.getSize()) / lastScanBytes);
        const auto repeats = juce::jmin (grey ? 25 : 15, fetched ? fitting : 1 << 30);
        const auto bytes = PictureFixtures::withRepeatedScan (standard, (int) scans.size() - 1, repeats);
        decodeEach (state, bytes);
        state.counters["scans"] = (double) scans.size() + repeats;
    }

    /** Every coefficient of every block of the largest colour picture is 1:
        the most Huffman codes a baseline JPEG within the fetcher's bytes
        holds (12 MB), each a symbol and a bit. */
    void BM_DenseBaselineJpeg (benchmark::State& state)
    {
        static const auto bytes = []
        {
            JBLOCK ones;
            std::fill (std::begin (ones), std::end (ones), (JCOEF) 1);
            return PictureFixtures::jpegOfBlocks (side, side, false, ones, false);
        }();
        decodeEach (state, bytes);
    }

    /** The largest grey picture at the block bound through 28 repeats of a
        refinement of its last coefficient (2 in every block): arithmetic-coded
        (a few hundred bytes, refused), or its Huffman-coded twin (1 MB). */
    void BM_JpegRefinedToTheBlockBound (benchmark::State& state)
    {
        const auto bytes = PictureFixtures::refinedToTheBlockBound (state.range (0) != 0);
        decodeEach (state, bytes);
    }

    /** The largest grey picture with every AC coefficient large, in 8 scans:
        the DC, then seven bands of nine coefficients. Arithmetic-coded at
        16384, some 30 decisions for each coefficient (refused); or its
        Huffman-coded twin at 127, the largest that keeps it within the
        fetcher's bytes (16 MB). */
    void BM_JpegOfLargeCoefficients (benchmark::State& state)
    {
        const bool arithmetic = state.range (0) != 0;
        JBLOCK block {};
        std::fill (std::begin (block) + 1, std::end (block), (JCOEF) (arithmetic ? 16384 : 127));
        std::vector<jpeg_scan_info> script { { 1, { 0 }, 0, 0, 0, 0 } };
        for (int first = 1; first < DCTSIZE2; first += 9)
            script.push_back ({ 1, { 0 }, first, first + 8, 0, 0 });
        const auto bytes = PictureFixtures::jpegOfBlocks (side, side, true, block, arithmetic, script);
        decodeEach (state, bytes);
    }

    /** The largest grey picture, progressive, cut right after the header of
        its first scan (about a hundred bytes): no data at all (refused). */
    void BM_JpegCutAfterItsFirstScanHeader (benchmark::State& state)
    {
        const JBLOCK flat {};
        const auto whole = PictureFixtures::jpegOfBlocks (side, side, true, flat, false, { { 1, { 0 }, 0, 0, 0, 0 } });
        const auto* b = static_cast<const juce::uint8*> (whole.getData());
        size_t end = 2;
        for (bool scanHeader = false; !scanHeader;)
        {
            scanHeader = b[end + 1] == 0xda;
            end += 2 + (size_t) ((b[end + 2] << 8) | b[end + 3]);
        }
        decodeEach (state, juce::MemoryBlock (whole.getData(), end));
    }

    /** An interlaced PNG of `width` x `height` pixels of `depth` bits and
        colour type `colourType` whose every row is filtered by Paeth's
        predictor, the dearest to undo, and holds the same flat colour:
        libpng inflates and unfilters the whole image data from a file of
        some 100 KB. */
    juce::MemoryBlock flatPaethPng (int width, int height, int depth, int colourType)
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
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png_create_info_struct (png);
        png_set_write_fn (png, &out, Sink::write, Sink::flush);
        png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, depth, colourType, PNG_INTERLACE_ADAM7,
                      PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter (png, 0, PNG_FILTER_PAETH);
        png_write_info (png, info);
        const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 2;
        std::vector<png_byte> row ((size_t) (width * channels * depth / 8), 0x33);
        for (size_t i = (size_t) depth / 8 * (size_t) (channels - 1); i < row.size(); i += (size_t) (channels * depth / 8))
            row[i] = 0x80; // half opaque
        const std::vector<png_bytep> rows ((size_t) height, row.data());
        png_write_image (png, const_cast<png_bytepp> (rows.data()));
        png_write_end (png, nullptr);
        png_destroy_write_struct (&png, &info);
        return out.getMemoryBlock();
    }

    /** The most image data a PNG may hold, 64 MiB: of the largest picture of
        8-bit RGBA or of 16-bit grey and alpha, or of 16-bit RGBA at 2896 x
        2896; and twice that, the largest picture of 16-bit RGBA (refused). */
    void BM_InterlacedPngOfPaethRows (benchmark::State& state)
    {
        const auto depth = (int) state.range (0);
        const auto colourType = (int) state.range (1);
        const auto width = (int) state.range (2);
        const auto bytes = flatPaethPng (width, width, depth, colourType);
        decodeEach (state, bytes);
    }

    /** 170 bytes whose frame, behind a stray FF 00, claims side x side pixels. */
    void BM_JpegWithHiddenFrame (benchmark::State& state)
    {
        const auto bytes = PictureFixtures::jpegWithHiddenFrame ((int) state.range (0));
        decodeEach (state, bytes);
    }

    /** An 8 x 8 picture whose image data, in a chunk that ends before its
        length says, inflates to that many MiB more. */
    void BM_PngOfUnfinishedImageData (benchmark::State& state)
    {
        const auto whole = PictureFixtures::pngOfRows (8, 8, 8, 0, juce::MemoryBlock (8, true), {},
                                                       (size_t) state.range (0) << 20);
        const auto bytes = PictureFixtures::withUnfinishedImageData (whole, 1000);
        decodeEach (state, bytes);
    }

    /** About 15 MiB of text chunks, each inflating to 8 MiB. */
    void BM_PngOfCompressedTexts (benchmark::State& state)
    {
        static const auto bytes = []
        {
            const auto text = PictureFixtures::compressedText (8 << 20);
            std::vector<std::pair<const char*, juce::MemoryBlock>> chunks ((size_t) (15 << 20) / text.getSize(),
                                                                          { "zTXt", text });
            return PictureFixtures::pngOfRows (16, 16, 8, 4, juce::MemoryBlock (32, true), chunks);
        }();
        decodeEach (state, bytes);
    }

    /** A 16 x 16 picture whose image data inflates to 4 GiB more. */
    void BM_PngOfTrailingImageData (benchmark::State& state)
    {
        static const auto bytes =
            PictureFixtures::pngOfRows (16, 16, 8, 4, juce::MemoryBlock (32, true), {}, (size_t) 4 << 30);
        decodeEach (state, bytes);
    }
} // namespace

BENCHMARK (BM_BaselineJpeg)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ProgressiveJpeg)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_InterlacedPng)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_JpegOfManyScans)
    ->ArgNames ({ "scans", "grey" })
    ->Args ({ 10, 0 })
    ->Args ({ 64, 0 })
    ->Args ({ 64, 1 })
    ->Args ({ 10000, 1 })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (BM_NoiseJpegOfManyScans)
    ->ArgName ("scans")
    ->Arg (64)
    ->Arg (65)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (BM_JpegAtItsBlockBound)
    ->ArgNames ({ "grey", "fetched" })
    ->Args ({ 0, 0 })
    ->Args ({ 0, 1 })
    ->Args ({ 1, 1 })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (BM_DenseBaselineJpeg)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_JpegRefinedToTheBlockBound)
    ->ArgName ("arithmetic")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (BM_JpegOfLargeCoefficients)
    ->ArgName ("arithmetic")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (BM_JpegCutAfterItsFirstScanHeader)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_InterlacedPngOfPaethRows)
    ->ArgNames ({ "depth", "type", "side" })
    ->Args ({ 8, PNG_COLOR_TYPE_RGB_ALPHA, side })
    ->Args ({ 16, PNG_COLOR_TYPE_GRAY_ALPHA, side })
    ->Args ({ 16, PNG_COLOR_TYPE_RGB_ALPHA, 2896 })
    ->Args ({ 16, PNG_COLOR_TYPE_RGB_ALPHA, side })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (BM_JpegWithHiddenFrame)
    ->ArgName ("side")
    ->Arg (16384)
    ->Arg (32768)
    ->Arg (65500)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (BM_PngOfCompressedTexts)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_PngOfTrailingImageData)->Unit (benchmark::kMillisecond)->Iterations (1);

BENCHMARK (BM_PngOfUnfinishedImageData)
    ->ArgName ("mib")
    ->Arg (2048)
    ->Arg (7782)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);

BENCHMARK_MAIN();
