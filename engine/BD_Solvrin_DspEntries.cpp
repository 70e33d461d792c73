/*
 * Fills a main stack from one local table, turning each row into a BD_Parameter and handing it to
 * addParameter, so a new DSP value needs only a new row.
 */
#include "BD_Solvrin_DspEntries.h"

#include "BDPStruct.h"

void bd_addSolvrinDspEntries (BD_ParameterStack& mainStack)
{
    struct Entry
    {
        int index;
        const char* name;
        int smoothingMs;
        int category;
        float initial;
    };

    // Categories: 0 applied as it comes, 1 through the instance cross-fade,
    // 2 forces re-initialisation, 3 information only.
    const Entry entries[] = {
        { BDP.hostSampleRate, "hostSampleRate", 0, 2, 44100.0f },
        { BDP.oversampling, "oversamplingX", 0, 2, 1.0f },
        { BDP.latencySamples, "latencySamples", 0, 3, 0.0f },
        { BDP.numChannels, "numChannels", 0, 2, 2.0f },
        { BDP.active, "active", 10, 0, 0.0f },
        { BDP.freq, "freq", 0, 0, 3150.0f },
        { BDP.q, "q", 0, 0, 1.0f },
        { BDP.depth, "depth", 0, 0, 0.0f },
        { BDP.compensate, "compensate", 10, 0, 1.0f },
        { BDP.focus_listen, "focus_listen", 0, 1, 0.0f },
        { BDP.ch_mode, "ch_mode", 0, 1, 1.0f },
        { BDP.bypass_master, "bypass_master", 0, 0, 0.0f },
        { BDP.delta, "delta", 0, 0, 0.0f },
        { BDP.delta_include_compensate, "delta_include_compensate", 0, 0, 0.0f },
    };

    // Rows are registered from top to bottom, so moving a row changes the registration order but
    // not its index, which comes from BDP.
    for (const auto& e : entries)
    {
        // A fresh object per row keeps fields not set below at their defaults.
        BD_Parameter p;
        p.index = e.index;
        p.name = e.name;
        p.smoothingMs = e.smoothingMs;
        p.category = e.category;
        p.value = e.initial;
        // Target equals value, so active, for example, starts at 0 with no distance for its 10 ms
        // smoothing to cover.
        p.target = e.initial;
        mainStack.addParameter (p);
    }
}
