// Speed of the whole engine host (resampling, the heard algorithm instance,
// the cross-fade logic) as real-time factor "rt_factor": seconds of audio per
// second of CPU, one core, 512-sample blocks of the demo signal.

#include "BDPStruct.h"
#include "BD_Plugin.h"
#include "BD_Solvrin_Algorithm.h"
#include "BD_Solvrin_DspEntries.h"
#include "TestSignal.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    constexpr int hostBlockSize = 512;

    /** Host at the given rate, channel count and factor, Depth 10 at 6 kHz, active; prepared as the processor does. */
    std::unique_ptr<BD_Plugin<BD_Solvrin_Algorithm>> makeHost (double rate, int channels, int factor)
    {
        auto host = std::make_unique<BD_Plugin<BD_Solvrin_Algorithm>>();
        auto& main = host->getMainStack();
        bd_addSolvrinDspEntries (main);
        main.set (BDP.hostSampleRate, (float) rate, false);
        main.set (BDP.numChannels, (float) channels, false);
        main.set (BDP.oversampling, (float) factor, false);
        main.set (BDP.active, 1.0f, false);
        main.set (BDP.depth, 10.0f, false);
        main.set (BDP.freq, 6000.0f, false);
        host->init (1);
        host->flush();
        host->setCrossfadeTimes (50.0f, (float) (2.0 * 1000.0 * host->getLatency() / rate));
        return host;
    }

    void BM_EngineHost (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int channels = (int) state.range (1);
        const int factor = (int) state.range (2);
        const auto signal = TestSignal::make (rate, 1.0, 2);
        auto host = makeHost (rate, channels, factor);

        int pos = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < hostBlockSize; ++i, ++pos)
            {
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

        state.counters["rt_factor"] = benchmark::Counter ((double) state.iterations() * hostBlockSize / rate,
                                                          benchmark::Counter::kIsRate);
    }
}

BENCHMARK (BM_EngineHost)
    ->ArgNames ({ "rate", "channels", "factor" })
    ->ArgsProduct ({ { 44100, 48000 }, { 2, 1 }, { 1, 2, 4 } })
    ->Args ({ 96000, 2, 2 })
    ->Args ({ 96000, 1, 2 });
