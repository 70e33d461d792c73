/*
 * Maps positions along straight lines between points, with one search for both directions: the
 * accessors passed in decide which coordinate is searched and which is returned.
 */
#include "InterpolationMap.h"

#include <cstddef>

namespace
{
// Walks the points with 'from' as the searched coordinate and 'to' as the result.
template <typename From, typename To>
float mapThrough (const std::vector<std::pair<float, float>>& points, float x, From from, To to) noexcept
{
    if (points.empty())
        return x;

    const auto& first = points.front();
    const auto& last = points.back();

    // The line from (0, 0): with a first point (0.5, 0.2), 0.25 gives 0.1. The strict comparison
    // keeps the divisor above zero.
    if (x >= 0.0f && x < from (first))
        return x / from (first) * to (first);

    // The line up to (1, 1): with a last point (0.5, 0.2), 0.75 gives 0.6.
    if (x <= 1.0f && x > from (last))
        return to (last) + (x - from (last)) / (1.0f - from (last)) * (1.0f - to (last));

    for (std::size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];

        if (from (a) <= x && x <= from (b))
            return to (a) + (x - from (a)) / (from (b) - from (a)) * (to (b) - to (a));
    }

    // Positions outside 0 to 1 fit no segment of points within that range and come back unchanged.
    return x;
}

float linearOf (const std::pair<float, float>& p) noexcept
{
    return p.first;
}
float interpolatedOf (const std::pair<float, float>& p) noexcept
{
    return p.second;
}
} // namespace

float InterpolationMap::linear_to_interpolation (float position) const noexcept
{
    return mapThrough (points, position, linearOf, interpolatedOf);
}

float InterpolationMap::interpolation_to_linear (float position) const noexcept
{
    return mapThrough (points, position, interpolatedOf, linearOf);
}
