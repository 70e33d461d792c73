#pragma once

#include <vector>

/**
    The process-wide table of parameter indices.

    Host parameters 0-10 and the DSP-only entries 11-13 share one number space,
    so the parameter model, the host wrappers, the DSP stacks, the algorithm and
    the editor all address a parameter by the same integer. The table lives in
    the engine, the lowest layer, because every other layer reads it.

    Built once at load (an inline variable is initialised exactly once, whichever
    translation unit gets there first), read-only afterwards, read by every
    thread without a lock.
*/
struct BDPStruct
{
    int active = 0;
    int freq = 1;
    int q = 2;
    int depth = 3;
    int compensate = 4;
    int focus_listen = 5;
    int ch_mode = 6;
    int bypass_master = 7;
    int oversampling = 8;
    int delta = 9;
    int delta_include_compensate = 10;

    /** Nothing fills or reads it; kept for the table's shape. */
    std::vector<int> extraList;

    // DSP-only entries follow the host parameters directly.
    int hostSampleRate = 11;
    int latencySamples = 12;
    int numChannels = 13;

    /** Number of host parameters. */
    int numParams = 11;

    /** Number of entries in a DSP parameter stack (host and DSP-only). */
    int numDspEntries() const noexcept { return numChannels + 1; }
};

inline const BDPStruct BDP {};
