#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Second-order Bessel low-pass, the bilinear transform of 3 / (s^2 + 3s + 3)
    with s scaled by cot (pi f). With normalise, f is first divided by the
    prototype's -3 dB frequency so that the -3 dB point lies near f.
    Pass-through when the (divided) f is 0.5 or more.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class LPBessel2 : public Filter2Base<T>
{
public:
    LPBessel2 (double f, bool normalise) noexcept { this->setCoefficients (FilterDesigns::bessel2 (f, normalise)); }
};
