#pragma once

#include "FirFilterHalfBandBase.h"

/**
    4x up-sampler: two half-band 2x stages in a chain.

    One input gives four outputs in time order. Built (and allocating) only at
    initialisation; processSample() and reset() run on the audio thread and
    never allocate.
*/
template <typename SampleType>
class Upsampler4xBase
{
public:
    explicit Upsampler4xBase (unsigned int tapCount = 125, SampleType gain = SampleType (2))
        : inputStage (tapCount, gain),
          outputStage (tapCount, gain)
    {
    }

    void processSample (SampleType x, SampleType* out) noexcept
    {
        SampleType ab[2];
        inputStage.processSample (x, ab);
        outputStage.processSample (ab[0], out);
        outputStage.processSample (ab[1], out + 2);
    }

    void reset() noexcept
    {
        inputStage.reset();
        outputStage.reset();
    }

private:
    FirFilterHalfBandBase<SampleType, SampleType> inputStage;   // host rate to 2x
    FirFilterHalfBandBase<SampleType, SampleType> outputStage;  // 2x to 4x
};
