// Speed of the decoder of fetched pictures (PictureDecoder): real pictures of
// the largest size it takes, and hostile ones made to hold a core: a
// progressive JPEG whose last scan, a few dozen bytes, is repeated to 10,000
// scans, one of grey noise with a scan for each coefficient (64 scans, and
// 65), a JPEG of 160 bytes whose frame, behind a stray FF 00, claims up to
// 65500 x 65500 pixels, a PNG whose text chunks inflate to gigabytes, and PNGs
// whose image data runs on for gigabytes after the picture, in whole chunks or
// in one cut short. Each iteration is one decode; the figures that count are
// the CPU times.
//
// Needs no display: build/tools/solvrin_picture_bench

#include "PictureDecoder.h"
#include "PictureFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int side = 4096; // the largest picture the decoder takes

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
        bound, 32 passes over the blocks of a 4096 x 4096 component. */
    void BM_JpegAtItsBlockBound (benchmark::State& state)
    {
        const bool grey = state.range (0) != 0;
        const auto standard = PictureFixtures::libjpegOf (side, side, grey, photoLike);
        const auto scans = (int) PictureFixtures::scansOf (standard).size();
        const auto bytes = PictureFixtures::withRepeatedScan (standard, scans - 1, grey ? 25 : 15);
        decodeEach (state, bytes);
    }

    /** 160 bytes whose frame, behind a stray FF 00, claims side x side pixels. */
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
BENCHMARK (BM_JpegAtItsBlockBound)->ArgName ("grey")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);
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
