#pragma once

#include <utility>
#include <vector>

/**
    A piecewise-linear reshaping of a parameter's normalized scale.

    Each point pairs a linear position (what the host and the knob see) with an
    interpolated position (where the parameter's own linear or logarithmic
    scale shows the same value). Besides the listed points the map passes
    through (0, 0) and (1, 1); with no points it changes nothing.

    Owned by its Parameter; not thread-safe on its own (the parameter's users
    serialise access). The conversions allocate nothing.
*/
struct InterpolationMap
{
    std::vector<std::pair<float, float>> points;

    /** Knob position to the parameter's own position. */
    float linear_to_interpolation (float position) const noexcept;

    /** The parameter's own position back to the knob position. */
    float interpolation_to_linear (float position) const noexcept;

    bool operator== (const InterpolationMap& other) const { return points == other.points; }
};
