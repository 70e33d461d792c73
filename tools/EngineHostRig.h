#pragma once

#include "BDPStruct.h"
#include "BD_Plugin.h"
#include "BD_Solvrin_Algorithm.h"
#include "BD_Solvrin_DspEntries.h"

#include <memory>

/**
    The engine host as the benchmarks run it: the given rate, channel count and
    oversampling factor, Depth 10 at 6 kHz, active, prepared as the processor
    prepares it. Allocates.
*/
inline std::unique_ptr<BD_Plugin<BD_Solvrin_Algorithm>> makeBenchmarkEngineHost (double rate, int channels, int factor)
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
