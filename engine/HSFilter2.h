#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Cookbook high shelf: 1 at DC, gain (linear) at the top, sqrt (gain) at f.
    Pass-through from f = 0.5 on.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class HSFilter2 : public Filter2Base<T>
{
public:
    HSFilter2 (double f, double q, double gain) noexcept { this->setCoefficients (FilterDesigns::highShelf2 (f, q, gain)); }
};
