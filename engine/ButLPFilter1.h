#pragma once

#include "Filter1Base.h"
#include "FilterDesigns.h"

/**
    First-order Butterworth low-pass at f (a fraction of the sample rate): with
    prewarping exactly -3 dB at f; without, s is scaled by 2/omega instead of
    1/tan(pi f). Pass-through from f = 0.5 on.

    The constructor sets the coefficients and clears the state. fastCalc1()
    retunes the running filter with an approximation of tan(pi f), for cut-offs
    that move every few samples: it changes only the coefficients. Nothing
    allocates; every method is audio-thread safe.
*/
template <typename T>
class ButLPFilter1 : public Filter1Base<T>
{
public:
    ButLPFilter1 (double f, bool noPrewarp) noexcept
    {
        this->setCoefficients (FilterDesigns::butterworthLowPass1 (f, noPrewarp));
    }

    /** The same low-pass, tan(pi f) approximated; the state is kept. */
    void fastCalc1 (double f) noexcept { this->setCoefficients (FilterDesigns::butterworthLowPass1Fast (f)); }
};
