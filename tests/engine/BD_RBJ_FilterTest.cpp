/*
 * Checks a biquad filter from two sides: the response computed from its coefficients, and the
 * sound it makes when a signal runs through process. The helpers evaluate the transfer function at
 * one frequency, give the analogue shelf curves to compare with, and measure the settled gain of a
 * sine. The other tests cover the change from one coefficient set to the next, where the filter
 * blends old and new output over 5 ms. Each test sets the sample rate before it asks for
 * coefficients.
 */
#include <gtest/gtest.h>

#include "BD_RBJ_Filter.h"

#include <cmath>
#include <complex>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** Magnitude of the current coefficient set at f. */
    double magnitudeAt (const BD_RBJ_Filter& f, double freq, double rate)
    {
        // The response is the transfer function on the unit circle, with z1 as a delay of one
        // sample. The leading 1.0 in the denominator means the coefficients are expected already
        // divided by a0. At 0 Hz z1 is 1, at half the rate it is -1.
        const auto c = f.getCoefficients();
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * freq / rate);
        const std::complex<double> z2 = z1 * z1;
        return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
    }

    /** The cookbook shelf prototypes (A = sqrt gain) at the prewarped frequency of f against fc. */
    double shelfAt (bool low, double f, double fc, double rate, double q, double gain)
    {
        // The tangent ratio is the bilinear transform's frequency mapping, so s is exactly j at f
        // = fc. There both shelves have magnitude a, the square root of the gain: 2 for a gain of
        // 4.
        const double a = std::sqrt (gain), k = std::sqrt (a) / q;
        const std::complex<double> s (0.0, std::tan (pi * f / rate) / std::tan (pi * fc / rate));
        const auto h = low ? a * (s * s + k * s + a) / (a * s * s + k * s + 1.0)
                           : a * (a * s * s + k * s + 1.0) / (s * s + k * s + a);
        return std::abs (h);
    }

    /** Steady-state gain measured with a unit sine (RMS ratio over the second half second). */
    double measuredGain (BD_RBJ_Filter& f, double freq, double rate)
    {
        // The first half second is left out so that the start-up transient and a running
        // cross-fade have died away. A unit sine has a mean square of 0.5, hence the factor 2,
        // which turns the mean back into an amplitude ratio.
        double sum = 0;
        int count = 0;
        for (int n = 0; n < (int) rate; ++n)
        {
            const double y = f.process (std::sin (2.0 * pi * freq * n / rate));
            if (n >= rate / 2)
            {
                sum += y * y;
                ++count;
            }
        }
        return std::sqrt (2.0 * sum / count);
    }
}

// The constant-peak band-pass has zeros at 0 Hz and at half the sample rate, and unity gain at the
// centre whatever the Q. The last check repeats the centre gain on real samples instead of the
// formula.
TEST (BD_RBJ_Filter, BandPassPeaksAtZeroDbAtItsCentre)
{
    BD_RBJ_Filter f;
    f.setSampleRate (44100);
    f.calcCoeff (BD_RBJ_Filter::bandPass, 3150, 0.71, 1.0);
    EXPECT_NEAR (magnitudeAt (f, 3150, 44100), 1.0, 1e-9);
    EXPECT_NEAR (magnitudeAt (f, 0, 44100), 0.0, 1e-12);
    EXPECT_NEAR (magnitudeAt (f, 22050, 44100), 0.0, 1e-9);
    EXPECT_NEAR (measuredGain (f, 3150, 44100), 1.0, 1e-3);
}

TEST (BD_RBJ_Filter, EveryTypeHasItsCookbookResponse)
{
    // With Q at 1/sqrt(2) the low-pass and high-pass are 3 dB down at the corner, sqrt(0.5). The
    // same Q is the peak height of bandPassSkirt, while bandPass peaks at 1.
    const double rate = 48000, fc = 1000, q = 0.7071067811865476;
    const double gainLinear = 4.0; // A = 2: +12 dB peak, +-12 dB shelves
    const struct
    {
        int type;
        double f, expected;
    } cases[] = {
        { BD_RBJ_Filter::lowPass, 0, 1.0 },       { BD_RBJ_Filter::lowPass, fc, std::sqrt (0.5) },
        { BD_RBJ_Filter::highPass, 23900, 1.0 },  { BD_RBJ_Filter::highPass, fc, std::sqrt (0.5) },
        { BD_RBJ_Filter::bandPassSkirt, fc, q },  { BD_RBJ_Filter::bandPass, fc, 1.0 },
        { BD_RBJ_Filter::notch, fc, 0.0 },        { BD_RBJ_Filter::notch, 0, 1.0 },
        { BD_RBJ_Filter::allPass, 300, 1.0 },     { BD_RBJ_Filter::allPass, 5000, 1.0 },
        { BD_RBJ_Filter::peaking, fc, 4.0 },      { BD_RBJ_Filter::peaking, 0, 1.0 },
        { BD_RBJ_Filter::lowShelf, 0, 4.0 },      { BD_RBJ_Filter::lowShelf, fc, 2.0 },
        { BD_RBJ_Filter::highShelf, 23999, 4.0 }, { BD_RBJ_Filter::highShelf, fc, 2.0 },
        // Off the corner the shelves' slope depends on Q.
        { BD_RBJ_Filter::lowShelf, fc / 2, shelfAt (true, fc / 2, fc, rate, q, gainLinear) },
        { BD_RBJ_Filter::lowShelf, fc * 2, shelfAt (true, fc * 2, fc, rate, q, gainLinear) },
        { BD_RBJ_Filter::highShelf, fc / 2, shelfAt (false, fc / 2, fc, rate, q, gainLinear) },
        { BD_RBJ_Filter::highShelf, fc * 2, shelfAt (false, fc * 2, fc, rate, q, gainLinear) },
    };
    // The gain of 4 goes to every type, so the rows expecting 1.0 also show that the types without
    // a gain control ignore it. The tolerance leaves room for points such as 23900 Hz that lie
    // only close to half the rate.
    for (const auto& c : cases)
    {
        BD_RBJ_Filter f;
        f.setSampleRate (rate);
        f.calcCoeff (c.type, fc, q, gainLinear);
        EXPECT_NEAR (magnitudeAt (f, c.f, rate), c.expected, 2e-3) << "type " << c.type << " at " << c.f;
    }
}

TEST (BD_RBJ_Filter, FrequencyIsClampedJustBelowNyquist)
{
    BD_RBJ_Filter clamped, reference;
    clamped.setSampleRate (44100);
    reference.setSampleRate (44100);
    // 30000 Hz lies above half the rate (22050) and is pulled back to 0.49 * 44100 = 21609 Hz, so
    // both filters must end up with the same angle.
    clamped.calcCoeff (BD_RBJ_Filter::bandPass, 30000, 0.71, 1.0);
    reference.calcCoeff (BD_RBJ_Filter::bandPass, 21609, 0.71, 1.0);
    EXPECT_DOUBLE_EQ (clamped.rbj_w0(), reference.rbj_w0());
    EXPECT_DOUBLE_EQ (clamped.getCoefficients().a1, reference.getCoefficients().a1);
}

TEST (BD_RBJ_Filter, FirstCoefficientsStartNoCrossfadeLaterOnesDo)
{
    BD_RBJ_Filter f;
    f.setSampleRate (44100);
    // 5 ms at 44100 Hz is 220.5 samples, cut to 220. The first set has nothing to fade from, so
    // the count stays 0 until the second call.
    EXPECT_EQ (f.getFadeLength(), 220);
    f.calcCoeff (BD_RBJ_Filter::bandPass, 1000, 0.71, 1.0);
    EXPECT_EQ (f.getFadeCount(), 0);
    f.calcCoeff (BD_RBJ_Filter::bandPass, 2000, 0.71, 1.0);
    EXPECT_EQ (f.getFadeCount(), 220);

    // A new rate recomputes the coefficients from the stored 2000 Hz and restarts the fade at the
    // new length, 48000 * 0.005 = 240.
    f.setSampleRate (48000);
    EXPECT_EQ (f.getFadeLength(), 240);
    EXPECT_EQ (f.getFadeCount(), 240);
    EXPECT_DOUBLE_EQ (f.rbj_w0(), 2.0 * pi * 2000 / 48000);
}

TEST (BD_RBJ_Filter, CrossfadeStartsOnTheOldSetAndEndsOnTheNew)
{
    // Two filters fed the same signal: one switched mid-stream, one reference per set.
    BD_RBJ_Filter switched, oldSet, newSet;
    for (auto* f : { &switched, &oldSet, &newSet })
        f->setSampleRate (44100);
    switched.calcCoeff (BD_RBJ_Filter::bandPass, 1000, 0.71, 1.0);
    oldSet.calcCoeff (BD_RBJ_Filter::bandPass, 1000, 0.71, 1.0);
    newSet.calcCoeff (BD_RBJ_Filter::bandPass, 3000, 0.71, 1.0);

    auto input = [] (int n) { return std::sin (0.05 * n) + 0.3 * std::sin (0.71 * n); };
    int n = 0;
    // Running 500 samples first gives the old set a real state, so a fade that dropped that state
    // would show at the switch.
    for (; n < 500; ++n)
    {
        switched.process (input (n));
        oldSet.process (input (n));
    }

    switched.calcCoeff (BD_RBJ_Filter::bandPass, 3000, 0.71, 1.0);
    newSet.flush(); // the new set starts from a zero state
    const int length = switched.getFadeLength();
    // n carries on from the warm-up so the input has no break. The new set's weight is k / length,
    // for example 0.25 at k = 55 of 220, and ten further samples check that the old set is gone
    // after the fade.
    for (int k = 0; k <= length + 10; ++k, ++n)
    {
        const double y = switched.process (input (n));
        const double yOld = oldSet.process (input (n));
        const double yNew = newSet.process (input (n));
        if (k == 0)
            EXPECT_DOUBLE_EQ (y, yOld);
        else if (k < length)
            EXPECT_NEAR (y, yNew * (double) k / length + yOld * (1.0 - (double) k / length), 1e-12) << k;
        else
            EXPECT_DOUBLE_EQ (y, yNew) << k;
    }
}

TEST (BD_RBJ_Filter, UnknownTypeKeepsTheCoefficientsAndFadesToItself)
{
    BD_RBJ_Filter f;
    f.setSampleRate (44100);
    f.calcCoeff (BD_RBJ_Filter::bandPass, 1000, 0.71, 1.0);
    const auto before = f.getCoefficients();
    // Type 9 matches no case, so 5000 Hz and Q 2 never reach the coefficients. The fade starts all
    // the same, between two equal sets, and the gain at 1000 Hz settles back at 1.
    f.calcCoeff (9, 5000, 2.0, 1.0);
    EXPECT_EQ (f.getCoefficients().a1, before.a1);
    EXPECT_EQ (f.getFadeCount(), 220);
    EXPECT_NEAR (measuredGain (f, 1000, 44100), 1.0, 1e-3);
}

TEST (BD_RBJ_Filter, DebugDumpPrintsOnlyForItsTag)
{
    BD_RBJ_Filter f;
    f.setSampleRate (44100);
    // Each capture has to be closed by GetCapturedStdout before the next one may begin. The dump
    // appears when the filter's own tag is anywhere in the list, here in second place.
    testing::internal::CaptureStdout();
    f.dbgOut ({ "other" });
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    f.dbgOut ({ "x", "BD_RBJ_Filter" });
    const auto out = testing::internal::GetCapturedStdout();
    EXPECT_NE (out.find ("BD_RBJ_Filter::dbgOut IN"), std::string::npos);
    EXPECT_NE (out.find ("sampleRate: 44100"), std::string::npos);
    EXPECT_NE (out.find ("\nw1: "), std::string::npos);
}

TEST (BD_RBJ_Filter, CoefficientChangesDoNotClick)
{
    // A steady in-band sine; the coefficients jump while it plays. The 5 ms
    // cross-fade keeps every sample-to-sample step within the steady signal's own.
    const struct
    {
        double fromFreq, fromQ, toFreq, toQ;
    } changes[] = { { 1000, 0.71, 1300, 0.71 }, { 1000, 0.71, 1000, 7.1 }, { 1000, 7.1, 800, 0.071 }, { 1000, 0.71, 3000, 2.0 } };

    for (const auto& c : changes)
    {
        BD_RBJ_Filter f;
        f.setSampleRate (44100);
        f.calcCoeff (BD_RBJ_Filter::bandPass, c.fromFreq, c.fromQ, 1.0);

        // steadyStep is the largest step between neighbouring samples in the quarter second before
        // the change. switchStep covers the 441 samples (10 ms) after it, which is the 220-sample
        // fade and about as much again.
        double previous = 0.0, steadyStep = 0.0, switchStep = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            if (n == 22050)
                f.calcCoeff (BD_RBJ_Filter::bandPass, c.toFreq, c.toQ, 1.0);
            const double y = f.process (std::sin (2.0 * pi * 1000.0 * n / 44100.0));
            const double step = std::abs (y - previous);
            previous = y;
            if (n >= 11025 && n < 22050)
                steadyStep = std::max (steadyStep, step);
            else if (n >= 22050 && n < 22050 + 441)
                switchStep = std::max (switchStep, step);
        }
        // Every change starts from a band-pass centred on the 1000 Hz sine, so the steady signal
        // already has the full gain of 1. The margin of 0.1 % is for rounding.
        EXPECT_LE (switchStep, steadyStep * 1.001) << c.toFreq << " Hz, Q " << c.toQ;
    }
}
