#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Tilt about f: gain 1/gain at 0 Hz, gain at half the sample rate, 1 at f.
    f above 0.5 is taken as 0.5 (the pivot at the top, a plain 1/gain), since
    the design turns unstable there.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class TiltFilter2 : public Filter2Base<T>
{
public:
    TiltFilter2 (double f, double gain) noexcept { this->setCoefficients (FilterDesigns::tilt2 (f, gain)); }
};
