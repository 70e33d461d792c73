/*
 * Measures the filter designs from outside: a unit impulse is sent through a filter, and the
 * Fourier transform of the output gives its gain at chosen frequencies. These gains are compared
 * with formulas for the analog prototypes, mapped to digital frequencies. A table of builders lets
 * the same designs run in mono and stereo, and a second table covers frequencies at or beyond a
 * design's limit. The last tests compare the fast retuning of the first-order low-pass with the
 * exact design. Frequencies are fractions of the sample rate, so 0.5 is the upper band edge.
 */
#include "FilterTestSupport.h"
#include "vfilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace FilterTestSupport;

namespace
{
    // 16384 samples. The transform sums only this many, so the response must have faded by then;
    // the gain test asserts this before it uses the sum.
    constexpr int impulseLength = 1 << 14;

    /** The first `length` outputs of a fresh copy of the filter for a unit impulse (stereo: left 1, right -0.5). */
    template <typename T, typename Filter>
    std::vector<T> impulseResponse (Filter filter, int length)
    {
        // The filter arrives by value, so the caller's state is not advanced. The copy starts with
        // whatever state it was given, so the caller must pass a filter that has not run yet.
        std::vector<T> h ((std::size_t) length);
        for (int n = 0; n < length; ++n)
            h[(std::size_t) n] = filter.processSample (n == 0 ? makeSample<T> (1.0, -0.5) : T {});
        return h;
    }

    struct ResponsePoint
    {
        double f;
        double magnitude;
    };

    /** One design: how to build it for either sample type, and its analytic magnitude at a few frequencies. */
    struct DesignCase
    {
        std::string name;
        // Both functions take the number of samples wanted and build a new filter on each call.
        std::function<std::vector<double> (int)> mono;
        std::function<std::vector<S_Sample> (int)> stereo;
        std::vector<ResponsePoint> points;
    };

    // The value handed to make carries only a type: double builds the mono filter, S_Sample the
    // stereo one. The lambdas hold make by copy because they outlive this call.
    template <typename Make>
    DesignCase design (std::string name, Make make, std::vector<ResponsePoint> points)
    {
        return { std::move (name),
                 [make] (int n) { return impulseResponse<double> (make (double {}), n); },
                 [make] (int n) { return impulseResponse<S_Sample> (make (S_Sample {}), n); },
                 std::move (points) };
    }

    // Wraps an expression that uses T in a generic lambda, so one line of the table serves both
    // sample types. Commas are fine inside the constructor's parentheses, but a bare comma in a
    // template argument list would split the macro argument.
    #define DESIGN(expression) [] (auto tag) { using T = decltype (tag); return expression; }

    // The half-power gain, about -3 dB.
    const double rootHalf = std::sqrt (0.5);

    /** |1 / (1 + jw)|, |1 / (1 - w^2 + jw/q)|: the analog prototypes at w. */
    double firstOrderLowPassAt (double w) { return 1.0 / std::sqrt (1.0 + w * w); }
    // At w = 1 the real part vanishes and the result is q itself, which is why the table expects
    // 2.0 at the corner for q = 2.
    double secondOrderLowPassAt (double w, double q) { return 1.0 / std::abs (std::complex<double> (1.0 - w * w, w / q)); }

    /**
        The cookbook shelf prototypes with shelf gain g (A = sqrt g) at w, and
        where a design prewarped at fc maps the digital frequency f. Off the
        corner the slope depends on Q through the sqrt(A) / q term.
    */
    double lowShelfAt (double w, double q, double g)
    {
        // At w = 0 this gives a * a = g and for large w it tends to 1. At w = 1 numerator and
        // denominator have equal size apart from the factor a, so the corner gain is sqrt(g), 2.0
        // for g = 4.
        const double a = std::sqrt (g), k = std::sqrt (a) / q;
        const std::complex<double> s (0.0, w);
        return std::abs (a * (s * s + k * s + a) / (a * s * s + k * s + 1.0));
    }
    double highShelfAt (double w, double q, double g)
    {
        // The low shelf with its two polynomials exchanged: 1 at w = 0, g for large w, and again
        // sqrt(g) at w = 1.
        const double a = std::sqrt (g), k = std::sqrt (a) / q;
        const std::complex<double> s (0.0, w);
        return std::abs (a * (a * s * s + k * s + 1.0) / (s * s + k * s + a));
    }
    // Gives 1 at f = fc, so a prewarped design meets its prototype's corner gain exactly there.
    double prewarped (double f, double fc) { return std::tan (pi * f) / std::tan (pi * fc); }

    /** Where an unprewarped design (s scaled by 2/omega) maps the digital frequency f. */
    double unwarped (double f) { return std::tan (pi * f) / (pi * f); }

    // Expected gains at the design frequency follow the type: sqrt(0.5) for Butterworth, q for the
    // resonant filters, sqrt(g) for shelves, g for peaks and 1 for tilts. A tilt with gain g has 1
    // / g at the bottom of the band and g at the top.
    std::vector<DesignCase> designCases()
    {
        // Without prewarping the corner sinks a little: at f = 0.1 the mapped w is about 1.034, so
        // the first-order gain is about 0.695 instead of 0.707.
        return {
            design ("ButLPFilter1 prewarped", DESIGN (ButLPFilter1<T> (0.1, false)),
                    { { 0.1, rootHalf }, { 0.0, 1.0 }, { 0.5, 0.0 } }),
            design ("ButLPFilter1 without prewarp", DESIGN (ButLPFilter1<T> (0.1, true)),
                    { { 0.1, firstOrderLowPassAt (unwarped (0.1)) }, { 0.0, 1.0 } }),
            design ("ButHPFilter1", DESIGN (ButHPFilter1<T> (0.05)), { { 0.05, rootHalf }, { 0.0, 0.0 }, { 0.5, 1.0 } }),
            design ("LPFilter2 Butterworth", DESIGN (LPFilter2<T> (0.1, std::sqrt (0.5), false)),
                    { { 0.1, rootHalf }, { 0.0, 1.0 }, { 0.5, 0.0 } }),
            design ("LPFilter2 q 2", DESIGN (LPFilter2<T> (0.2, 2.0, false)), { { 0.2, 2.0 } }),
            design ("LPFilter2 without prewarp", DESIGN (LPFilter2<T> (0.15, 0.8, true)),
                    { { 0.15, secondOrderLowPassAt (unwarped (0.15), 0.8) } }),
            design ("HPFilter2 Butterworth", DESIGN (HPFilter2<T> (0.1, std::sqrt (0.5))),
                    { { 0.1, rootHalf }, { 0.0, 0.0 }, { 0.5, 1.0 } }),
            design ("HPFilter2 q 3", DESIGN (HPFilter2<T> (0.05, 3.0)), { { 0.05, 3.0 } }),
            design ("HSFilter2 +12 dB", DESIGN (HSFilter2<T> (0.1, 0.7, 4.0)),
                    { { 0.1, 2.0 }, { 0.0, 1.0 }, { 0.5, 4.0 },
                      { 0.05, highShelfAt (prewarped (0.05, 0.1), 0.7, 4.0) },
                      { 0.2, highShelfAt (prewarped (0.2, 0.1), 0.7, 4.0) } }),
            design ("HSFilter2 cut", DESIGN (HSFilter2<T> (0.2, 1.5, 0.25)),
                    { { 0.2, 0.5 }, { 0.0, 1.0 }, { 0.5, 0.25 }, { 0.1, highShelfAt (prewarped (0.1, 0.2), 1.5, 0.25) } }),
            design ("LSFilter2 +12 dB", DESIGN (LSFilter2<T> (0.1, 0.7, 4.0)),
                    { { 0.1, 2.0 }, { 0.0, 4.0 }, { 0.5, 1.0 },
                      { 0.05, lowShelfAt (prewarped (0.05, 0.1), 0.7, 4.0) },
                      { 0.2, lowShelfAt (prewarped (0.2, 0.1), 0.7, 4.0) } }),
            design ("LSFilter2 cut", DESIGN (LSFilter2<T> (0.03, 0.5, 0.5)),
                    { { 0.03, std::sqrt (0.5) }, { 0.0, 0.5 }, { 0.5, 1.0 }, { 0.06, lowShelfAt (prewarped (0.06, 0.03), 0.5, 0.5) } }),
            design ("PeakFilter2 cut", DESIGN (PeakFilter2<T> (0.1, 2.0, 0.25)), { { 0.1, 0.25 }, { 0.0, 1.0 }, { 0.5, 1.0 } }),
            design ("PeakFilter2 boost", DESIGN (PeakFilter2<T> (0.3, 0.7, 3.0)), { { 0.3, 3.0 }, { 0.0, 1.0 }, { 0.5, 1.0 } }),
            design ("APFilter2", DESIGN (APFilter2<T> (0.1, 0.7)), { { 0.1, 1.0 }, { 0.0, 1.0 }, { 0.03, 1.0 }, { 0.4, 1.0 } }),
            design ("LPBessel2", DESIGN (LPBessel2<T> (0.1, false)), { { 0.1, 3.0 / std::sqrt (13.0) }, { 0.0, 1.0 } }),
            design ("LPBessel3", DESIGN (LPBessel3<T> (0.1)), { { 0.1, rootHalf }, { 0.0, 1.0 }, { 0.5, 0.0 } }),
            design ("LPBessel3 high", DESIGN (LPBessel3<T> (0.35)), { { 0.35, rootHalf } }),
            design ("TiltFilter2 up", DESIGN (TiltFilter2<T> (0.1, 4.0)), { { 0.1, 1.0 }, { 0.0, 0.25 }, { 0.5, 4.0 } }),
            design ("TiltFilter2 down", DESIGN (TiltFilter2<T> (0.02, 0.5)), { { 0.02, 1.0 }, { 0.0, 2.0 }, { 0.5, 0.5 } }),
            design ("TiltFilter2 high pivot", DESIGN (TiltFilter2<T> (0.4, 2.0)), { { 0.4, 1.0 }, { 0.0, 0.5 }, { 0.5, 2.0 } }),
        };
    }
}

TEST (FilterDesigns, EachDesignMeetsItsAnalyticGainAtTheCornerAndTheBandEdges)
{
    for (const auto& c : designCases())
    {
        SCOPED_TRACE (c.name);
        const auto h = c.mono (impulseLength);

        // A tail that was still sounding would be cut off by the finite sum and make the gains
        // below wrong.
        ASSERT_LT (std::abs (h.back()), 1e-20) << "impulse response has not died away";

        for (const auto& p : c.points)
            EXPECT_NEAR (std::abs (dtft (h, p.f)), p.magnitude, 1e-9) << "at f = " << p.f;
    }
}

TEST (FilterDesigns, StereoRunsBothValuesThroughTheSameDesignIndependently)
{
    for (const auto& c : designCases())
    {
        SCOPED_TRACE (c.name);
        // The comparison is made sample by sample, so a short stretch is enough and the response
        // need not have faded.
        const auto mono = c.mono (256);
        const auto stereo = c.stereo (256);

        for (std::size_t n = 0; n < mono.size(); ++n)
        {
            ASSERT_EQ (stereo[n].left(), mono[n]) << "sample " << n;
            // The right impulse is -0.5, and scaling by a power of two is exact for normal
            // doubles. The tiny tolerance matters only where values become subnormal and lose
            // bits.
            ASSERT_NEAR (stereo[n].right(), -0.5 * mono[n], 1e-300) << "sample " << n;
        }
    }
}

TEST (FilterDesigns, AllPassTurnsThePhaseByHalfATurnAtItsFrequency)
{
    const auto h = impulseResponse<double> (APFilter2<double> (0.1, 0.7), impulseLength);
    // The table shows only that the magnitude is 1; the value -1 + 0j also fixes the phase at half
    // a turn.
    const auto atCorner = dtft (h, 0.1);
    EXPECT_NEAR (atCorner.real(), -1.0, 1e-9);
    EXPECT_NEAR (atCorner.imag(), 0.0, 1e-9);
}

TEST (FilterDesigns, NormalisedSecondOrderBesselIsThreeDecibelsDownNearItsFrequency)
{
    for (const double f : { 0.02, 0.1 })
    {
        const LPBessel2<double> filter (f, true);
        // Evaluates the transfer function straight from the coefficients, with z standing for a
        // delay of one sample. The feedback terms are subtracted in the denominator because the
        // filter adds a1 and a2 times its past outputs.
        const auto gainAt = [&filter] (double x)
        {
            const auto z = std::polar (1.0, -2.0 * pi * x);
            const auto num = filter.b0 + filter.b1 * z + filter.b2 * z * z;
            const auto den = 1.0 - filter.a1 * z - filter.a2 * z * z;
            return std::abs (num / den);
        };

        // Bisection for the -3 dB point: lo stays where the gain is above sqrt(0.5), hi where it
        // is not. This needs a gain that falls through that level once. Sixty halvings shrink the
        // interval to about 4e-19.
        double lo = 0.0, hi = 0.5;
        for (int i = 0; i < 60; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (gainAt (mid) > rootHalf ? lo : hi) = mid;
        }

        // The match is only approximate; for f = 0.1 the point found may lie between 0.098 and
        // 0.102.
        EXPECT_NEAR (lo, f, 0.02 * f) << "f = " << f;
        // Without the division the same f sits well above the -3 dB point.
        EXPECT_GT (std::abs (dtft (impulseResponse<double> (LPBessel2<double> (f, false), impulseLength), f)), 0.8);
    }
}

TEST (FilterDesigns, BesselThirdOrderScaleIsThePrototypesThreeDecibelFrequency)
{
    // Puts s on the imaginary axis at the class's scale constant; the third-order Bessel prototype
    // must have half power there.
    const std::complex<double> s (0.0, LPBessel3<double>::w0_fix);
    EXPECT_NEAR (std::abs (15.0 / (s * s * s + 6.0 * s * s + 15.0 * s + 15.0)), rootHalf, 1e-14);
}

namespace
{
    // Names what is left of a filter at its limit; each is a plain factor without memory: 1, 0 or
    // a given gain.
    enum class AtLimit
    {
        passThrough,
        silence,
        gain
    };

    struct LimitCase
    {
        std::string name;
        std::function<std::vector<double> (double f)> response; // 64 samples of impulse response at f
        double limit;                                           // the lowest f that is already at the limit
        AtLimit behaviour;
        // Read only when behaviour is AtLimit::gain.
        double gain;
    };

    template <typename Make>
    LimitCase limitCase (std::string name, Make make, double limit, AtLimit behaviour, double gain = 1.0)
    {
        return { std::move (name), [make] (double f) { return impulseResponse<double> (make (f), 64); }, limit, behaviour, gain };
    }
}

TEST (FilterDesigns, AtOrAboveItsFrequencyLimitEachDesignBecomesItsNamedFallback)
{
    // The gains follow from the whole band lying below the corner: a low shelf of 4 becomes a gain
    // of 4, and a tilt of 4 becomes 1 / 4. The normalised Bessel reaches its limit later, at about
    // 0.681, because it divides its frequency first.
    const std::vector<LimitCase> cases {
        limitCase ("ButLPFilter1", [] (double f) { return ButLPFilter1<double> (f, false); }, 0.5, AtLimit::passThrough),
        limitCase ("ButLPFilter1 without prewarp", [] (double f) { return ButLPFilter1<double> (f, true); }, 0.5, AtLimit::passThrough),
        limitCase ("ButHPFilter1", [] (double f) { return ButHPFilter1<double> (f); }, 0.5, AtLimit::silence),
        limitCase ("LPFilter2", [] (double f) { return LPFilter2<double> (f, 0.7, false); }, 0.5, AtLimit::passThrough),
        limitCase ("HPFilter2", [] (double f) { return HPFilter2<double> (f, 0.7); }, 0.5, AtLimit::silence),
        limitCase ("HSFilter2", [] (double f) { return HSFilter2<double> (f, 0.7, 4.0); }, 0.5, AtLimit::passThrough),
        limitCase ("LSFilter2", [] (double f) { return LSFilter2<double> (f, 0.7, 4.0); }, 0.5, AtLimit::gain, 4.0),
        limitCase ("PeakFilter2", [] (double f) { return PeakFilter2<double> (f, 0.7, 4.0); }, 0.5, AtLimit::passThrough),
        limitCase ("APFilter2", [] (double f) { return APFilter2<double> (f, 0.7); }, 0.5, AtLimit::passThrough),
        limitCase ("LPBessel2", [] (double f) { return LPBessel2<double> (f, false); }, 0.5, AtLimit::passThrough),
        limitCase ("LPBessel2 normalised", [] (double f) { return LPBessel2<double> (f, true); }, 0.5 * 1.361654, AtLimit::passThrough),
        limitCase ("LPBessel3", [] (double f) { return LPBessel3<double> (f); }, 0.5, AtLimit::passThrough),
        limitCase ("TiltFilter2", [] (double f) { return TiltFilter2<double> (f, 4.0); }, 0.5, AtLimit::gain, 0.25),
    };

    for (const auto& c : cases)
    {
        // The limit itself is included, so a design that tests with > instead of >= fails here.
        for (const double f : { c.limit, c.limit + 0.1, 2.0 })
        {
            SCOPED_TRACE (c.name + " at f = " + std::to_string (f));
            const auto h = c.response (f);
            const double first = c.behaviour == AtLimit::silence ? 0.0 : (c.behaviour == AtLimit::gain ? c.gain : 1.0);

            // Exact equality is intended: a fallback has to be a pure factor, with not even a
            // small tail after the first sample.
            EXPECT_EQ (h[0], first);
            for (std::size_t n = 1; n < h.size(); ++n)
                ASSERT_EQ (h[n], 0.0) << "sample " << n;
        }
    }
}

TEST (ButLPFilter1, FastRetuningStaysWithinHalfAPercentOfTheExactCornerGain)
{
    // The values crowd around 0.186 because the two approximations meet at 0.5842 / pi, about
    // 0.18596. The last one lies just below 1 / pi, where the cutoff is held.
    for (const double f : { 0.001, 0.01, 0.05, 0.1, 0.18, 0.185, 0.186, 0.19, 0.25, 0.3, 0.318 })
    {
        // Built at another frequency, so the measured corner shows that fastCalc1 replaced the
        // coefficients.
        ButLPFilter1<double> filter (0.2, false);
        filter.fastCalc1 (f);
        const double gain = std::abs (dtft (impulseResponse<double> (filter, impulseLength), f));
        EXPECT_NEAR (gain / rootHalf, 1.0, 0.005) << "f = " << f;
    }
}

TEST (ButLPFilter1, FastRetuningHoldsItsCutoffAtOneRadianAndKeepsTheState)
{
    ButLPFilter1<double> filter (0.1, false);
    // Gives the filter a history before retuning, which the last two checks expect to find again.
    filter.processSample (1.0);
    filter.processSample (0.5);

    // At f = 1 / pi the angle pi * f is one radian, and b0 = tan(1) / (1 + tan(1)), about 0.609.
    // Higher values, even beyond 0.5, keep this cutoff instead of switching to pass-through.
    for (const double f : { 1.0 / pi + 1e-9, 0.4, 0.5, 0.9 })
    {
        filter.fastCalc1 (f);
        EXPECT_EQ (filter.b0, 0.6089790492831956);
        EXPECT_EQ (filter.b1, 0.6089790492831956);
        EXPECT_EQ (filter.a1, -0.2179580985663911);
    }

    // Those constants are the design at one radian, where the approximation leaves off.
    const auto exact = FilterDesigns::butterworthLowPass1 (1.0 / pi, false);
    // Just under the limit the approximation itself is used, so this shows that no jump occurs
    // where the constants take over.
    const auto justBelow = FilterDesigns::butterworthLowPass1Fast (1.0 / pi - 1e-12);
    EXPECT_NEAR (exact.b0, 0.6089790492831956, 1e-9);
    EXPECT_NEAR (exact.a1, -0.2179580985663911, 1e-9);
    EXPECT_NEAR (justBelow.b0, 0.6089790492831956, 1e-9);
    EXPECT_NEAR (justBelow.a1, -0.2179580985663911, 1e-9);

    EXPECT_EQ (filter.x1, 0.5);
    EXPECT_NE (filter.y1, 0.0);
}

TEST (ButLPFilter1, FastRetuningIsContinuousWhereItsTwoApproximationsMeet)
{
    // The two frequencies are only 2e-12 apart, so nearly all of any difference is the step
    // between the approximations, which may be at most 1e-4.
    const double edge = 0.5842 / pi;
    const auto below = FilterDesigns::butterworthLowPass1Fast (edge - 1e-12);
    const auto above = FilterDesigns::butterworthLowPass1Fast (edge + 1e-12);
    EXPECT_NEAR (below.b0, above.b0, 1e-4);
    EXPECT_NEAR (below.a1, above.a1, 1e-4);
}
