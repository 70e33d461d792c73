// Benchmarks of the oversampling resamplers and their dot-product kernels.
// Fixed seeds, real signal (noise), 512-frame blocks; the real-time factor is
// the counter "rt_factor" (seconds of audio processed per second of CPU).

#include "Downsampler4xBase.h"
#include "FirFilterBase.h"
#include "FirFilterHalfBandBase.h"
#include "Upsampler4xBase.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
    using Kernel = FirFilterBase<double, double>;

    // Reseeding per call makes the sequence depend on the seed and count alone, so a benchmark
    // sees the same samples on each run. Values lie in the half-open range from -0.5 up to 0.5.
    std::vector<double> benchNoise (std::size_t count, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (-0.5, 0.5);
        std::vector<double> v (count);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // Reference for the other kernels: one running sum in index order, and 0 when n is 0.
    double naiveDot (const double* x, const double* c, unsigned int n) noexcept
    {
        double sum = 0;
        for (unsigned int i = 0; i < n; ++i)
            sum += x[i] * c[i];
        return sum;
    }

    // One 62-term branch over a sliding history, as a resampler stage uses it.
    template <double (*Fn) (const double*, const double*, unsigned int)>
    void kernelBench (benchmark::State& state)
    {
        const FirFilterHalfBandBase<double, double> stage (125, 2.0);
        // The window start runs from 0 to 1023, so 62 terms reach index 1023 + 61 = 1084 at most,
        // inside the 1088 samples. A longer branch needs more than these 64 spare samples.
        const auto x = benchNoise (1024 + 64, 11);
        unsigned int pos = 0;

        for (auto _ : state)
        {
            // The result is handed to DoNotOptimize because an unused dot product could be removed
            // by the optimiser.
            benchmark::DoNotOptimize (Fn (x.data() + pos, stage.getBranch(), stage.getBranchLength()));
            // The mask wraps because 1024 is a power of two: 1023 + 1 = 1024, and 1024 & 1023 = 0.
            // Moving by one double also varies the alignment of the input pointer.
            pos = (pos + 1) & 1023u;
        }

        state.SetItemsProcessed (state.iterations());
    }

    // The CPU check guards the AVX call and runs inside the timed loop. Without AVX the benchmark
    // named Kernel62/Avx therefore measures the SSE2 kernel.
    double avxOrSse2 (const double* x, const double* c, unsigned int n) noexcept
    {
        return Kernel::hasAvx() ? Kernel::convolveAvx (x, c, n) : Kernel::convolveSse2 (x, c, n);
    }
}

BENCHMARK (kernelBench<naiveDot>)->Name ("Kernel62/NaiveLoop");
BENCHMARK (kernelBench<Kernel::convolveBlocked>)->Name ("Kernel62/ScalarBlocked");
BENCHMARK (kernelBench<Kernel::convolveSse2>)->Name ("Kernel62/Sse2");
BENCHMARK (kernelBench<avxOrSse2>)->Name ("Kernel62/Avx");
BENCHMARK (kernelBench<Kernel::fast_convolve>)->Name ("Kernel62/Dispatched");

// Both channels of a stereo stage per pass over the coefficients (two 62-term dot products per iteration).
static void stereoKernelBench (benchmark::State& state)
{
    const FirFilterHalfBandBase<double, double> stage (125, 2.0);
    const auto xl = benchNoise (1024 + 64, 12);
    const auto xr = benchNoise (1024 + 64, 13);
    unsigned int pos = 0;

    for (auto _ : state)
    {
        double l, r;
        Kernel::fast_convolve_stereo (xl.data() + pos, xr.data() + pos, stage.getBranch(), stage.getBranchLength(), l, r);
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
        pos = (pos + 1) & 1023u;
    }

    // Two items per iteration keep items per second comparable with the single-channel kernels.
    state.SetItemsProcessed (2 * state.iterations());
}
BENCHMARK (stereoKernelBench)->Name ("Kernel62/StereoDispatched");

// 4x up and down, stereo, no algorithm in between: the resampling cost alone.
static void Road4xStereo (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const double rate = 48000.0;
    // Built outside the timed loop, so their construction isn't measured and the same objects
    // carry on from one block to the next.
    Upsampler4xBase<double> upL (125, 2.0), upR (125, 2.0);
    Downsampler4xBase<double> downL (125), downR (125);
    const auto inL = benchNoise (blockSize, 21);
    const auto inR = benchNoise (blockSize, 22);

    for (auto _ : state)
    {
        // Every output goes into this sum, so one DoNotOptimize per block keeps all 512 frames of
        // work alive.
        double acc = 0;
        for (int i = 0; i < blockSize; ++i)
        {
            double subL[4], subR[4];
            upL.processSample (inL[(size_t) i], subL);
            upR.processSample (inR[(size_t) i], subR);
            acc += downL.processSample (subL) + downR.processSample (subR);
        }
        benchmark::DoNotOptimize (acc);
    }

    // Each iteration stands for 512 / 48000 s, about 10.67 ms of audio. With kIsRate the total is
    // divided by the measured time: 1000 iterations make 10.67 s, and in 0.1 s that gives a factor
    // of about 107.
    state.counters["rt_factor"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK (Road4xStereo)->Name ("Resampling/4x/Stereo/48k");

// The same road with both channels' stages paired, as the engine host runs stereo frames.
static void Road4xStereoPaired (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const double rate = 48000.0;
    Upsampler4xBase<double> upL (125, 2.0), upR (125, 2.0);
    Downsampler4xBase<double> downL (125), downR (125);
    // Seeds 21 and 22 match Road4xStereo, so both benchmarks process identical input and their
    // factors can be compared directly.
    const auto inL = benchNoise (blockSize, 21);
    const auto inR = benchNoise (blockSize, 22);

    for (auto _ : state)
    {
        double acc = 0;
        for (int i = 0; i < blockSize; ++i)
        {
            double subL[4], subR[4], outL, outR;
            Upsampler4xBase<double>::processSampleStereo (upL, upR, inL[(size_t) i], inR[(size_t) i], subL, subR);
            Downsampler4xBase<double>::processSampleStereo (downL, downR, subL, subR, outL, outR);
            acc += outL + outR;
        }
        benchmark::DoNotOptimize (acc);
    }

    state.counters["rt_factor"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK (Road4xStereoPaired)->Name ("Resampling/4x/StereoPaired/48k");
