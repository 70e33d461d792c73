// Benchmarks of the general filter library: stereo biquads as one two-wide
// vector against two mono biquads, the running maximum, and the stereo FIR
// kernels. Fixed seeds, noise, 512-frame blocks at 48 kHz; "rt_factor" is
// seconds of audio processed per second of CPU.

#include "vfilters.h"
#include "FirFilterHalfBandBase.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
    // Serves as both the buffer length and the number of frames each iteration handles;
    // reportRealTime derives its figures from it, so every benchmark here must process exactly
    // this many frames per iteration.
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    // The same count and seed give the same noise on every run. Left and right use different
    // seeds, and both biquad benchmarks use seeds 1 and 2, so they filter identical input.
    std::vector<double> filterNoise (std::size_t count, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (-0.5, 0.5);
        std::vector<double> v (count);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    void reportRealTime (benchmark::State& state)
    {
        state.SetItemsProcessed (state.iterations() * blockSize);
        // The library multiplies this per-iteration value by the iteration count and divides by
        // CPU time. One block is 512 / 48000, about 10.67 ms of audio, so an iteration costing
        // 10.67 us reads as 1000.
        state.counters["rt_factor"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                          benchmark::Counter::kIsIterationInvariantRate);
    }
}

static void BiquadStereoVector (benchmark::State& state)
{
    const auto l = filterNoise (blockSize, 1), r = filterNoise (blockSize, 2);
    std::vector<S_Sample> in (blockSize), out (blockSize);
    for (int i = 0; i < blockSize; ++i)
        in[(std::size_t) i] = S_Sample (l[(std::size_t) i], r[(std::size_t) i]);

    // The first argument is the frequency as a fraction of the sample rate, 1000 / 48000 or about
    // 0.0208. Keep all three arguments equal to those in BiquadTwoMono, or the two results no
    // longer compare the same filter.
    PeakFilter2<S_Sample> filter (1000.0 / sampleRate, 1.0, 2.0);

    for (auto _ : state)
    {
        filter.processSamples (in.data(), out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }

    reportRealTime (state);
}
BENCHMARK (BiquadStereoVector);

static void BiquadTwoMono (benchmark::State& state)
{
    const auto l = filterNoise (blockSize, 1), r = filterNoise (blockSize, 2);
    std::vector<double> outL (blockSize), outR (blockSize);
    PeakFilter2<double> left (1000.0 / sampleRate, 1.0, 2.0), right (1000.0 / sampleRate, 1.0, 2.0);

    for (auto _ : state)
    {
        left.processSamples (l.data(), outL.data(), blockSize);
        right.processSamples (r.data(), outR.data(), blockSize);
        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
    }

    reportRealTime (state);
}
BENCHMARK (BiquadTwoMono);

// A 5 ms look-ahead peak hold: one push and one query per sample.
static void RunningMaxStereo (benchmark::State& state)
{
    const auto l = filterNoise (blockSize, 3), r = filterNoise (blockSize, 4);
    // 240 samples are the 5 ms at 48 kHz: 0.005 * 48000.
    DelayLineMaxBase<S_Sample> line (240);

    for (auto _ : state)
    {
        // Folding every query into one value that is then kept stops the compiler from dropping
        // any getMax call.
        S_Sample peak {};
        for (int i = 0; i < blockSize; ++i)
        {
            line.pushSample (S_Sample (l[(std::size_t) i], r[(std::size_t) i]), false);
            peak = sampleMax (peak, line.getMax());
        }
        benchmark::DoNotOptimize (peak);
    }

    reportRealTime (state);
}
BENCHMARK (RunningMaxStereo);

// A stereo 125-tap half-band output per sample: the full dot product against the odd-tap form.
template <S_Sample (*Kernel) (const S_Sample*, const double*, unsigned int)>
static void StereoHalfBand (benchmark::State& state)
{
    const auto taps = FirFilterHalfBandBase<double, double>::designTaps (125);
    // The 125 taps are followed by three zeros, so a read up to index 127 stays inside the buffer
    // and adds nothing.
    std::vector<double> c (128, 0.0);
    std::copy (taps.begin(), taps.end(), c.begin());

    // The window slides one frame per output: the last one starts at 511 and its 125 taps end at
    // 635, inside the 640 frames.
    const auto l = filterNoise (blockSize + 128, 5), r = filterNoise (blockSize + 128, 6);
    std::vector<S_Sample> x (blockSize + 128);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = S_Sample (l[i], r[i]);

    for (auto _ : state)
    {
        S_Sample sum {};
        for (int i = 0; i < blockSize; ++i)
            sum += Kernel (x.data() + i, c.data(), 125);
        benchmark::DoNotOptimize (sum);
    }

    reportRealTime (state);
}
BENCHMARK (StereoHalfBand<FirFilterBase<S_Sample, double>::fast_convolve>)->Name ("StereoHalfBand125/Full");
BENCHMARK (StereoHalfBand<FirFilterBase<S_Sample, double>::fast_convolve02>)->Name ("StereoHalfBand125/OddTaps");
