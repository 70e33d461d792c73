#pragma once

#include "FirAlignedBuffer.h"
#include "FirFilterBase.h"
#include "FirHistoryBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/**
    Polyphase half-band FIR stage: the 2x up-sampler, and the building block of
    the 2x down-sampler and of the 4x resamplers.

    The filter is a windowed-sinc half-band low-pass whose even taps are zero
    except the centre one, so each output pair costs one dot product over the
    odd-tap branch plus one scaled, delayed input. After pushSample() of one
    host-rate input, getSamples() gives the two outputs at twice the rate; with
    the gain 2.0 each output phase has a DC gain of 1.

    processSampleStereo() runs the left and right stage of a stereo road
    together, with one pass over the coefficients for both convolutions.

    Built (and allocating) only at initialisation; pushSample(), getSamples()
    and reset() run on the audio thread and never allocate.
*/
template <typename SampleType, typename CoeffType>
class FirFilterHalfBandBase : public FirFilterBase<SampleType, CoeffType>
{
public:
    /** With null coefficients the taps are designed; otherwise the tapCount given ones are used as they are. */
    FirFilterHalfBandBase (unsigned int tapCount, CoeffType gain, const CoeffType* coefficients = nullptr)
        : taps (coefficients != nullptr ? std::vector<CoeffType> (coefficients, coefficients + tapCount)
                                        : designTaps (tapCount)),
          branch (paddedLength (splitLength (tapCount))),
          branchLength (splitLength (tapCount)),
          history (tapCount / 2 + 1, historyExtra (tapCount)),
          centre (0)
    {
        const unsigned int h = tapCount / 2;

        if (tapCount > 0)
            centre = gain * taps[h];

        for (unsigned int j = 0; j < tapCount; ++j)
            if (j != h && (j % 2) == 1 - (h % 2))
                branch[j / 2] = gain * taps[j];

        if ((branchLength % 2) == 1 && branchLength > 0 && branch[branchLength - 1] == CoeffType (0))
            --branchLength;
    }

    //==============================================================================
    /** The windowed-sinc half-band design (7-term Blackman-Harris window). */
    static std::vector<CoeffType> designTaps (unsigned int tapCount)
    {
        std::vector<CoeffType> result (tapCount, CoeffType (0));

        if (tapCount == 0)
            return result;

        constexpr double pi = 3.14159265358979323846;
        constexpr double a[] = { 0.2712203605850388, 0.4334446123274422, 0.2180041228929303,
                                 0.06578534329560609, 0.01076186730534183, 0.0007700127105808265,
                                 0.00001368088305992921 };
        const double m = (double) (tapCount - 1);

        for (unsigned int j = 0; j < tapCount; ++j)
        {
            const double x = ((double) j - m / 2.0) / 2.0;
            double prototype;

            if (x == 0.0)
                prototype = 1.0;
            else if (x == std::floor (x))
                prototype = 0.0;
            else
                prototype = std::sin (pi * x) / (pi * x);

            double window = 1.0;

            if (m > 0)
            {
                const double w = 2.0 * pi * (double) j / m;
                window = a[0] - a[1] * std::cos (w) + a[2] * std::cos (2 * w) - a[3] * std::cos (3 * w)
                         + a[4] * std::cos (4 * w) - a[5] * std::cos (5 * w) + a[6] * std::cos (6 * w);
            }

            result[j] = (CoeffType) (0.5 * window * prototype);
        }

        return result;
    }

    //==============================================================================
    /** Appends one host-rate input. */
    void pushSample (SampleType x) noexcept { history.pushSample (x); }

    /** The two outputs at twice the rate belonging to the last pushed input. */
    void getSamples (SampleType* out) const noexcept
    {
        const SampleType* newest = history.newest();
        out[0] = centre * newest[history.getLength() / 2];
        out[1] = this->fast_convolve (newest, branch.get(), branchLength);
    }

    /** pushSample() then getSamples(). */
    void processSample (SampleType x, SampleType* out) noexcept
    {
        pushSample (x);
        getSamples (out);
    }

    /**
        processSample() on a left and a right stage at once. The branch of
        `left` serves both convolutions, so the stages must be built alike
        (hasSameCoefficients); each output is then bit-identical to that of
        processSample() on its own stage.
    */
    static void processSampleStereo (FirFilterHalfBandBase& left, FirFilterHalfBandBase& right, SampleType xL,
                                     SampleType xR, SampleType* outL, SampleType* outR) noexcept
    {
        left.pushSample (xL);
        right.pushSample (xR);
        const SampleType* newestL = left.history.newest();
        const SampleType* newestR = right.history.newest();
        const uint32_t half = left.history.getLength() / 2;
        outL[0] = left.centre * newestL[half];
        outR[0] = left.centre * newestR[half];
        left.fast_convolve_stereo (newestL, newestR, left.branch.get(), left.branchLength, outL[1], outR[1]);
    }

    /**
        Two consecutive inputs (a then b): the outputs are those of
        processSample() on a (out[0], out[1]) and then on b (out[2], out[3]),
        bit for bit, with both convolutions in one pass over the coefficients.
    */
    void processPair (SampleType a, SampleType b, SampleType* out) noexcept
    {
        pushSample (a);
        pushSample (b);

        // b is the newest input; a's window starts one value further on.
        const SampleType* newest = history.newest();
        const uint32_t half = history.getLength() / 2;
        SampleType conv[2];
        this->fast_convolve_pair (newest, branch.get(), branchLength, conv);

        out[0] = centre * newest[half + 1];
        out[1] = conv[0];
        out[2] = centre * newest[half];
        out[3] = conv[1];
    }

    /**
        Two consecutive inputs of a left and a right stage (aL then bL, aR then
        bR): the outputs are those of processSampleStereo() on a, then on b,
        bit for bit, with all four convolutions in one pass over the
        coefficients. Same requirement on the stages.
    */
    static void processPairStereo (FirFilterHalfBandBase& left, FirFilterHalfBandBase& right, SampleType aL,
                                   SampleType aR, SampleType bL, SampleType bR, SampleType* outL, SampleType* outR) noexcept
    {
        left.pushSample (aL);
        right.pushSample (aR);
        left.pushSample (bL);
        right.pushSample (bR);

        // b is the newest input; a's window starts one value further on.
        const SampleType* newestL = left.history.newest();
        const SampleType* newestR = right.history.newest();
        const uint32_t half = left.history.getLength() / 2;
        SampleType convL[2], convR[2];
        left.fast_convolve_stereo_pair (newestL, newestR, left.branch.get(), left.branchLength, convL, convR);

        outL[0] = left.centre * newestL[half + 1];
        outR[0] = left.centre * newestR[half + 1];
        outL[1] = convL[0];
        outR[1] = convR[0];
        outL[2] = left.centre * newestL[half];
        outR[2] = left.centre * newestR[half];
        outL[3] = convL[1];
        outR[3] = convR[1];
    }

    /** Whether both stages compute the same filter, so that one's coefficients can serve the other. */
    bool hasSameCoefficients (const FirFilterHalfBandBase& other) const noexcept
    {
        if (branchLength != other.branchLength || centre != other.centre
            || history.getLength() != other.history.getLength() || branch.getSize() != other.branch.getSize())
            return false;

        for (std::size_t i = 0; i < branch.getSize(); ++i)
            if (branch[i] != other.branch[i])
                return false;

        return true;
    }

    /** Back to the state of a newly built stage. */
    void reset() noexcept { history.reset(); }

    //==============================================================================
    const std::vector<CoeffType>& getTaps() const noexcept { return taps; }
    const CoeffType* getBranch() const noexcept { return branch.get(); }
    uint32_t getBranchLength() const noexcept { return branchLength; }
    CoeffType getCentre() const noexcept { return centre; }

protected:
    static uint32_t splitLength (unsigned int tapCount) noexcept
    {
        const unsigned int h = tapCount / 2;
        return (h % 2) == 0 ? h : h + 1;
    }

    static std::size_t paddedLength (uint32_t k) noexcept { return ((std::size_t) k + 7u) & ~(std::size_t) 7u; }

    /**
        Slots beyond 2 * L a blocked convolution may read: it reads K8 values
        from a window that starts at most at index L (L - 1 for the newest
        input, L for the one before it, which the pair convolutions read).
    */
    static uint32_t historyExtra (unsigned int tapCount) noexcept
    {
        const std::size_t l = tapCount / 2 + 1;
        const std::size_t needed = l == 0 ? 0 : l + paddedLength (splitLength (tapCount));
        return needed > 2 * l ? (uint32_t) (needed - 2 * l) : 0u;
    }

    std::vector<CoeffType> taps;
    FirAlignedBuffer<CoeffType> branch;
    uint32_t branchLength;
    FirHistoryBase<SampleType> history;
    CoeffType centre;
};
