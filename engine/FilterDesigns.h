#pragma once

/**
    Coefficient formulas of the filter library's IIR designs, apart from any
    filter state so that they can be checked on their own.

    Frequencies are fractions of the sample rate (0 to 0.5), gains linear
    amplitude factors, q the quality factor. The feedback coefficients are
    returned with the sign with which the filters add them, so an output is a
    plain sum of products: y = b0 x + b1 x1 + ... + a1 y1 + a2 y2 + ...
    Every design names what it becomes at and above its frequency limit.
    Stateless; callable from any thread; never allocates.
*/
struct FilterDesigns
{
    struct First
    {
        double b0, b1, a1;
    };

    struct Second
    {
        double b0, b1, b2, a1, a2;
    };

    struct Third
    {
        double b0, b1, b2, b3, a1, a2, a3;
    };

    /** The quantity by which the bilinear transform scales s: 1/tan(pi f), or 2/omega without prewarping. */
    static double bilinearScale (double f, bool noPrewarp) noexcept;

    /** Bilinear first-order Butterworth low-pass; pass-through from 0.5 on. */
    static First butterworthLowPass1 (double f, bool noPrewarp) noexcept;

    /** The same low-pass with tan(pi f) replaced by a cheap piecewise approximation. */
    static First butterworthLowPass1Fast (double f) noexcept;

    /** Bilinear first-order Butterworth high-pass; no output from 0.5 on. */
    static First butterworthHighPass1 (double f) noexcept;

    /** Bilinear transform of 1 / (s^2 + s/q + 1); pass-through from 0.5 on. */
    static Second lowPass2 (double f, double q, bool noPrewarp) noexcept;

    /** Cookbook high-pass; no output above 0.5. */
    static Second highPass2 (double f, double q) noexcept;

    /** Cookbook high shelf (gain at the top); pass-through from 0.5 on. */
    static Second highShelf2 (double f, double q, double gain) noexcept;

    /** Cookbook low shelf (gain at DC); the plain gain from 0.5 on. */
    static Second lowShelf2 (double f, double q, double gain) noexcept;

    /** Cookbook peaking filter; pass-through from 0.5 on. */
    static Second peak2 (double f, double q, double gain) noexcept;

    /** Cookbook all-pass; pass-through from 0.5 on. */
    static Second allPass2 (double f, double q) noexcept;

    /** Second-order Bessel low-pass, optionally with f moved so that it lies near the -3 dB point. */
    static Second bessel2 (double f, bool normalise) noexcept;

    /** Tilt about f: 1/gain at DC, gain at the top, 1 at f; from 0.5 on the plain gain 1/gain. */
    static Second tilt2 (double f, double gain) noexcept;

    /** Third-order Bessel low-pass, -3 dB at f; pass-through from 0.5 on. */
    static Third bessel3 (double f) noexcept;

    /** The -3 dB angular frequency of the third-order Bessel prototype 15 / (s^3 + 6s^2 + 15s + 15). */
    static constexpr double bessel3W0 = 1.7556723686812092;

    /** The -3 dB angular frequency of the second-order Bessel prototype 3 / (s^2 + 3s + 3). */
    static constexpr double bessel2W0 = 1.361654;
};
