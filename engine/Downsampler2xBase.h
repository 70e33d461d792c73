#pragma once

#include "FirFilterHalfBandBase.h"

/**
    Polyphase half-band 2x down-sampler.

    Each processSample() call consumes two consecutive samples at the higher
    rate and returns one: the half-band filter evaluated at every second
    sub-sample. The odd-tap branch runs over the history of the second samples;
    the centre tap needs the first sample of an earlier call, which a short
    delay line supplies.

    Built (and allocating) only at initialisation; processSample() and reset()
    run on the audio thread and never allocate.
*/
template <typename SampleType>
class Downsampler2xBase : public FirFilterHalfBandBase<SampleType, SampleType>
{
public:
    using Base = FirFilterHalfBandBase<SampleType, SampleType>;

    explicit Downsampler2xBase (unsigned int tapCount, const SampleType* coefficients = nullptr)
        : Base (tapCount, SampleType (1), coefficients),
          delayLine (delayLengthFor (this->branchLength)),
          delayLength (delayLengthFor (this->branchLength)),
          delayPosition (0),
          centre (this->Base::centre)
    {
    }

    /** in[0], in[1]: two consecutive higher-rate samples; returns one lower-rate sample. */
    SampleType processSample (const SampleType* in) noexcept
    {
        const SampleType d = delay (in[0]);
        this->history.pushSample (in[1]);
        return centre * d + this->fast_convolve (this->history.newest(), this->branch.get(), this->branchLength);
    }

    /**
        processSample() on a left and a right stage at once, with one pass over
        the coefficients (`left`'s: the stages must be built alike, see
        hasSameCoefficients). Each result is bit-identical to processSample()
        on its own stage.
    */
    static void processSampleStereo (Downsampler2xBase& left, Downsampler2xBase& right, const SampleType* inL,
                                     const SampleType* inR, SampleType& outL, SampleType& outR) noexcept
    {
        const SampleType dL = left.delay (inL[0]);
        const SampleType dR = right.delay (inR[0]);
        left.history.pushSample (inL[1]);
        right.history.pushSample (inR[1]);

        SampleType convL, convR;
        left.fast_convolve_stereo (left.history.newest(), right.history.newest(), left.branch.get(), left.branchLength,
                                   convL, convR);
        outL = left.centre * dL + convL;
        outR = left.centre * dR + convR;
    }

    /**
        Two consecutive calls of processSample() (in0 then in1) with both
        convolutions in one pass over the coefficients; bit for bit the same
        results.
    */
    void processPair (const SampleType* in0, const SampleType* in1, SampleType* out) noexcept
    {
        const SampleType d0 = delay (in0[0]);
        const SampleType d1 = delay (in1[0]);
        this->history.pushSample (in0[1]);
        this->history.pushSample (in1[1]);

        SampleType conv[2];
        this->fast_convolve_pair (this->history.newest(), this->branch.get(), this->branchLength, conv);
        out[0] = centre * d0 + conv[0];
        out[1] = centre * d1 + conv[1];
    }

    /**
        Two consecutive calls of processSampleStereo() (in0 then in1 per
        channel) with all four convolutions in one pass over the
        coefficients; bit for bit the same results.
    */
    static void processPairStereo (Downsampler2xBase& left, Downsampler2xBase& right, const SampleType* in0L,
                                   const SampleType* in0R, const SampleType* in1L, const SampleType* in1R,
                                   SampleType* outL, SampleType* outR) noexcept
    {
        const SampleType d0L = left.delay (in0L[0]);
        const SampleType d0R = right.delay (in0R[0]);
        const SampleType d1L = left.delay (in1L[0]);
        const SampleType d1R = right.delay (in1R[0]);
        left.history.pushSample (in0L[1]);
        right.history.pushSample (in0R[1]);
        left.history.pushSample (in1L[1]);
        right.history.pushSample (in1R[1]);

        SampleType convL[2], convR[2];
        left.fast_convolve_stereo_pair (left.history.newest(), right.history.newest(), left.branch.get(),
                                        left.branchLength, convL, convR);
        outL[0] = left.centre * d0L + convL[0];
        outR[0] = left.centre * d0R + convR[0];
        outL[1] = left.centre * d1L + convL[1];
        outR[1] = left.centre * d1R + convR[1];
    }

    /** Back to the state of a newly built stage. */
    void reset() noexcept
    {
        Base::reset();
        delayLine.clear();
        delayPosition = 0;
    }

    uint32_t getDelayLength() const noexcept { return delayLength; }

private:
    /** The centre tap's input: x goes into the delay line, the value it had D calls ago comes out. */
    SampleType delay (SampleType x) noexcept
    {
        if (delayLength == 0)
            return x;

        const SampleType d = delayLine[delayPosition];
        delayLine[delayPosition] = x;

        if (++delayPosition >= delayLength)
            delayPosition = 0;

        return d;
    }

    static uint32_t delayLengthFor (uint32_t k) noexcept
    {
        const uint32_t d = (k + 1) / 2;
        return d > 0 ? d - 1 : 0;
    }

    FirAlignedBuffer<SampleType> delayLine;
    uint32_t delayLength;
    uint32_t delayPosition;
    SampleType centre;
};
