/*
 * Checks a linear ramp between two values, first stepped by hand with update, then driven by timer
 * ticks that report through callbacks. A fade is given a start, an end, a window and a wait, and
 * each update passes the elapsed amount in the same unit as the window. The timer tests call
 * timerCallback directly, so the values depend on the tick rate passed in and not on real time.
 */
#include <gtest/gtest.h>

#include "BD_LinearFade.h"
#include "BD_LinearFade_Timer.h"

#include <vector>

TEST (BD_LinearFade, RampsInEqualStepsAndFinishesOnTheEnd)
{
    BD_LinearFade f;
    f.beginFade (0, 1, 64, 0);
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f };
    for (float e : expected)
        EXPECT_FLOAT_EQ (f.update (16), e);
    EXPECT_TRUE (f.isFinished());
    EXPECT_FLOAT_EQ (f.update (16), 1.0f);
}

TEST (BD_LinearFade, EndTestDecidesWhenStepsAreInexact)
{
    BD_LinearFade f;
    // Each step takes off 10 / 50 = 0.2f, which has no exact binary form, so five steps leave a
    // tiny positive rest and the fade still counts as running.
    f.beginFade (1, 0, 50, 0);
    for (int i = 0; i < 5; ++i)
        f.update (10);
    EXPECT_FALSE (f.isFinished());
    EXPECT_GT (f.getValue(), 0.0f);
    EXPECT_LT (f.getValue(), 1e-6f);
    // The sixth step would pass the end; the value is held at exactly 0.
    f.update (10);
    EXPECT_TRUE (f.isFinished());
    EXPECT_EQ (f.getValue(), 0.0f);
}

TEST (BD_LinearFade, WaitDelaysTheRampAndDropsTheRemainder)
{
    BD_LinearFade f;
    f.beginFade (0, 1, 64, 20);
    EXPECT_EQ (f.update (15), 0.0f);
    EXPECT_TRUE (f.isWaiting());
    // The wait reaches 15 + 15 = 30, is capped at 20, and the extra 10 does not go into the ramp.
    // Carried over, it would make the next value 26 / 64 instead of 16 / 64.
    EXPECT_EQ (f.update (15), 0.0f);
    EXPECT_FALSE (f.isWaiting());
    EXPECT_EQ (f.getElapsedWait(), 20.0f);
    EXPECT_FLOAT_EQ (f.update (16), 0.25f);
}

TEST (BD_LinearFade, RetargetStartsFromTheCurrentValue)
{
    BD_LinearFade f;
    f.resetTo (0.5f);
    f.retarget (0.5f, 8, 0);
    EXPECT_TRUE (f.isFinished());

    f.retarget (1.0f, 8, 0);
    EXPECT_FALSE (f.isFinished());
    // The window covers the remaining distance, not a full 0 to 1: 0.5 over 8 gives 1/16 a step.
    EXPECT_FLOAT_EQ (f.update (1), 0.5f + 1.0f / 16.0f);
}

TEST (BD_LinearFade, StopFinishResetAndDirection)
{
    BD_LinearFade f;
    f.beginFade (0, 1, 10, 0);
    f.update (3);
    f.stop();
    EXPECT_FLOAT_EQ (f.update (3), 0.3f);
    f.finish();
    EXPECT_EQ (f.getValue(), 1.0f);

    f.setWindow (4);
    f.setDirection (true);
    // The 0 and 1 of the earlier beginFade still hold, so a fade in the set direction starts at 1
    // and loses 1 / 4 a step.
    f.begin();
    EXPECT_EQ (f.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (f.update (1), 0.75f);
    f.setDirection (false);
    f.begin();
    EXPECT_FLOAT_EQ (f.update (1), 0.25f);
}

TEST (BD_LinearFade, ReverseKeepsHeadingForTheEndFromTheCurrentValue)
{
    BD_LinearFade f;
    f.beginFade (0, 1, 4, 0);
    for (int i = 0; i < 4; ++i)
        f.update (1);
    f.reverse(); // finished at its end: nothing
    EXPECT_TRUE (f.isFinished());
    EXPECT_EQ (f.getValue(), 1.0f);

    f.beginFade (0, 1, 4, 0);
    f.update (1);
    f.reverse();
    EXPECT_EQ (f.getStart(), 0.25f);
    EXPECT_EQ (f.getEnd(), 1.0f);
    EXPECT_FALSE (f.isFinished());

    // setValue moves the value without marking the fade as finished, which is what lets reverse
    // act here.
    f.setValue (1.0f); // at the end but not finished: turns back to the old start
    f.reverse();
    EXPECT_EQ (f.getEnd(), 0.25f);
    EXPECT_EQ (f.getStart(), 1.0f);
}

TEST (BD_LinearFade_Timer, TicksReportEveryValueThenFinishOnce)
{
    BD_LinearFade_Timer f;
    std::vector<float> values;
    int finishedCalls = 0;
    f.onFadeValue = [&] (float v) { values.push_back (v); };
    f.onFadeFinished = [&] { ++finishedCalls; };

    f.startTimedFade (0.5f, 0.5f, 100, 0, 60);
    EXPECT_FALSE (f.isTimerRunning());
    EXPECT_TRUE (values.empty());

    // A tick is 15.625 ms, so 62.5 ms takes exactly four; the loop allows six so that a surplus
    // value would show.
    f.startTimedFade (0, 1, 62.5f, 0, 64);
    EXPECT_TRUE (f.isTimerRunning());
    // Drive the ticks by hand: each advances exactly 1000 / 64 ms.
    for (int i = 0; i < 6 && f.isTimerRunning(); ++i)
        f.timerCallback();

    ASSERT_EQ (values.size(), 4u);
    EXPECT_FLOAT_EQ (values[0], 0.25f);
    EXPECT_FLOAT_EQ (values[3], 1.0f);
    EXPECT_EQ (finishedCalls, 1);
    EXPECT_FALSE (f.isTimerRunning());
}

TEST (BD_LinearFade_Timer, AWaitHoldsTheStartThenRetargetAndStopTakeOverFromTheCurrentValue)
{
    BD_LinearFade_Timer f;
    std::vector<float> values;
    int finishedCalls = 0;
    f.onFadeValue = [&] (float v) { values.push_back (v); };
    f.onFadeFinished = [&] { ++finishedCalls; };

    // Ticks of 1000 / 64 = 15.625 ms: a wait of two ticks, then a ramp of four.
    f.startTimedFade (0, 1, 62.5f, 31.25f, 64);
    EXPECT_TRUE (f.isWaiting());
    for (int i = 0; i < 4; ++i)
        f.timerCallback();
    EXPECT_EQ (values, (std::vector<float> { 0.0f, 0.0f, 0.25f, 0.5f }));

    // Back down from where it stands, after a wait of one tick: 0.5 over 50 ms.
    values.clear();
    f.retargetTimedFade (0.0f, 50.0f, 15.625f, 64);
    EXPECT_EQ (f.getStart(), 0.5f);
    EXPECT_TRUE (f.isTimerRunning());
    f.timerCallback();
    f.timerCallback();
    // The wait tick reports the held 0.5, then one tick takes off 0.5 * 15.625 / 50 = 0.15625.
    EXPECT_EQ (values, (std::vector<float> { 0.5f, 0.34375f }));

    f.stopTimedFade();
    EXPECT_FALSE (f.isTimerRunning());
    EXPECT_EQ (f.getValue(), 0.34375f);
    EXPECT_EQ (finishedCalls, 0);

    // Retargeting to the value it holds finishes at once, without a tick.
    f.retargetTimedFade (0.34375f, 50.0f, 0.0f, 64);
    EXPECT_TRUE (f.isFinished());
    EXPECT_FALSE (f.isTimerRunning());
    EXPECT_EQ (values.size(), 2u);
}
