#pragma once

#include "Downsampler2xBase.h"

/**
    4x down-sampler: two half-band 2x down-sampling stages in a chain.

    The second stage pairs each call's first 2x-rate sample with the previous
    call's second one (kept in heldSample); that phase gives the 4x and 8x roads
    a whole number of host samples of delay. processSampleStereo() runs a left
    and a right down-sampler together.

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
        SampleType r[2];
        inputStage.processPair (in, in + 2, r);
        const SampleType pair[2] = { heldSample, r[0] };
        const SampleType result = outputStage.processSample (pair);
        heldSample = r[1];
        return result;
    }

    /** processSample() on a left and a right down-sampler built alike, both channels per convolution pass. */
    static void processSampleStereo (Downsampler4xBase& left, Downsampler4xBase& right, const SampleType* inL,
                                     const SampleType* inR, SampleType& outL, SampleType& outR) noexcept
    {
        SampleType rL[2], rR[2];
        Stage::processPairStereo (left.inputStage, right.inputStage, inL, inR, inL + 2, inR + 2, rL, rR);
        const SampleType pairL[2] = { left.heldSample, rL[0] };
        const SampleType pairR[2] = { right.heldSample, rR[0] };
        Stage::processSampleStereo (left.outputStage, right.outputStage, pairL, pairR, outL, outR);
        left.heldSample = rL[1];
        right.heldSample = rR[1];
    }

    /** Whether every stage matches the other's, so that processSampleStereo() may pair them. */
    bool hasSameCoefficients (const Downsampler4xBase& other) const noexcept
    {
        return inputStage.hasSameCoefficients (other.inputStage) && outputStage.hasSameCoefficients (other.outputStage);
    }

    void reset() noexcept
    {
        outputStage.reset();
        inputStage.reset();
        heldSample = SampleType (0);
    }

private:
    using Stage = Downsampler2xBase<SampleType>;

    Stage outputStage;  // 2x to the lower rate
    Stage inputStage;   // 4x to 2x
    SampleType heldSample = SampleType (0);
};
