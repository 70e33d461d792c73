#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Tilt about f: gain 1/gain at 0 Hz, gain at half the sample rate, 1 at f.
    From f = 0.5 on (the pivot at the top) it is the plain gain 1/gain, the
    limit of the design, which turns marginal at 0.5 and unstable above.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class TiltFilter2 : public Filter2Base<T>
{
public:
    TiltFilter2 (double f, double gain) noexcept { this->setCoefficients (FilterDesigns::tilt2 (f, gain)); }
};
