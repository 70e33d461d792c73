#pragma once

#include "S_Sample.h"

#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <type_traits>
#include <vector>

/** Helpers shared by the filter library's tests: one code path for mono and stereo samples. */
namespace FilterTestSupport
{
    constexpr double pi = 3.14159265358979323846;

    template <typename T>
    constexpr int laneCount = std::is_same_v<T, double> ? 1 : 2;

    /** A sample from per-lane values (mono takes the left one). */
    template <typename T>
    T makeSample (double left, double right)
    {
        if constexpr (std::is_same_v<T, double>)
            return left;
        else
            return S_Sample (left, right);
    }

    inline double lane (double x, int) { return x; }
    inline double lane (S_Sample x, int i) { return i == 0 ? x.left() : x.right(); }

    inline std::vector<double> randomValues (std::size_t count, unsigned seed, double lo = -1.0, double hi = 1.0)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (lo, hi);
        std::vector<double> v (count);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    /** Independent random lanes for a stereo signal. */
    template <typename T>
    std::vector<T> randomSignal (std::size_t count, unsigned seed)
    {
        const auto l = randomValues (count, seed);
        const auto r = randomValues (count, seed + 1000);
        std::vector<T> v (count);
        for (std::size_t i = 0; i < count; ++i)
            v[i] = makeSample<T> (l[i], r[i]);
        return v;
    }

    /** The discrete-time Fourier transform of h at f (a fraction of the sample rate). */
    inline std::complex<double> dtft (const std::vector<double>& h, double f)
    {
        std::complex<double> sum;
        for (std::size_t n = 0; n < h.size(); ++n)
            sum += h[n] * std::polar (1.0, -2.0 * pi * f * (double) n);
        return sum;
    }
}
