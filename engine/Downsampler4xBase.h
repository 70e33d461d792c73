#pragma once

#include "Downsampler2xBase.h"

/**
    4x down-sampler: two half-band 2x down-sampling stages in a chain.

    The second stage pairs each call's first 2x-rate sample with the previous
    call's second one (kept in heldSample); that phase gives the 4x and 8x roads
    a whole number of host samples of delay.

    Built (and allocating) only at initialisation; processSample() and reset()
    run on the audio thread and never allocate.
*/
template <typename SampleType>
class Downsampler4xBase
{
public:
    explicit Downsampler4xBase (unsigned int tapCount = 125)
        : outputStage (tapCount),
          inputStage (tapCount)
    {
    }

    /** in[0] ... in[3]: four consecutive 4x-rate samples; returns one lower-rate sample. */
    SampleType processSample (const SampleType* in) noexcept
    {
        const SampleType r0 = inputStage.processSample (in);
        const SampleType r1 = inputStage.processSample (in + 2);
        const SampleType pair[2] = { heldSample, r0 };
        const SampleType result = outputStage.processSample (pair);
        heldSample = r1;
        return result;
    }

    void reset() noexcept
    {
        outputStage.reset();
        inputStage.reset();
        heldSample = SampleType (0);
    }

private:
    Downsampler2xBase<SampleType> outputStage;  // 2x to the lower rate
    Downsampler2xBase<SampleType> inputStage;   // 4x to 2x
    SampleType heldSample = SampleType (0);
};
