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
        SampleType d = in[0];

        if (delayLength > 0)
        {
            d = delayLine[delayPosition];
            delayLine[delayPosition] = in[0];

            if (++delayPosition >= delayLength)
                delayPosition = 0;
        }

        this->history.pushSample (in[1]);
        return centre * d + this->fast_convolve (this->history.newest(), this->branch.get(), this->branchLength);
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
