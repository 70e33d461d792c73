#pragma once

#include "Filter3Base.h"
#include "FilterDesigns.h"

/**
    Third-order Bessel low-pass, the bilinear transform of
    15 / (s^3 + 6s^2 + 15s + 15) with the prewarped scale multiplied by w0_fix,
    the prototype's -3 dB frequency, so that the filter is -3 dB at f.
    Pass-through from f = 0.5 on.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's.
*/
template <typename T>
class LPBessel3 : public Filter3Base<T>
{
public:
    static constexpr double w0_fix = FilterDesigns::bessel3W0;

    explicit LPBessel3 (double f) noexcept { this->setCoefficients (FilterDesigns::bessel3 (f)); }
};
