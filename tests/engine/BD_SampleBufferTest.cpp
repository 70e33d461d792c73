#include <gtest/gtest.h>

#include "BD_SampleBuffer.h"

using Frame = std::vector<double>;

TEST (BD_SampleBuffer, DelayOfOneReadsThePreviousFrame)
{
    BD_SampleBuffer b;
    b.setSize (2, 2);
    b.setDelay (1);
    b.flush();
    const Frame in[] = { { 1, -1 }, { 2, -2 }, { 3, -3 } };
    const Frame expected[] = { { 0, 0 }, { 1, -1 }, { 2, -2 } };
    for (int i = 0; i < 3; ++i)
    {
        b.addValue (in[i]);
        EXPECT_EQ (b.getDelayedSample(), expected[i]) << i;
    }
}

TEST (BD_SampleBuffer, SingleSlotReturnsTheFrameJustWritten)
{
    for (int length : { 0, 1 })
    {
        BD_SampleBuffer b;
        b.setSize (length, 1);
        b.setDelay (5);
        for (double v : { 1.0, 2.0, 3.0 })
        {
            b.addValue ({ v });
            EXPECT_EQ (b.getWritePos(), 0u);
            EXPECT_EQ (b.getDelayedSample()[0], v);
        }
    }
}

TEST (BD_SampleBuffer, NonPowerOfTwoLengthWrapsByModulo)
{
    BD_SampleBuffer b;
    b.setSize (3, 1);
    for (double v : { 1.0, 2.0, 3.0, 4.0 })
        b.addValue ({ v });
    EXPECT_EQ (b.getWritePos(), 1u);
    EXPECT_EQ (b.getDelayedSample (2)[0], 2.0);
    EXPECT_EQ (b.getDelayedSample (0)[0], 4.0);
}

TEST (BD_SampleBuffer, RelativePositionsSpanNewestToOldest)
{
    BD_SampleBuffer b;
    b.setSize (5, 1);
    for (double v = 1; v <= 7; ++v)
        b.addValue ({ v });
    EXPECT_EQ (b.getRelSample (0.0f)[0], 7.0);
    EXPECT_EQ (b.getRelSample (0.5f)[0], 5.0);
    EXPECT_EQ (b.getRelSample (1.0f)[0], 3.0);
    // Between two slots the nearer one is read (0.4 of four steps back is 1.6).
    EXPECT_EQ (b.getRelSample (0.4f)[0], 5.0);
    EXPECT_EQ (b.getRelSample (0.1f)[0], 7.0);
    EXPECT_EQ (b.getRelSample (0.9f)[0], 3.0);
}

TEST (BD_SampleBuffer, GrowingKeepsOldValuesUntilFlushed)
{
    BD_SampleBuffer b;
    b.setSize (2, 1);
    b.addValue ({ 1.0 });
    b.addValue ({ 2.0 });
    b.setSize (4, 1);
    EXPECT_EQ (b.getWritePos(), 0u);
    EXPECT_EQ (b.getDelayedSample (0)[0], 0.0);   // slot 3, new
    EXPECT_EQ (b.getDelayedSample (3)[0], 1.0);   // slot 0 kept
    b.flush (0.5);
    EXPECT_EQ (b.getDelayedSample (3)[0], 0.5);
    EXPECT_EQ (b.getSampleCount(), 0);
}
