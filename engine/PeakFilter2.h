#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Cookbook peaking filter: gain (linear) at f, 1 far from it. Pass-through
    from f = 0.5 on.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class PeakFilter2 : public Filter2Base<T>
{
public:
    PeakFilter2 (double f, double q, double gain) noexcept { this->setCoefficients (FilterDesigns::peak2 (f, q, gain)); }
};
