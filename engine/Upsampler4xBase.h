#pragma once

#include "FirFilterHalfBandBase.h"

/**
    4x up-sampler: two half-band 2x stages in a chain.

    One input gives four outputs in time order; processSampleStereo() runs a
    left and a right up-sampler together. Built (and allocating) only at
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
        outputStage.processPair (ab[0], ab[1], out);
    }

    /** processSample() on a left and a right up-sampler built alike, both channels per convolution pass. */
    static void processSampleStereo (Upsampler4xBase& left, Upsampler4xBase& right, SampleType xL, SampleType xR,
                                     SampleType* outL, SampleType* outR) noexcept
    {
        SampleType abL[2], abR[2];
        Stage::processSampleStereo (left.inputStage, right.inputStage, xL, xR, abL, abR);
        Stage::processPairStereo (left.outputStage, right.outputStage, abL[0], abR[0], abL[1], abR[1], outL, outR);
    }

    /** Whether every stage matches the other's, so that processSampleStereo() may pair them. */
    bool hasSameCoefficients (const Upsampler4xBase& other) const noexcept
    {
        return inputStage.hasSameCoefficients (other.inputStage) && outputStage.hasSameCoefficients (other.outputStage);
    }

    void reset() noexcept
    {
        inputStage.reset();
        outputStage.reset();
    }

private:
    using Stage = FirFilterHalfBandBase<SampleType, SampleType>;

    Stage inputStage;   // host rate to 2x
    Stage outputStage;  // 2x to 4x
};
