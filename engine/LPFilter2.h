#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Second-order low-pass, the bilinear transform of 1 / (s^2 + s/q + 1): with
    prewarping its gain at f is q (-3 dB for q = 1/sqrt 2). Without prewarping
    s is scaled by 2/omega instead of 1/tan(pi f). Pass-through from f = 0.5 on.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class LPFilter2 : public Filter2Base<T>
{
public:
    LPFilter2 (double f, double q, bool noPrewarp) noexcept { this->setCoefficients (FilterDesigns::lowPass2 (f, q, noPrewarp)); }
};
