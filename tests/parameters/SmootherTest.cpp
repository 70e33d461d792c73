/*
 * Drives the ramp that takes a value to a new target, first on a single SmoothParam1 and then
 * through ParamSmoother1, which holds several entries reached by index. The tests set a sample
 * rate and a time, choose a target and step with applySmoothing(), reading the value after each
 * step. Most use a ramp of four steps, short enough to check by hand.
 */
#include "ParamSmoother1.h"

#include <gtest/gtest.h>

namespace
{
/** One entry at rest at 0 with a ramp of exactly four steps. */
SmoothParam1 fourStepEntry()
{
    SmoothParam1 s;
    s.setSampleRate (1000.0);
    s.setSmoothing (0.004);
    return s;
}

// Element i is the value after i + 1 steps. The entry is taken by reference, so a second call
// carries on where the first stopped.
std::vector<double> run (SmoothParam1& s, int steps)
{
    std::vector<double> out;

    for (int i = 0; i < steps; ++i)
    {
        s.applySmoothing();
        out.push_back (s.getCurrentValue());
    }

    return out;
}
} // namespace

TEST (SmoothParam1, RampLengthIsTheTimeInStepsRoundedUp)
{
    // 0.0001 s at 44100 Hz is 4.41 steps and must give 5, while a whole product such as 0.1 *
    // 48000 = 4800 must not gain a step.
    const struct
    {
        double seconds, rate;
        juce::uint32 steps;
    } cases[] = {{0.1, 44100.0, 4410}, {0.1, 48000.0, 4800}, {0.0001, 44100.0, 5}, {0.004, 1000.0, 4}};

    for (const auto& c : cases)
    {
        SmoothParam1 s;
        s.setSampleRate (c.rate);
        s.setSmoothing (c.seconds);
        EXPECT_EQ (s.getRampSteps(), c.steps) << c.seconds << " s at " << c.rate;
    }
}

TEST (SmoothParam1, WorkedExampleFromRestToOneInFourSteps)
{
    auto s = fourStepEntry();
    s.setNewValue (1.0);
    const auto out = run (s, 7);
    // The first step still gives the start value (t = 0), so four ramp steps reach the target on
    // the fifth call. In between the value follows 3t^2 - 2t^3: t = 0.25 gives 0.1875 - 0.03125 =
    // 0.15625.
    const std::vector<double> expected{0.0, 0.15625, 0.5, 0.84375, 1.0, 1.0, 1.0};

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ (out[i], expected[i]) << i;

    EXPECT_FALSE (s.isRunning());
}

TEST (SmoothParam1, SameTargetMidRampChangesNothing)
{
    auto a = fourStepEntry(), b = fourStepEntry();
    a.setNewValue (1.0);
    b.setNewValue (1.0);
    run (a, 2);
    run (b, 2);
    // Had this restarted the ramp, b would give 0.15625 again on its next step instead of going on
    // to 0.5.
    b.setNewValue (1.0);
    EXPECT_EQ (run (a, 4), run (b, 4));
}

TEST (SmoothParam1, NewTargetMidRampContinuesWithoutAKink)
{
    SmoothParam1 s;
    s.setSampleRate (1000.0);
    s.setSmoothing (0.1); // 100 steps: fine enough to see the slope
    s.setNewValue (1.0);
    const auto before = run (s, 40);
    const double slopeBefore = before[39] - before[38];

    s.setNewValue (-1.0);
    const auto after = run (s, 2);

    // The new curve starts where the output stands, with the old slope per unit of t.
    EXPECT_DOUBLE_EQ (after[0], before[39]);
    EXPECT_NEAR (after[1] - after[0], slopeBefore, std::abs (slopeBefore) * 0.1);
}

TEST (SmoothParam1, ResetJumpsToTheTarget)
{
    auto s = fourStepEntry();
    s.setNewValue (3.0);
    run (s, 2);
    s.reset();
    EXPECT_EQ (s.getCurrentValue(), 3.0);
    EXPECT_FALSE (s.isRunning());
}

TEST (ParamSmoother1, IndicesOutsideTheArrayAreIgnored)
{
    ParamSmoother1 smoother (3, 0.1);
    smoother.pushParamChange (-1, 5.0);
    smoother.pushParamChange (3, 5.0);
    smoother.setCustomParamSmoothing (-1, 1.0);
    smoother.setCustomParamSmoothing (3, 1.0);

    for (int i = 0; i < 10000; ++i)
        smoother.applySmoothing();

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (smoother[i], 0.0);

    EXPECT_EQ (smoother[-1], 0.0);
    EXPECT_EQ (smoother[3], 0.0);

    smoother.setSampleRate (1000.0);
    smoother.setCustomParamSmoothing (1, 0.004);
    smoother.pushParamChange (1, 1.0);

    // Three steps of a four-step ramp stand at t = 0.5, so entry 1 is halfway.
    for (int i = 0; i < 3; ++i)
        smoother.applySmoothing();

    EXPECT_DOUBLE_EQ (smoother[1], 0.5);
    EXPECT_EQ (smoother[0], 0.0);
}
