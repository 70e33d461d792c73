/*
 * Checks delay lines that report the largest and smallest value they hold. Running max and min
 * lines are pushed side by side and compared with hand-worked figures or with a plain window
 * searched in full, for both mono doubles and stereo pairs. Each push returns the value that
 * leaves the window and, unless deferred, refreshes the extreme of the block it wrote to. The
 * block search and the base line's own search are tested separately, including empty, partly
 * filled and unaligned storage.
 */
#include "FilterTestSupport.h"
#include "vfilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

using namespace FilterTestSupport;

TEST (DelayLineMaxBase, WorkedExampleOfSixteenValues)
{
    DelayLineMaxBase<double> maxLine (16);
    DelayLineMinBase<double> minLine (16);
    double outMax = -1.0, outMin = -1.0;

    for (int i = 1; i <= 20; ++i)
    {
        outMax = maxLine.pushSample (i, false);
        outMin = minLine.pushSample (i, false);
    }

    // Pushing 20 into 16 slots drops the value from 16 pushes earlier, 4. The line then holds 5 to
    // 20, which gives the two extremes.
    EXPECT_EQ (outMax, 4.0);
    EXPECT_EQ (maxLine.getMax(), 20.0);
    EXPECT_EQ (outMin, 4.0);
    EXPECT_EQ (minLine.getMin(), 5.0);
}

namespace
{
    /** Checks every push of a running max and min line against a plain window of the last n inputs (zeros at first). */
    template <typename T>
    void checkAgainstWindow (unsigned int n, const std::vector<T>& input)
    {
        DelayLineMaxBase<T> maxLine (n);
        DelayLineMinBase<T> minLine (n);
        // The window starts with n zeros, which count as real values: until they have been pushed
        // out, the minimum of positive input is 0.
        std::deque<T> window (n, T {});

        for (std::size_t k = 0; k < input.size(); ++k)
        {
            const T x = input[k];
            const T fromMax = maxLine.pushSample (x, false);
            const T fromMin = minLine.pushSample (x, false);

            // A line of length 0 stores nothing, so the input itself is expected back and both
            // extremes stay 0.
            T expectedOut = x;
            if (n > 0)
            {
                expectedOut = window.front();
                window.pop_front();
                window.push_back (x);
            }

            // Stereo values are compared lane by lane, because the extremes of the two channels
            // may come from different pushes.
            for (int l = 0; l < laneCount<T>; ++l)
            {
                ASSERT_EQ (lane (fromMax, l), lane (expectedOut, l)) << "push " << k;
                ASSERT_EQ (lane (fromMin, l), lane (expectedOut, l)) << "push " << k;

                double hi = 0.0, lo = 0.0;
                if (n > 0)
                {
                    hi = lo = lane (window.front(), l);
                    for (const auto& w : window)
                        hi = std::max (hi, lane (w, l)), lo = std::min (lo, lane (w, l));
                }

                ASSERT_EQ (lane (maxLine.getMax(), l), hi) << "push " << k << " lane " << l;
                ASSERT_EQ (lane (minLine.getMin(), l), lo) << "push " << k << " lane " << l;
            }
        }
    }
}

TEST (DelayLineMaxBase, RunningMaxAndMinEqualAPlainWindowForManyLengths)
{
    // The lengths lie on and around multiples of the block size of 8, where full and part blocks
    // meet; 0 is the empty line. With 3 * n + 40 pushes the ring wraps at least three times, so
    // overwritten extremes must be found anew.
    for (const unsigned int n : { 0u, 1u, 3u, 7u, 8u, 9u, 16u, 17u, 100u })
    {
        SCOPED_TRACE ("n " + std::to_string (n));
        checkAgainstWindow<double> (n, randomSignal<double> (3 * n + 40, n));
        checkAgainstWindow<S_Sample> (n, randomSignal<S_Sample> (3 * n + 40, n + 500));
    }
}

TEST (DelayLineMaxBase, PaddingOfAPartBlockNeverWins)
{
    // Five values in a ring of eight slots: all negative for the max, all large for the min.
    DelayLineMaxBase<double> maxLine (5);
    DelayLineMinBase<double> minLine (5);

    // Five pushes replace all the starting zeros. If the three spare slots counted as 0, the
    // maximum would be 0 instead of -1 and the minimum 0 instead of 1001.
    for (int i = 1; i <= 5; ++i)
    {
        maxLine.pushSample (-i, false);
        minLine.pushSample (1000.0 + i, false);
    }

    EXPECT_EQ (maxLine.getMax(), -1.0);
    EXPECT_EQ (minLine.getMin(), 1001.0);
}

TEST (DelayLineMaxBase, AnEmptyLineHandsBackItsInputAndReportsZero)
{
    DelayLineMaxBase<double> maxLine (0);
    DelayLineMinBase<S_Sample> minLine (0);
    EXPECT_EQ (maxLine.pushSample (3.5, false), 3.5);
    EXPECT_EQ (maxLine.getMax(), 0.0);
    EXPECT_TRUE (minLine.pushSample (S_Sample (1.0, 2.0), false) == S_Sample (1.0, 2.0));
    EXPECT_TRUE (minLine.getMin() == S_Sample (0.0, 0.0));
}

TEST (DelayLineMaxBase, DeferredPushesCountOnceTheirBlockIsUpdated)
{
    DelayLineMaxBase<double> line (16);

    line.pushSample (1.0, false);
    // With the flag set the value is stored, but its block's extreme is left as it was. The next
    // push without the flag searches the block again and finds the 9.
    line.pushSample (9.0, true); // same block as the first: not yet seen
    EXPECT_EQ (line.getMax(), 1.0);

    line.pushSample (2.0, false); // updates that block
    EXPECT_EQ (line.getMax(), 9.0);
}

TEST (DelayLineMaxBase, StereoValuesKeepTheirOwnExtremes)
{
    DelayLineMaxBase<S_Sample> maxLine (12);
    DelayLineMinBase<S_Sample> minLine (12);

    for (int i = 0; i < 30; ++i)
    {
        maxLine.pushSample (S_Sample (i, -i), false);
        minLine.pushSample (S_Sample (i, -i), false);
    }

    // The last 12 pushes are i = 18 to 29. The right lane holds -i, so its maximum is -18 while
    // the left lane's is 29, a pair that was never pushed as such.
    EXPECT_TRUE (maxLine.getMax() == S_Sample (29.0, -18.0));
    EXPECT_TRUE (minLine.getMin() == S_Sample (18.0, -29.0));
}

TEST (LongDelayLineMaxBase, PadExtremesFindTheWinnerWhereverItSits)
{
    // Nine doubles leave room for a block of eight starting one element in, which is 8 bytes off
    // the 16-byte alignment.
    alignas (16) double storage[9];

    for (int position = 0; position < 8; ++position)
    {
        for (const int offset : { 0, 1 }) // aligned and unaligned blocks
        {
            double* block = storage + offset;
            // The smallest value sits three places after the largest, wrapping round, so both
            // winners visit each of the eight positions. For position 6 the -5 lands at (6 + 3) %
            // 8 = 1.
            for (int i = 0; i < 8; ++i)
                block[i] = i == position ? 0.0 : (i == (position + 3) % 8 ? -5.0 : -1.0);
            block[position] = 4.0;

            double hi = 0.0, lo = 0.0;
            LongDelayLineMaxBase<double>::getMaxPad (block, &hi);
            LongDelayLineMinBase<double>::getMinPad (block, &lo);
            EXPECT_EQ (hi, 4.0) << "position " << position;
            EXPECT_EQ (lo, -5.0) << "position " << position;
        }

        S_Sample pairs[8];
        for (int i = 0; i < 8; ++i)
            pairs[i] = S_Sample (i == position ? 7.0 : 0.0, i == position ? -7.0 : 0.0);

        S_Sample hi, lo;
        LongDelayLineMaxBase<S_Sample>::getMaxPad (pairs, &hi);
        LongDelayLineMinBase<S_Sample>::getMinPad (pairs, &lo);
        // The winning pair is (7, -7), yet each lane is judged alone: the maximum takes 0 for the
        // right lane and the minimum takes 0 for the left.
        EXPECT_TRUE (hi == S_Sample (7.0, 0.0));
        EXPECT_TRUE (lo == S_Sample (0.0, -7.0));
    }
}

TEST (DelayLineBase, ReportsTheLargestAndSmallestStoredValue)
{
    // Eleven is not a multiple of 2, 4 or 8, so a search that works in groups must also cover the
    // leftover values. All slots are filled, so no starting value can influence the result.
    DelayLineBase<double> line (11);
    const auto v = randomValues (11, 4);
    for (unsigned int i = 0; i < 11; ++i)
        line[i] = v[i];

    EXPECT_EQ (line.getMax(), *std::max_element (v.begin(), v.end()));
    EXPECT_EQ (line.getMin(), *std::min_element (v.begin(), v.end()));

    DelayLineBase<S_Sample> stereo (3);
    stereo[0] = S_Sample (1.0, -4.0);
    stereo[1] = S_Sample (-2.0, 5.0);
    stereo[2] = S_Sample (3.0, 0.0);
    // 3 comes from the third element and 5 from the second, so the result is built per lane and
    // need not equal a stored pair.
    EXPECT_TRUE (stereo.getMax() == S_Sample (3.0, 5.0));
    EXPECT_TRUE (stereo.getMin() == S_Sample (-2.0, -4.0));

    EXPECT_EQ (DelayLineBase<double> (0).getMax(), 0.0);
}
