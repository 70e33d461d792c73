/*
 * Tests a one-pole level detector that smooths either the squared or the rectified input and
 * reports the level. Expected values come from the closed form of the smoothing: the coefficient
 * from window and rate, the rise as 1 - a^n. The order of calls matters, because the window turns
 * the current sample rate into coefficients and a later rate change leaves them alone.
 */
#include <gtest/gtest.h>

#include "BD_RMS.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The rate has to be set before the window, which computes its coefficients from it. The start
    // value is given as stored state, so in square mode 0.25 reads back as 0.5.
    BD_RMS detector (float rate, float windowMs, float initValue)
    {
        BD_RMS r;
        r.setSampleRate (rate);
        r.setWindow (windowMs);
        r.setInitValue (initValue);
        return r;
    }
}

TEST (BD_RMS, CoefficientsOfTheProductWindows)
{
    // The expected a is exp(-1 / window in samples). For 1 ms at 44100 Hz that is exp(-1 / 44.1) =
    // 0.97758.
    const struct
    {
        float rate, ms, a;
    } cases[] = { { 44100, 0.1f, 0.7971142f }, { 44100, 1, 0.9775794f }, { 44100, 6, 0.9962279f },
                  { 44100, 300, 0.9999244f }, { 88200, 300, 0.9999622f } };
    for (const auto& c : cases)
    {
        auto r = detector (c.rate, c.ms, 0);
        EXPECT_NEAR (r.getCoeffA(), c.a, 2e-7) << c.rate << " Hz, " << c.ms << " ms";
        EXPECT_FLOAT_EQ (r.getCoeffB(), 1.0f - r.getCoeffA());
    }
}

TEST (BD_RMS, SquareModeRisesAsTheRootOfOneMinusAPowerN)
{
    auto r = detector (44100, 300, 0);
    const double a = r.getCoeffA();
    for (int n = 1; n <= 44100; ++n)
    {
        // A constant input of 1 brings the mean square to 1 - a^n after n samples, and the level
        // is its root: about 0.087 at n = 100.
        const float level = r.calc (1.0f);
        if (n == 1 || n == 100 || n == 10000 || n == 44100)
        {
            EXPECT_NEAR (level, std::sqrt (1.0 - std::pow (a, n)), 2e-3) << n;
        }
    }
}

TEST (BD_RMS, SquareModeFallsTowardsTheInputLevel)
{
    auto r = detector (44100, 1, 1);
    // 5000 samples are over a hundred time constants of 44.1 samples, so the start value no longer
    // counts.
    for (int i = 0; i < 5000; ++i)
        r.calc (0.5f);
    EXPECT_NEAR (r.getValue(), 0.5f, 1e-4);
}

TEST (BD_RMS, ZeroWindowPassesTheRectifiedInputAndKeepsTheState)
{
    auto r = detector (44100, 0, 0.25f);
    EXPECT_FLOAT_EQ (r.calc (-0.3f), 0.3f);
    EXPECT_FLOAT_EQ (r.getValue(), 0.5f); // state 0.25 untouched, read as a root
}

TEST (BD_RMS, FlushRestoresTheStartValue)
{
    auto r = detector (44100, 1, 1);
    for (int i = 0; i < 100; ++i)
        r.calc (0.0f);
    EXPECT_LT (r.getValue(), 1.0f);
    r.flush();
    EXPECT_FLOAT_EQ (r.getValue(), 1.0f);
}

TEST (BD_RMS, ChangingTheRateKeepsTheCoefficientsUntilTheNextWindow)
{
    auto r = detector (44100, 1, 0);
    const float a = r.getCoeffA();
    r.setSampleRate (96000);
    EXPECT_EQ (r.getCoeffA(), a);
    // Only the repeated window call picks up the 96000 Hz. The same 1 ms then spans more samples,
    // which moves a closer to 1.
    r.setWindow (1);
    EXPECT_GT (r.getCoeffA(), a);
}

TEST (BD_RMS, PlainModeSmoothsTheRectifiedSignal)
{
    auto r = detector (44100, 0, 0);
    r.setExponent (1.0f);
    // The window is set again because a zero window would bypass the smoothing altogether.
    r.setWindow (1);
    for (int i = 0; i < 10000; ++i)
        r.calc (i % 2 == 0 ? -0.4f : 0.4f);
    EXPECT_NEAR (r.getValue(), 0.4f, 1e-4);

    // Without rectifying, the alternating signs cancel. What remains is a small ripple, which the
    // wide tolerance allows.
    r.setDoAbs (false);
    for (int i = 0; i < 10000; ++i)
        r.calc (i % 2 == 0 ? -0.4f : 0.4f);
    EXPECT_NEAR (r.getValue(), 0.0f, 0.05);
}

TEST (BD_RMS, FurtherIterationsLeaveTheLevelWhereTheFirstPutIt)
{
    // Each further iteration smooths the detector's own level, which a
    // non-negative level survives unchanged; no iteration at all holds it.
    for (float exponent : { 2.0f, 1.0f })
    {
        auto once = detector (44100, 1, 0.5f), thrice = detector (44100, 1, 0.5f), never = detector (44100, 1, 0.5f);
        for (auto* r : { &once, &thrice, &never })
            r->setExponent (exponent);
        thrice.setNumIterations (3);
        never.setNumIterations (0);

        for (int n = 0; n < 2000; ++n)
        {
            // The input is quiet for 1000 samples and then loud, so the comparison covers a
            // falling and a rising level.
            const float x = (float) std::sin (0.05 * n) * (n < 1000 ? 0.2f : 0.9f);
            const float expected = once.calc (x);
            ASSERT_NEAR (thrice.calc (x), expected, 1e-6f * std::max (1.0f, expected)) << "exponent " << exponent << ", sample " << n;
            ASSERT_EQ (never.calc (x), never.getValue());
        }
        // With no iterations the start value 0.5 is never changed; only the way it is read
        // differs, as a root in square mode.
        EXPECT_FLOAT_EQ (never.getValue(), exponent == 2.0f ? std::sqrt (0.5f) : 0.5f);
    }
}
