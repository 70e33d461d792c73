#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Cookbook second-order all-pass: gain 1 everywhere, phase -180 degrees at f.
    Pass-through from f = 0.5 on.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class APFilter2 : public Filter2Base<T>
{
public:
    APFilter2 (double f, double q) noexcept { this->setCoefficients (FilterDesigns::allPass2 (f, q)); }
};
