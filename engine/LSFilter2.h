#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Cookbook low shelf: gain (linear) at DC, 1 at the top, sqrt (gain) at f.
    From f = 0.5 on it is the plain gain.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class LSFilter2 : public Filter2Base<T>
{
public:
    LSFilter2 (double f, double q, double gain) noexcept { this->setCoefficients (FilterDesigns::lowShelf2 (f, q, gain)); }
};
