/*
 * Turns a corner frequency, a quality factor and a linear gain into difference-equation
 * coefficients for first-, second- and third-order IIR filters. Two routes lead there: some
 * designs substitute a bilinear scale into an analogue prototype by hand, the others fill in a
 * cookbook biquad from sine and cosine and pass it to normalised(). Either way the leading
 * feedback term is divided out and the remaining ones are negated, because the filters add them.
 * Frequency limits are tested before the trigonometry, and nothing is kept between calls.
 */
#include "FilterDesigns.h"

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // The exact zeros matter: Filter2Base::processSamplesSmart() compares against 0 and 1 to
    // choose its plain copy or scaling loop.
    FilterDesigns::Second passThrough (double gain = 1.0) noexcept { return { gain, 0.0, 0.0, 0.0, 0.0 }; }

    FilterDesigns::First firstOrderLowPass (double c) noexcept
    {
        // 1 / (s + 1) with s = c (1 - z^-1) / (1 + z^-1). At c = 1 this gives 0.5, 0.5 and no
        // feedback; the gain at DC is 1 for any usable c.
        const double g = 1.0 / (c + 1.0);
        return { g, g, -(1.0 - c) * g };
    }

    /** A cookbook biquad divided through by its a0, feedback signs turned to "added". */
    FilterDesigns::Second normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        const double k = 1.0 / a0;
        return { b0 * k, b1 * k, b2 * k, -a1 * k, -a2 * k };
    }
}

double FilterDesigns::bilinearScale (double f, bool noPrewarp) noexcept
{
    // f must not be 0, as both forms divide by a term that vanishes there. At f = 0.25 prewarping
    // gives 1, the plain form about 1.273, which puts the corner lower.
    return noPrewarp ? 2.0 / (2.0 * pi * f) : 1.0 / std::tan (pi * f);
}

FilterDesigns::First FilterDesigns::butterworthLowPass1 (double f, bool noPrewarp) noexcept
{
    // Above 0.5 the tangent turns negative and would move the pole outside the unit circle, so
    // this test has to come first.
    if (f >= 0.5)
        return { 1.0, 0.0, 0.0 };

    return firstOrderLowPass (bilinearScale (f, noPrewarp));
}

FilterDesigns::First FilterDesigns::butterworthLowPass1Fast (double f) noexcept
{
    // Unlike butterworthLowPass1() there is no pass-through: from f = 1 / pi, about 0.318, upwards
    // the coefficients stay fixed.
    const double w = pi * f;

    // Beyond w = 1 the approximation is not used: the cut-off stays at tan (1).
    if (w > 1.0)
        return { 0.6089790492831956, 0.6089790492831956, -0.2179580985663911 };

    double t;

    // Two polynomials stand in for tan (w). They meet at w = 0.5842 near 0.6612, and the cubic
    // reaches about 1.5574 at w = 1, in line with the fixed set above; changing one piece alone
    // would make the response jump.
    if (w < 0.5842)
        t = w * (1.0 - 0.071583571 * w + 0.508666341 * w * w);
    else
        t = 3.192015835 * w * w * w - 5.194194674 * w * w + 4.237860664 * w - 0.6782741;

    return firstOrderLowPass (1.0 / t);
}

FilterDesigns::First FilterDesigns::butterworthHighPass1 (double f) noexcept
{
    if (f >= 0.5)
        return { 0.0, 0.0, 0.0 };

    // s / (s + 1) has the low-pass's pole, and b0 = -b1 blocks DC. With the same f, this output
    // and that of the prewarped low-pass add up to the input.
    const double c = 1.0 / std::tan (pi * f);
    const double g = 1.0 / (c + 1.0);
    return { c * g, -c * g, -(1.0 - c) * g };
}

FilterDesigns::Second FilterDesigns::lowPass2 (double f, double q, bool noPrewarp) noexcept
{
    if (f >= 0.5)
        return passThrough();

    const double c = bilinearScale (f, noPrewarp);
    const double c2 = c * c;
    // At f = 0.25 with prewarping and q = 0.7071, c is 1 and d about 0.2929, giving b = 0.2929,
    // 0.5858, 0.2929, a1 = 0 and a2 about -0.1716.
    const double d = 1.0 / (c2 + c / q + 1.0);
    return { d, 2.0 * d, d, -2.0 * (1.0 - c2) * d, -(c2 - c / q + 1.0) * d };
}

FilterDesigns::Second FilterDesigns::highPass2 (double f, double q) noexcept
{
    // The limit itself still runs through the formula, where cw = -1 makes all three feed-forward
    // terms zero.
    if (f > 0.5)
        return { 0.0, 0.0, 0.0, 0.0, 0.0 };

    const double w = 2.0 * pi * f;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    return normalised ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

FilterDesigns::Second FilterDesigns::highShelf2 (double f, double q, double gain) noexcept
{
    if (f >= 0.5)
        return passThrough();

    const double w = 2.0 * pi * f;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    // The cookbook shelf reaches a squared, hence the root: gain 4 gives a = 2. With gain 1
    // numerator and denominator coincide and the signal passes unchanged.
    const double a = std::sqrt (gain);
    const double k = 2.0 * std::sqrt (a) * alpha;

    return normalised (a * ((a + 1.0) + (a - 1.0) * cw + k),
                       -2.0 * a * ((a - 1.0) + (a + 1.0) * cw),
                       a * ((a + 1.0) + (a - 1.0) * cw - k),
                       (a + 1.0) - (a - 1.0) * cw + k,
                       2.0 * ((a - 1.0) - (a + 1.0) * cw),
                       (a + 1.0) - (a - 1.0) * cw - k);
}

FilterDesigns::Second FilterDesigns::lowShelf2 (double f, double q, double gain) noexcept
{
    // The whole band then lies on the shelf, so the gain remains instead of a unity pass-through.
    if (f >= 0.5)
        return passThrough (gain);

    const double w = 2.0 * pi * f;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a = std::sqrt (gain);
    const double k = 2.0 * std::sqrt (a) * alpha;

    return normalised (a * ((a + 1.0) - (a - 1.0) * cw + k),
                       2.0 * a * ((a - 1.0) - (a + 1.0) * cw),
                       a * ((a + 1.0) - (a - 1.0) * cw - k),
                       (a + 1.0) + (a - 1.0) * cw + k,
                       -2.0 * ((a - 1.0) + (a + 1.0) * cw),
                       (a + 1.0) + (a - 1.0) * cw - k);
}

FilterDesigns::Second FilterDesigns::peak2 (double f, double q, double gain) noexcept
{
    if (f >= 0.5)
        return passThrough();

    const double w = 2.0 * pi * f;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a = std::sqrt (gain);

    // At the centre the response is (alpha a) / (alpha / a) = a squared, so gain 4 uses 2 alpha
    // over alpha / 2. Gain must be above 0 because of the division by a.
    return normalised (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
}

FilterDesigns::Second FilterDesigns::allPass2 (double f, double q) noexcept
{
    if (f >= 0.5)
        return passThrough();

    const double w = 2.0 * pi * f;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);

    // The feed-forward terms are the denominator in reverse order, which keeps the magnitude at 1
    // for every frequency and changes only the phase.
    return normalised (1.0 - alpha, -2.0 * cw, 1.0 + alpha, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

FilterDesigns::Second FilterDesigns::bessel2 (double f, bool normalise) noexcept
{
    // Moving f before the limit test shifts the limit too: a normalised f of 0.6 becomes about
    // 0.441 and is still filtered, and pass-through starts near 0.681.
    if (normalise)
        f /= bessel2W0;

    if (f >= 0.5)
        return passThrough();

    // 3 / (s^2 + 3s + 3) with s = cot (w/2) (1 - z^-1) / (1 + z^-1), multiplied through by 2 sin^2 (w/2).
    const double w = 2.0 * pi * f;
    const double sw = std::sin (w);
    const double cw = std::cos (w);
    const double d = 3.0 * sw + 4.0 - 2.0 * cw;
    const double b0 = 3.0 * (1.0 - cw) / d;

    return { b0, 2.0 * b0, b0, (8.0 * cw - 4.0) / d, (3.0 * sw + 2.0 * cw - 4.0) / d };
}

FilterDesigns::Second FilterDesigns::tilt2 (double f, double gain) noexcept
{
    // With the pivot at the top the whole band gets the DC gain: the formula
    // reaches that only through a double pole on z = -1 cancelled by a double
    // zero, and above 0.5 tan (pi f) turns negative and the poles leave the
    // unit circle. So from 0.5 on the filter is that plain gain.
    if (f >= 0.5)
        return passThrough (1.0 / gain);

    const double k = 1.0 / std::tan (pi * f);
    const double k2 = k * k;
    // The root in the middle term makes the tilt for 1 / gain the exact inverse of the tilt for
    // gain. For gain 4 the response runs from 0.25 at DC to 4 at the top.
    const double c = std::sqrt (gain);
    const double d = 1.0 / (0.328 * k2 + c * k + 0.328 * gain);

    return { (0.328 * gain * k2 + c * k + 0.328) * d,
             0.656 * (1.0 - gain * k2) * d,
             (0.328 * gain * k2 - c * k + 0.328) * d,
             -0.656 * (gain - k2) * d,
             -(0.328 * k2 - c * k + 0.328 * gain) * d };
}

FilterDesigns::Third FilterDesigns::bessel3 (double f) noexcept
{
    if (f >= 0.5)
        return { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };

    // The prototype's -3 dB frequency is folded into k, after the limit test, so the limit applies
    // to f itself, unlike in bessel2().
    const double k = bessel3W0 / std::tan (pi * f);
    const double k2 = k * k;
    const double k3 = k2 * k;
    const double d = 1.0 / (k3 + 6.0 * k2 + 15.0 * k + 15.0);

    // The 1:3:3:1 pattern is (1 + z^-1) cubed, a triple zero at half the sample rate.
    return { 15.0 * d,
             45.0 * d,
             45.0 * d,
             15.0 * d,
             (3.0 * k3 + 6.0 * k2 - 15.0 * k - 45.0) * d,
             (-3.0 * k3 + 6.0 * k2 + 15.0 * k - 45.0) * d,
             (k3 - 6.0 * k2 + 15.0 * k - 15.0) * d };
}
