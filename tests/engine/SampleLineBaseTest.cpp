/*
 * Checks the arithmetic, accumulation and mid/side gain of a block of samples that carries its own
 * count of values in use. The typed tests run for mono and stereo values and compare lane by lane
 * with the same operation on plain doubles. Slots past the count hold known data, so each test
 * also proves that an operation leaves them alone.
 */
#include "FilterTestSupport.h"
#include "vfilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace FilterTestSupport;

namespace
{
    template <typename T>
    using Line = SampleLineBase<T, 32>;

    // Being odd, 13 also leaves a remainder for any loop that handles values two or four at a
    // time.
    constexpr int usedCount = 13; // fewer than the 33 slots: the rest must stay untouched

    template <typename T>
    Line<T> randomLine (unsigned seed)
    {
        Line<T> line;
        const auto v = randomSignal<T> (33, seed);
        // Fills all 33 slots and not just those in use, so a write past the count changes a known
        // value.
        for (int i = 0; i < 33; ++i)
            line.values[i] = v[(std::size_t) i];
        line.count = usedCount;
        return line;
    }

    /** The (2, 4) gain pair as one value sees it: the mean for mono, its own side for stereo. */
    template <typename T>
    double pairGain (int l)
    {
        // The mono result is (2 + 4) / 2 = 3. The lane index matters for stereo alone, where the
        // left side is multiplied by 2 and the right by 4.
        return std::is_same_v<T, double> ? 3.0 : (l == 0 ? 2.0 : 4.0);
    }

    template <typename T>
    struct Operation
    {
        const char* name;
        // The left operand is passed by value, so even the assigning operators work on a copy and
        // the caller's line can serve for the next operation.
        std::function<Line<T> (Line<T> a, const Line<T>& b)> apply;
        std::function<double (double a, double b, int lane)> expected;
    };

    template <typename T>
    std::vector<Operation<T>> operations()
    {
        const S_Sample g (2.0, 4.0);
        // Division is expected as multiplication by the reciprocal, because the comparison is
        // exact and a * (1.0 / 3.0) can round differently from a / 3.0.
        return {
            { "*= double", [] (Line<T> a, const Line<T>&) { return a *= 1.5; }, [] (double a, double, int) { return a * 1.5; } },
            { "/= double", [] (Line<T> a, const Line<T>&) { return a /= 3.0; }, [] (double a, double, int) { return a * (1.0 / 3.0); } },
            { "+= double", [] (Line<T> a, const Line<T>&) { return a += 0.25; }, [] (double a, double, int) { return a + 0.25; } },
            { "*= pair", [g] (Line<T> a, const Line<T>&) { return a *= g; }, [] (double a, double, int l) { return a * pairGain<T> (l); } },
            { "/= pair", [g] (Line<T> a, const Line<T>&) { return a /= g; }, [] (double a, double, int l) { return a * (1.0 / pairGain<T> (l)); } },
            { "+= block", [] (Line<T> a, const Line<T>& b) { return a += b; }, [] (double a, double b, int) { return a + b; } },
            { "-= block", [] (Line<T> a, const Line<T>& b) { return a -= b; }, [] (double a, double b, int) { return a - b; } },
            { "*= block", [] (Line<T> a, const Line<T>& b) { return a *= b; }, [] (double a, double b, int) { return a * b; } },
            { "+ block", [] (Line<T> a, const Line<T>& b) { return a + b; }, [] (double a, double b, int) { return a + b; } },
            { "- block", [] (Line<T> a, const Line<T>& b) { return a - b; }, [] (double a, double b, int) { return a - b; } },
            { "* block", [] (Line<T> a, const Line<T>& b) { return a * b; }, [] (double a, double b, int) { return a * b; } },
            { "* double", [] (Line<T> a, const Line<T>&) { return a * -2.0; }, [] (double a, double, int) { return a * -2.0; } },
            { "/ double", [] (Line<T> a, const Line<T>&) { return a / 8.0; }, [] (double a, double, int) { return a * 0.125; } },
            { "* pair", [g] (Line<T> a, const Line<T>&) { return a * g; }, [] (double a, double, int l) { return a * pairGain<T> (l); } },
            { "/ pair", [g] (Line<T> a, const Line<T>&) { return a / g; }, [] (double a, double, int l) { return a * (1.0 / pairGain<T> (l)); } },
        };
    }

    template <typename T>
    class SampleLineBaseTest : public ::testing::Test
    {
    };

    using SampleTypes = ::testing::Types<double, S_Sample>;
}

TYPED_TEST_SUITE (SampleLineBaseTest, SampleTypes);

TYPED_TEST (SampleLineBaseTest, ArithmeticWorksElementByElementOnTheValuesInUseOnly)
{
    using T = TypeParam;
    const auto a = randomLine<T> (1);
    auto b = randomLine<T> (2);
    // If an operator took its count from the right operand, values 13 to 31 would change or the
    // result's count would become 32.
    b.count = 32; // the right operand's count does not matter

    for (const auto& op : operations<T>())
    {
        SCOPED_TRACE (op.name);
        const auto result = op.apply (a, b);
        EXPECT_EQ (result.count, usedCount);

        for (int i = 0; i < 33; ++i)
            for (int l = 0; l < laneCount<T>; ++l)
            {
                const double was = lane (a.values[i], l);
                // Past the count the result must still hold the left operand's values, also for
                // the operators that return a new line.
                const double expected = i < usedCount ? op.expected (was, lane (b.values[i], l), l) : was;
                ASSERT_EQ (lane (result.values[i], l), expected) << "value " << i << " lane " << l;
            }
    }
}

TYPED_TEST (SampleLineBaseTest, AccumulateAddsTheValuesInUseIntoTheDestination)
{
    using T = TypeParam;
    const auto line = randomLine<T> (3);
    // The destination has 40 values, more than the line's 33 slots, so writing too far is noticed
    // both inside and beyond the line's length.
    const auto before = randomSignal<T> (40, 4);
    auto dest = before;

    line.accumulate (dest.data());

    for (std::size_t i = 0; i < dest.size(); ++i)
        for (int l = 0; l < laneCount<T>; ++l)
        {
            const double expected = i < (std::size_t) usedCount ? lane (before[i], l) + lane (line.values[i], l) : lane (before[i], l);
            ASSERT_EQ (lane (dest[i], l), expected) << "value " << i;
        }
}

TEST (SampleLineBase, MonoMidSideBoostIsAPlainGain)
{
    auto line = randomLine<double> (5);
    const auto before = line;
    // A mono value has no side part, so the gain of 0.5 simply halves the 13 values in use.
    line.boostMS (0.5);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ (line.values[i], i < usedCount ? before.values[i] * 0.5 : before.values[i]);
}

TEST (SampleLineBase, StereoMidSideBoostScalesMidAndSideApart)
{
    struct Case
    {
        // The left half of the gain scales the mid, the right half the side.
        S_Sample gain, in, out;
    };

    // With mid = (L + R) / 2 and side = (L - R) / 2, the last row has mid 1 and side -3. The gains
    // turn them into 0.5 and -6, so left is 0.5 - 6 = -5.5 and right is 0.5 + 6 = 6.5.
    const Case cases[] {
        { { 1.0, 1.0 }, { 0.3, -0.7 }, { 0.3, -0.7 } },   // unity: untouched
        { { 2.0, 2.0 }, { 0.3, -0.7 }, { 0.6, -1.4 } },   // equal gains: a plain gain
        { { 2.0, 0.0 }, { 1.0, 0.5 }, { 1.5, 1.5 } },     // side removed: mid doubled on both sides
        { { 1.0, 3.0 }, { 1.0, 0.5 }, { 1.5, 0.0 } },     // side tripled
        { { 0.0, 1.0 }, { 1.0, 0.5 }, { 0.25, -0.25 } },  // mid removed
        { { 0.5, 2.0 }, { -2.0, 4.0 }, { -5.5, 6.5 } },   // m = 0.5, s = -6
    };

    for (const auto& c : cases)
    {
        Line<S_Sample> line;
        // Two values are in use, so the third slot is a marker that the boost must leave as it is.
        line.count = 2;
        line.values[0] = c.in;
        line.values[1] = S_Sample (c.in.right(), c.in.left());
        line.values[2] = S_Sample (99.0, -99.0);
        line.boostMS (c.gain);

        SCOPED_TRACE ("gain " + std::to_string (c.gain.left()) + "/" + std::to_string (c.gain.right()));
        // Going through mid and side can round values such as 0.3 and -0.7, so a few units in the
        // last place are allowed here; the marker is compared exactly.
        EXPECT_DOUBLE_EQ (line.values[0].left(), c.out.left());
        EXPECT_DOUBLE_EQ (line.values[0].right(), c.out.right());
        // The mirrored pair has the same mid and the opposite side.
        EXPECT_DOUBLE_EQ (line.values[1].left(), c.out.right());
        EXPECT_DOUBLE_EQ (line.values[1].right(), c.out.left());
        EXPECT_TRUE (line.values[2] == S_Sample (99.0, -99.0));
    }
}
