// Speed of the whole engine host (resampling, the heard algorithm instance,
// the cross-fade logic) as real-time factor "rt_factor": seconds of audio per
// second of CPU, one core, 512-sample blocks of the demo signal.

#include "EngineHostRig.h"
#include "TestSignal.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    constexpr int hostBlockSize = 512;

    void BM_EngineHost (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int channels = (int) state.range (1);
        const int factor = (int) state.range (2);
        // Two channels are needed even for a mono run, because the loop reads channel 1
        // regardless.
        const auto signal = TestSignal::make (rate, 1.0, 2);
        // Built before the timed loop, since the rig allocates and prepares the host; the
        // iterations then share this one running host.
        auto host = makeBenchmarkEngineHost (rate, channels, factor);

        int pos = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < hostBlockSize; ++i, ++pos)
            {
                // Checked per sample because the signal length need not be a multiple of 512, so
                // the wrap can fall inside a block.
                if (pos >= signal.getNumSamples())
                    pos = 0;

                double l = signal.getSample (0, pos), r = signal.getSample (1, pos), outL, outR;

                if (channels == 2)
                    host->processStereo (l, r, outL, outR);
                else
                    host->processMono (l, outL);

                benchmark::DoNotOptimize (outL);
            }
        }

        // Total audio seconds, which kIsRate divides by CPU time: 1000 iterations at 48 kHz are
        // about 10.67 s, so 0.1 s of CPU gives about 107.
        state.counters["rt_factor"] = benchmark::Counter ((double) state.iterations() * hostBlockSize / rate,
                                                          benchmark::Counter::kIsRate);
    }

    /** The same through the block road the processor takes (processStereoBlock / processMonoBlock). */
    void BM_EngineHostBlock (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int channels = (int) state.range (1);
        const int factor = (int) state.range (2);
        const auto signal = TestSignal::make (rate, 1.0, 2);
        auto host = makeBenchmarkEngineHost (rate, channels, factor);

        // Rounded down to whole blocks, so that no block call runs past the end: 48000 samples
        // would give 93 blocks, or 47616. The signal must hold at least one block.
        const int length = signal.getNumSamples() / hostBlockSize * hostBlockSize;
        std::vector<double> inL ((size_t) length), inR ((size_t) length);
        // Copied into plain double arrays up front, so the timed loop pays for neither getSample
        // nor the conversion.
        for (int i = 0; i < length; ++i)
        {
            inL[(size_t) i] = signal.getSample (0, i);
            inR[(size_t) i] = signal.getSample (1, i);
        }
        std::vector<double> outL ((size_t) hostBlockSize), outR ((size_t) hostBlockSize);

        int pos = 0;
        for (auto _ : state)
        {
            // One check per block is enough: pos and length are both multiples of 512, so pos
            // lands exactly on length.
            if (pos >= length)
                pos = 0;

            if (channels == 2)
                host->processStereoBlock (inL.data() + pos, inR.data() + pos, outL.data(), outR.data(), hostBlockSize);
            else
                host->processMonoBlock (inL.data() + pos, outL.data(), hostBlockSize);

            benchmark::DoNotOptimize (outL.data());
            // Makes the compiler treat the output buffers as read, so their writes are not
            // optimised away.
            benchmark::ClobberMemory();
            pos += hostBlockSize;
        }

        state.counters["rt_factor"] = benchmark::Counter ((double) state.iterations() * hostBlockSize / rate,
                                                          benchmark::Counter::kIsRate);
    }
}

// The argument order must match range (0) to range (2). The product gives 12 runs; 96 kHz is added
// with factor 2 alone, once per channel count.
BENCHMARK (BM_EngineHost)
    ->ArgNames ({ "rate", "channels", "factor" })
    ->ArgsProduct ({ { 44100, 48000 }, { 2, 1 }, { 1, 2, 4 } })
    ->Args ({ 96000, 2, 2 })
    ->Args ({ 96000, 1, 2 });

BENCHMARK (BM_EngineHostBlock)
    ->ArgNames ({ "rate", "channels", "factor" })
    ->ArgsProduct ({ { 48000 }, { 2, 1 }, { 1, 2, 4 } });
