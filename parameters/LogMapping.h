#pragma once

#include "InterpolationMap.h"

#include <juce_core/juce_core.h>

#include <cmath>

/**
    The logarithmic knob travel shared by the logarithmic and frequency kinds:
    the knob position passes through the interpolation map, then spans
    ln(min)..ln(max) linearly. Pure functions.
*/
namespace LogMapping
{
    inline double normalizedToLogical (const InterpolationMap& map, double minValue, double maxValue,
                                       double logMin, double logMax, float value)
    {
        const double t = (double) map.linear_to_interpolation (value);
        if (t <= 0.0)
            return minValue;
        if (t >= 1.0)
            return maxValue;
        return std::exp (logMin + t * (logMax - logMin));
    }

    inline float logicalToNormalized (const InterpolationMap& map, double minValue, double maxValue, double logMin,
                                      double logMax, double value)
    {
        const double clamped = juce::jlimit (minValue, maxValue, value);
        const double t = (std::log (clamped) - logMin) / (logMax - logMin);
        return map.interpolation_to_linear ((float) t);
    }
}
