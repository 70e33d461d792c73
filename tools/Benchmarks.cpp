// Speed of the engine, as real-time factor (seconds of audio per second of CPU).
// Fixed 512-sample blocks of the demo signal, one core.

#include "BDPStruct.h"
#include "BD_Solvrin_Algorithm.h"
#include "BD_Solvrin_DspEntries.h"
#include "TestSignal.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int blockSize = 512;

    void setRealTimeFactor (benchmark::State& state, double rate)
    {
        const double audioSeconds = (double) state.iterations() * blockSize / rate;
        state.counters["rt_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    }

    /** One algorithm instance at the host rate, Depth 10 at 6 kHz, active. */
    void BM_Algorithm (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int channels = (int) state.range (1);
        const auto signal = TestSignal::make (rate, 1.0, 2);

        BD_ParameterStack main;
        bd_addSolvrinDspEntries (main);
        main.set (BDP.hostSampleRate, (float) rate, false);
        main.set (BDP.numChannels, (float) channels, false);
        main.set (BDP.active, 1.0f, false);
        main.set (BDP.depth, 10.0f, false);
        main.set (BDP.freq, 6000.0f, false);
        BD_Solvrin_Algorithm algo;
        algo.setParameters (main);

        int pos = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < blockSize; ++i, ++pos)
            {
                if (pos >= signal.getNumSamples())
                    pos = 0;
                double l = signal.getSample (0, pos), r = signal.getSample (1, pos), ol, orr;
                algo.stack.smoothAll();
                if (channels == 2)
                    algo.processStereo (l, r, ol, orr);
                else
                    algo.processMono (l, ol);
                benchmark::DoNotOptimize (ol);
            }
        }
        setRealTimeFactor (state, rate);
        // Time per sub-sample (one frame of all channels), for the per-sample budget.
        state.counters["time_per_subsample"] = benchmark::Counter (
            (double) state.iterations() * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// Processing rates of one instance: 44.1/48 kHz (factor 1) and 96 kHz (48 kHz at 2x).
BENCHMARK (BM_Algorithm)
    ->ArgNames ({ "rate", "channels" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 1, 2 } });

BENCHMARK_MAIN();
