/*
 * Checks how BD_ParameterStack records parameter changes, ramps the smoothed ones and copies
 * itself into another stack. Two helpers build small stacks whose changes are already cleared, so
 * the counters read afterwards start from zero. A call to set() either jumps to the new value or
 * puts the entry on activeList; smoothAll(), called once per sample, then moves the listed entries
 * towards their targets. Without a call to setProcessingRate() a step falls on every 64th call,
 * and the loop lengths are multiples of that. Clearing and copying are tried on entries at rest,
 * ramping and just ended.
 */
#include <gtest/gtest.h>

#include "BD_ParameterStack.h"

#include <vector>

namespace
{
    BD_ParameterStack stackWithEntry (int smoothingMs, float value = 0.0f, int category = 0)
    {
        BD_ParameterStack s;
        BD_Parameter p;
        p.index = 0;
        p.name = "x";
        p.smoothingMs = smoothingMs;
        p.category = category;
        // Value and target start equal, so the entry is at rest and the first set() alone decides
        // whether a ramp begins.
        p.value = p.target = value;
        s.addParameter (p);
        // Adding an entry counts as a change itself; without this clear, a test expecting a total
        // of 0 or 1 would see one more.
        s.clearChanges();
        return s;
    }

    /** Entries 0 and 1, both ramping over 10 ms, with their changes cleared. */
    BD_ParameterStack stackWithTwoRampingEntries()
    {
        BD_ParameterStack s;
        for (int i = 0; i < 2; ++i)
        {
            BD_Parameter p;
            p.index = i;
            p.smoothingMs = 10;
            s.addParameter (p);
        }
        s.clearChanges();
        return s;
    }
}

TEST (BD_ParameterStack, AddParameterGrowsTheTableWithDefaultSlots)
{
    BD_ParameterStack s;
    BD_Parameter p;
    p.index = 13;
    p.category = 2;
    s.addParameter (p);

    // The index is also the position in the table, so index 13 needs 14 slots. The 13 slots in
    // front of it keep -1, the index of a slot that holds no parameter.
    ASSERT_EQ (s.entries.size(), 14u);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (s.entries[(size_t) i].index, -1);
    EXPECT_EQ (s.entries[13].index, 13);
    EXPECT_TRUE (s.entries[13].changed);
    EXPECT_EQ (s.totalChanges, 1);
    EXPECT_EQ (s.categoryChanges[2], 1);
}

TEST (BD_ParameterStack, SetWithinToleranceOfValueAndTargetChangesNothing)
{
    auto s = stackWithEntry (10, 0.5f);
    // Floats near 0.5 lie about 6e-8 apart, so the offset of 5e-7 survives the addition and it
    // takes the tolerance to swallow it, on the plain and on the smoothed path.
    s.set (0, 0.5f + 5e-7f, false);
    s.set (0, 0.5f + 5e-7f, true);
    EXPECT_EQ (s.totalChanges, 0);
    EXPECT_FALSE (s.entries[0].changed);
}

TEST (BD_ParameterStack, SmoothedRampLandsExactlyOnTargetAndLeavesOneStepLater)
{
    auto s = stackWithEntry (10);
    s.set (0, 1.0f, true);

    const auto& e = s.entries[0];
    // The divisor is the ramp length in steps: 10 ms at 44100 Hz is 441 samples, and 441 / 64 =
    // 6.890625. One step is therefore about 0.1451.
    EXPECT_FLOAT_EQ (e.step, 1.0f / 6.890625f);
    EXPECT_TRUE (e.smoothing);
    EXPECT_EQ (s.activeList.size(), 1u);

    std::vector<float> stepValues;
    for (int i = 0; i < 64 * 8; ++i)
    {
        s.smoothAll();
        if ((i + 1) % 64 == 0)
            stepValues.push_back (e.value);
    }

    ASSERT_EQ (stepValues.size(), 8u);
    // Six steps reach about 0.871. A seventh unclamped step would give about 1.016, so the exact
    // 1.0 below shows that the last step is cut to the target.
    EXPECT_LT (stepValues[5], 1.0f);
    EXPECT_EQ (stepValues[6], 1.0f); // seventh step, clamped
    // Still listed after the seventh step, gone after the eighth.
    EXPECT_FALSE (s.anySmoothing);
    EXPECT_FALSE (e.smoothing);
    EXPECT_TRUE (e.rampEnded);
}

TEST (BD_ParameterStack, FallingRampStopsAtItsTargetAndEnds)
{
    // As the Active switch's 10 ms ramp from 1 down to a partial value.
    auto s = stackWithEntry (10, 1.0f);
    // The step is about -0.058: six steps reach about 0.652 and a seventh would go to about 0.594,
    // below the target. The clamp therefore has to work downwards too, which the check after each
    // sample would catch if it failed.
    s.set (0, 0.6f, true);

    const auto& e = s.entries[0];
    for (int i = 0; i < 64 * 20; ++i)
    {
        s.smoothAll();
        ASSERT_GE (e.value, 0.6f) << "sample " << i;
    }
    EXPECT_EQ (e.value, 0.6f);
    EXPECT_FALSE (e.smoothing);
    EXPECT_FALSE (s.anySmoothing);
}

TEST (BD_ParameterStack, ARampStartingMidIntervalKeepsTheStepsOfOneAlreadyRunning)
{
    auto s = stackWithTwoRampingEntries();

    s.set (0, 1.0f, true);
    for (int i = 0; i < 32; ++i)
        s.smoothAll();
    s.set (1, 1.0f, true); // half-way through entry 0's first interval

    // Starts at 32 because that many calls were already made for entry 0. The limit of 64 * 20 in
    // the loop ends the test if the target is never reached.
    int callsToTarget = 32;
    while (s.entries[0].value < 1.0f && callsToTarget < 64 * 20)
    {
        s.smoothAll();
        ++callsToTarget;
        if (callsToTarget == 64)
        {
            EXPECT_GT (s.entries[0].value, 0.0f) << "the first step is due at the 64th sample";
        }
    }
    // Seven steps on the 64-call grid make 448 calls. Had starting entry 1 at call 32 restarted
    // the count, entry 0 would have arrived later.
    EXPECT_EQ (callsToTarget, 7 * 64);
    // The later ramp steps on the same grid: its first step came 32 calls after it began.
    EXPECT_EQ (s.entries[1].value, s.entries[0].value);
}

TEST (BD_ParameterStack, SmoothedSetOnAnEntryWithoutSmoothingTimeJumps)
{
    auto s = stackWithEntry (0);
    s.set (0, 0.7f, true);
    EXPECT_EQ (s.entries[0].value, 0.7f);
    EXPECT_EQ (s.entries[0].target, 0.7f);
    EXPECT_TRUE (s.entries[0].changed);
    EXPECT_FALSE (s.anySmoothing);
    EXPECT_EQ (s.totalChanges, 1);
}

TEST (BD_ParameterStack, SmoothedSetAtTheValueWhileTargetElsewhereJumpsAndEndsTheRamp)
{
    auto s = stackWithEntry (10);
    s.set (0, 1.0f, true); // ramp started, no step taken yet
    // The value is still 0 while the target is 1, so a set to 0 matches the value but not the
    // target. It must not be dropped as "no change", or the ramp would carry on to 1.
    s.set (0, 0.0f, true);
    EXPECT_EQ (s.entries[0].value, 0.0f);
    EXPECT_EQ (s.entries[0].target, 0.0f);
    EXPECT_FALSE (s.entries[0].smoothing);
    EXPECT_TRUE (s.activeList.empty());
}

TEST (BD_ParameterStack, SmoothedSetToTheCurrentRampTargetOnlyCounts)
{
    auto s = stackWithEntry (10);
    s.set (0, 1.0f, true);
    const auto before = s.entries[0];
    const int changes = s.totalChanges;
    s.set (0, 1.0f, true);
    // The repeated set is counted like any other, but the entry must not be listed a second time.
    EXPECT_EQ (s.totalChanges, changes + 1);
    EXPECT_EQ (s.entries[0].step, before.step);
    EXPECT_EQ (s.activeList.size(), 1u);
}

TEST (BD_ParameterStack, ClearChangesKeepsTheMarksOfRampingEntries)
{
    auto s = stackWithTwoRampingEntries();
    EXPECT_FALSE (s.entries[0].changed);

    // Nothing counted: marks stay.
    s.entries[1].changed = true;
    s.clearChanges();
    EXPECT_TRUE (s.entries[1].changed);

    s.set (0, 1.0f, true);
    s.set (1, 1.0f, false);
    s.clearChanges();
    EXPECT_TRUE (s.entries[0].changed);  // ramping
    EXPECT_FALSE (s.entries[1].changed); // jumped
    EXPECT_EQ (s.totalChanges, 0);
    EXPECT_EQ (s.categoryChanges[0], 0);
}

TEST (BD_ParameterStack, AnEndedRampKeepsItsMarkThroughLaterClears)
{
    auto s = stackWithTwoRampingEntries();

    // The owner reads and clears after every sample, as the algorithm does.
    s.set (0, 1.0f, true);
    // Seven intervals bring the value to the target and the eighth takes the entry off the active
    // list, so the ramp has fully ended here.
    for (int i = 0; i < 64 * 8; ++i)
    {
        s.smoothAll();
        s.clearChanges();
    }
    const auto& e = s.entries[0];
    ASSERT_TRUE (e.rampEnded);
    ASSERT_FALSE (e.smoothing);

    s.set (1, 1.0f, false); // another entry's change is counted and cleared
    s.clearChanges();
    EXPECT_TRUE (e.changed);
    EXPECT_FALSE (s.entries[1].changed);
}

TEST (BD_ParameterStack, CopyIntoEmptyStackIsExact)
{
    auto src = stackWithEntry (10);
    src.set (0, 1.0f, true);
    // One call moves sampleCounter without completing an interval, so the copy is taken in the
    // middle of a ramp and has to carry the counter along.
    src.smoothAll();

    BD_ParameterStack dst;
    dst.copyFrom (src);
    EXPECT_EQ (dst.entries.size(), src.entries.size());
    EXPECT_EQ (dst.totalChanges, src.totalChanges);
    EXPECT_EQ (dst.sampleCounter, src.sampleCounter);
    EXPECT_EQ (dst.activeList, src.activeList);
    EXPECT_EQ (dst.entries[0].step, src.entries[0].step);
}

TEST (BD_ParameterStack, CopyIntoFilledStackSkipsInformationEntriesAndCopiesRamps)
{
    BD_ParameterStack src;
    for (int i = 0; i < 2; ++i)
    {
        BD_Parameter p;
        p.index = i;
        p.smoothingMs = 10;
        p.category = i == 1 ? 3 : 0;
        src.addParameter (p);
    }
    BD_ParameterStack dst;
    // The first copy goes into an empty stack and creates the entries. Clearing both stacks
    // afterwards makes the counts read at the end belong to the second copy alone.
    dst.copyFrom (src);
    dst.clearChanges();
    src.clearChanges();

    src.set (0, 1.0f, true);
    for (int i = 0; i < 64; ++i)
        src.smoothAll(); // one step taken: value about 0.145
    src.set (1, 5.0f, false);

    dst.copyFrom (src);
    EXPECT_EQ (dst.entries[1].value, 0.0f); // category 3 never copied
    EXPECT_EQ (dst.entries[0].value, src.entries[0].value);
    EXPECT_EQ (dst.entries[0].target, 1.0f);
    EXPECT_TRUE (dst.entries[0].smoothing);
    // The copied ramp gets a step derived from what is left of the way: (1 - 0.1451) / 6.890625,
    // about 0.124, not the source's 0.1451.
    EXPECT_FLOAT_EQ (dst.entries[0].step, (1.0f - src.entries[0].value) / 6.890625f);
    EXPECT_EQ (dst.categoryChanges[0], 1);
}

TEST (BD_ParameterStack, SetProcessingRateRederivesIntervalAndSteps)
{
    auto s = stackWithEntry (10);
    s.set (0, 1.0f, true);
    s.setProcessingRate (88200.0f);
    EXPECT_EQ (s.smoothingInterval, 176);
    EXPECT_EQ (s.entries[0].smoothingInterval, 176);
    // At 88200 Hz the 10 ms are 882 samples, and 882 / 176 is about 5.0114 steps. No step has been
    // taken yet, so the whole way from 0 to 1 is divided again.
    EXPECT_NEAR (s.entries[0].step, 1.0f / 5.0113636f, 1e-6);

    // The intervals are close to rate / 500, which is 2 ms. At 100 Hz that would be 0.2 of a
    // sample, so the interval is held at 1.
    const std::pair<float, int> intervals[] = { { 44100.0f, 88 }, { 48000.0f, 96 }, { 96000.0f, 192 }, { 100.0f, 1 } };
    for (const auto& [rate, interval] : intervals)
    {
        s.setProcessingRate (rate);
        EXPECT_EQ (s.smoothingInterval, interval) << rate;
    }
}

TEST (BD_ParameterStack, OutOfRangeIndicesAreIgnored)
{
    auto s = stackWithEntry (0);
    s.set (-1, 1.0f, false);
    s.set (5, 1.0f, false);
    EXPECT_EQ (s.totalChanges, 0);
    EXPECT_EQ (s.find (5), nullptr);
    EXPECT_EQ (s.valueOr (5, 42.0f), 42.0f);
}

TEST (BD_ParameterStack, EveryWayOfFillingAStackLeavesRoomToRampEveryEntryWithoutGrowing)
{
    // A smoothed change on the audio thread must never be the one that grows
    // the active list: each way a stack gets its entries reserves it.
    BD_ParameterStack added;
    for (int i = 0; i < 14; ++i)
    {
        BD_Parameter p;
        p.index = i;
        p.smoothingMs = 10;
        added.addParameter (p);
    }
    added.clearChanges();

    BD_ParameterStack fullCopy;
    fullCopy.copyFrom (added);
    BD_ParameterStack assigned;
    assigned = added;
    const BD_ParameterStack constructed (added);
    std::vector<BD_ParameterStack> inVector (3, added);  // as the engine host keeps its instances

    const BD_ParameterStack* filled[] = { &added, &fullCopy, &assigned, &constructed, &inVector[2] };
    for (const auto* s : filled)
    {
        BD_ParameterStack stack = *s;
        // A vector that grows past its capacity moves to new storage, so an unchanged address
        // after 14 smoothed sets shows that none of them allocated for the list.
        const int* storage = stack.activeList.data();
        ASSERT_GE (stack.activeList.capacity(), 14u);

        for (int i = 0; i < 14; ++i)
            stack.set (i, 1.0f, true);

        EXPECT_EQ (stack.activeList.size(), 14u);
        EXPECT_EQ (stack.activeList.data(), storage);
    }
}
