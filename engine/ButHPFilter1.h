#pragma once

#include "Filter1Base.h"
#include "FilterDesigns.h"

/**
    First-order Butterworth high-pass at f (a fraction of the sample rate), -3 dB at f;
    from f = 0.5 on it gives no output.

    The constructor sets the coefficients and clears the state; nothing
    allocates; processing is the base's, on any thread that owns the filter.
*/
template <typename T>
class ButHPFilter1 : public Filter1Base<T>
{
public:
    explicit ButHPFilter1 (double f) noexcept { this->setCoefficients (FilterDesigns::butterworthHighPass1 (f)); }
};
