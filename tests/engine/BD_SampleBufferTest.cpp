/*
 * Tests a ring buffer of multi-channel frames, written at an advancing position and read back some
 * frames behind the newest. The small tests fix the rules for length, delay, wrap-around, relative
 * positions and resizing with values that can be followed by hand. The last test then takes
 * addValue and getDelayedSample as the yardstick for the raw-pointer and block forms.
 */
#include <gtest/gtest.h>

#include "BD_SampleBuffer.h"

using Frame = std::vector<double>;

TEST (BD_SampleBuffer, DelayOfOneReadsThePreviousFrame)
{
    BD_SampleBuffer b;
    b.setSize (2, 2);
    // The delay is counted from the frame just added, so 0 would return that frame. The first read
    // here reaches a frame from before the start and finds the zeros left by flush.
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
    // A requested length of 0 behaves like 1. With a single slot the write position stays 0, and a
    // delay of 5 can reach nothing but the newest frame.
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
    // The writes go to slots 0, 1, 2 and 0 again, so 4.0 replaces 1.0 and the next write position
    // is 1. Two frames behind the newest is then slot 1 with 2.0.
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
    // After seven writes the five slots hold 3 to 7. Positions 0 to 1 span the four steps from
    // newest to oldest, so 0.5 is two steps back and reads 5.
    for (double v = 1; v <= 7; ++v)
        b.addValue ({ v });
    EXPECT_EQ (b.getRelSample (0.0f)[0], 7.0);
    EXPECT_EQ (b.getRelSample (0.5f)[0], 5.0);
    EXPECT_EQ (b.getRelSample (1.0f)[0], 3.0);
    // Between two slots the nearer one is read (0.4 of four steps back is 1.6).
    EXPECT_EQ (b.getRelSample (0.4f)[0], 5.0);
    // 0.1 is 0.4 steps and rounds to the newest frame; 0.9 is 3.6 steps and rounds to the oldest.
    EXPECT_EQ (b.getRelSample (0.1f)[0], 7.0);
    EXPECT_EQ (b.getRelSample (0.9f)[0], 3.0);
}

TEST (BD_SampleBuffer, GrowingKeepsOldValuesUntilFlushed)
{
    BD_SampleBuffer b;
    b.setSize (2, 1);
    b.addValue ({ 1.0 });
    b.addValue ({ 2.0 });
    // Resizing puts the write position back to 0, so the slot just behind it is the last one, 3,
    // and a delay of 3 leads round to slot 0.
    b.setSize (4, 1);
    EXPECT_EQ (b.getWritePos(), 0u);
    EXPECT_EQ (b.getDelayedSample (0)[0], 0.0);   // slot 3, new
    EXPECT_EQ (b.getDelayedSample (3)[0], 1.0);   // slot 0 kept
    b.flush (0.5);
    EXPECT_EQ (b.getDelayedSample (3)[0], 0.5);
    EXPECT_EQ (b.getSampleCount(), 0);
}

TEST (BD_SampleBuffer, ArrayAndBlockFormsReadExactlyWhatAddValueAndGetDelayedSampleRead)
{
    // The block path's forms against the vector twin: lengths that wrap by
    // mask, by modulo and not at all, delays within and beyond the length,
    // one to three channels, blocks of several lengths.
    struct Case
    {
        int length, channels, delay;
    };
    const Case cases[] = { { 2, 2, 0 },  { 2, 1, 1 },  { 62, 2, 61 }, { 93, 2, 92 }, { 93, 1, 40 }, { 64, 2, 63 },
                           { 1, 2, 0 },  { 0, 1, 3 },  { 5, 2, 9 },   { 6, 3, 2 },   { 7, 2, -1 } };

    for (const auto& k : cases)
    {
        // All three buffers get the same input: twin through the vector calls, single frame by
        // frame through pointers, block a whole run at a time.
        BD_SampleBuffer twin, single, block;
        for (auto* b : { &twin, &single, &block })
        {
            b->setSize (k.length, k.channels);
            b->setDelay (k.delay);
            b->flush();
        }

        // The counter gives every sample of every channel its own value, so a read from a wrong
        // slot or channel can't match by chance.
        double value = 0.0;
        // The buffers aren't flushed between runs, so each run begins at a different write
        // position. The run of 200 is longer than every buffer in the table and has to wrap within
        // one call.
        for (int blockLength : { 1, 3, 64, 17, 200, 2 })
        {
            std::vector<std::vector<double>> in ((size_t) k.channels, std::vector<double> ((size_t) blockLength));
            std::vector<std::vector<double>> out ((size_t) k.channels, std::vector<double> ((size_t) blockLength));
            for (int i = 0; i < blockLength; ++i)
                for (auto& channel : in)
                    channel[(size_t) i] = (value += 1.0);

            std::vector<const double*> inPointers;
            std::vector<double*> outPointers;
            for (int c = 0; c < k.channels; ++c)
            {
                inPointers.push_back (in[(size_t) c].data());
                outPointers.push_back (out[(size_t) c].data());
            }
            // The block form takes one pointer per channel, whereas the single form below takes
            // one frame with its channels side by side.
            block.pushAndReadDelayed (inPointers.data(), outPointers.data(), blockLength);

            for (int i = 0; i < blockLength; ++i)
            {
                Frame frame ((size_t) k.channels);
                for (int c = 0; c < k.channels; ++c)
                    frame[(size_t) c] = in[(size_t) c][(size_t) i];

                twin.addValue (frame);
                const Frame expected = twin.getDelayedSample();

                Frame fromSingle ((size_t) k.channels);
                single.pushAndReadDelayed (frame.data(), fromSingle.data());
                EXPECT_EQ (fromSingle, expected) << k.length << "/" << k.channels << "/" << k.delay << " at " << i;

                for (int c = 0; c < k.channels; ++c)
                    ASSERT_EQ (out[(size_t) c][(size_t) i], expected[(size_t) c])
                        << k.length << "/" << k.channels << "/" << k.delay << " block " << blockLength << " at " << i;
            }
        }

        // Equal output isn't enough: position and count must agree too, or a later mix of the
        // forms would drift apart.
        EXPECT_EQ (block.getWritePos(), twin.getWritePos());
        EXPECT_EQ (block.getSampleCount(), twin.getSampleCount());
    }
}
