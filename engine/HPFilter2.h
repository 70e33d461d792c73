#pragma once

#include "Filter2Base.h"
#include "FilterDesigns.h"

/**
    Cookbook second-order high-pass; its gain at f is q. Above f = 0.5 it
    gives no output.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class HPFilter2 : public Filter2Base<T>
{
public:
    HPFilter2 (double f, double q) noexcept { this->setCoefficients (FilterDesigns::highPass2 (f, q)); }
};
