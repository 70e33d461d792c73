/*
 * Runs the filter bases through their different processing forms and compares the results with
 * plain sample-by-sample processing or with hand-worked numbers. The usual pattern is to copy a
 * filter that already has a history, send the same input through both copies, then compare outputs
 * and remembered samples. The history matters because a shortcut can give correct outputs and
 * still leave a state that spoils the next block. Where the comparison is exact, a form that adds
 * its terms in another order can fail through rounding alone.
 */
#include "FilterTestSupport.h"
#include "vfilters.h"

#include <gtest/gtest.h>

#include <string>

using namespace FilterTestSupport;

namespace
{
    // Exact comparison lane by lane, with no tolerance. The test is a negated ==, so a NaN in
    // either value counts as a difference, while 0.0 and -0.0 count as equal.
    template <typename T>
    ::testing::AssertionResult same (const T& a, const T& b)
    {
        for (int i = 0; i < laneCount<T>; ++i)
            if (! (lane (a, i) == lane (b, i)))
                return ::testing::AssertionFailure() << "lane " << i << ": " << lane (a, i) << " vs " << lane (b, i);
        return ::testing::AssertionSuccess();
    }

    // The tolerance is absolute and applies to each lane separately; it serves results whose terms
    // were summed in a different order and may differ in the last bits.
    template <typename T>
    ::testing::AssertionResult near (const T& a, const T& b, double tolerance)
    {
        for (int i = 0; i < laneCount<T>; ++i)
            if (std::abs (lane (a, i) - lane (b, i)) > tolerance)
                return ::testing::AssertionFailure() << "lane " << i << ": " << lane (a, i) << " vs " << lane (b, i);
        return ::testing::AssertionSuccess();
    }

    // Compares only the four remembered samples. Coefficients are left out on purpose of the
    // cross-fade test, where filters with different coefficients must end with the same history.
    template <typename T>
    ::testing::AssertionResult sameState (const Filter2Base<T>& a, const Filter2Base<T>& b)
    {
        // All four comparisons are made before the loop starts; the first failing one is returned,
        // so its message names the lane but not which of the four members differs.
        for (auto r : { same (a.x1, b.x1), same (a.x2, b.x2), same (a.y1, b.y1), same (a.y2, b.y2) })
            if (! r)
                return r;
        return ::testing::AssertionSuccess();
    }

    // The main coefficient set: it also serves as the case in which no shortcut for zero
    // coefficients applies.
    const FilterDesigns::Second peak = FilterDesigns::peak2 (0.05, 2.0, 3.0);
    // A second, clearly different set, so that a test notices when the wrong filter's coefficients
    // are used.
    const FilterDesigns::Second lowPass = FilterDesigns::lowPass2 (0.2, 0.9, false);

    /** A filter with the given coefficients whose state is not zero. */
    template <typename T>
    Filter2Base<T> warmed (const FilterDesigns::Second& c, unsigned seed = 7)
    {
        Filter2Base<T> f;
        f.setCoefficients (c);
        // The seed fixes the signal, so two calls with equal arguments give filters with identical
        // state. The state-only test relies on this when it rebuilds its starting point.
        for (const auto& x : randomSignal<T> (16, seed))
            f.processSample (x);
        return f;
    }

    // The fixture holds nothing; it exists so that each typed test can be instantiated once per
    // entry of SampleTypes.
    template <typename T>
    class Filter2BaseTest : public ::testing::Test
    {
    };

    template <typename T>
    class Filter1BaseTest : public ::testing::Test
    {
    };

    using SampleTypes = ::testing::Types<double, S_Sample>;
}

TYPED_TEST_SUITE (Filter2BaseTest, SampleTypes);
TYPED_TEST_SUITE (Filter1BaseTest, SampleTypes);

//==============================================================================
TYPED_TEST (Filter2BaseTest, SmartProcessingGivesTheOutputsAndStateOfPlainProcessing)
{
    using T = TypeParam;

    struct Case
    {
        const char* name;
        FilterDesigns::Second c;
    };

    // Each entry zeroes a different group of coefficients, so each shape that could be computed
    // with fewer terms is met, from a bare gain up to the full five-term form.
    const Case cases[] {
        { "pure gain of one", { 1.0, 0.0, 0.0, 0.0, 0.0 } },
        { "pure gain", { 0.5, 0.0, 0.0, 0.0, 0.0 } },
        { "negative gain", { -2.0, 0.0, 0.0, 0.0, 0.0 } },
        { "zero gain", { 0.0, 0.0, 0.0, 0.0, 0.0 } },
        { "first order", { 0.2, 0.2, 0.0, 0.6, 0.0 } },
        { "feed-forward only", { 0.5, 0.5, 0.0, 0.0, 0.0 } },
        { "feedback only", { 0.3, 0.0, 0.0, 0.7, 0.0 } },
        { "second-order feed-forward", { 1.0, 0.0, 0.5, 0.0, 0.0 } },
        { "second-order feedback", { 1.0, 0.0, 0.0, 0.0, -0.5 } },
        { "full biquad", peak },
    };

    for (const auto& c : cases)
    {
        // Lengths 0, 1 and 2 are no longer than the two-sample history, so part of the old state
        // must survive or shift. With 0 there are no outputs to compare and the state check alone
        // decides.
        for (const unsigned n : { 0u, 1u, 2u, 5u, 32u })
        {
            for (const bool inPlace : { false, true })
            {
                SCOPED_TRACE (std::string (c.name) + ", n = " + std::to_string (n) + (inPlace ? ", in place" : ""));
                const auto in = randomSignal<T> (n, 11 + n);

                // Warmed up with other coefficients, as after a retune: the state
                // does not fit the case's coefficients.
                auto smart = warmed<T> (peak);
                smart.setCoefficients (c.c);
                // Copied after the retune, so both filters start from the same coefficients and
                // the same history.
                auto plain = smart;

                std::vector<T> expected (n), out (n);
                plain.processSamples (in.data(), expected.data(), n);

                if (inPlace)
                {
                    // Work on a copy, because the untouched input is still needed for the
                    // gain-of-one check below.
                    out = in;
                    smart.processSamplesSmart (out.data(), out.data(), n);
                }
                else
                {
                    smart.processSamplesSmart (in.data(), out.data(), n);
                }

                for (unsigned i = 0; i < n; ++i)
                    ASSERT_TRUE (same (out[i], expected[i])) << "sample " << i;

                // A bare gain does not need the history for its outputs, but the history must
                // still be kept up to date, or the next retune would continue from old samples.
                EXPECT_TRUE (sameState (smart, plain));

                // True for the first case only: the two second-order cases also have b0 = 1, but
                // b2 = 0.5 or a2 = -0.5 rules them out.
                if (c.c.b0 == 1.0 && c.c.b1 == 0.0 && c.c.b2 == 0.0 && c.c.a1 == 0.0 && c.c.a2 == 0.0)
                {
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_TRUE (same (out[i], in[i])) << "a gain of one must copy sample " << i;
                }
            }
        }
    }
}

TYPED_TEST (Filter2BaseTest, TwoSamplesAtOnceMatchTwoSingleSamplesNewestFirst)
{
    using T = TypeParam;
    auto fast = warmed<T> (peak);
    auto reference = fast;
    const auto in = randomSignal<T> (40, 3);

    // Steps through 20 pairs; the signal length must stay even, or in[i + 1] would read past the
    // end.
    for (std::size_t i = 0; i < in.size(); i += 2)
    {
        // For i = 0 the pair is { in[1], in[0] }, and outputs.first belongs to in[1].
        const T pair[2] = { in[i + 1], in[i] }; // newest first
        const auto outputs = fast.process2SamplesNative (pair);

        // The reference has to take the older sample first, since the newer output depends on the
        // older one through the history.
        const T earlier = reference.processSample (in[i]);
        const T newer = reference.processSample (in[i + 1]);
        ASSERT_TRUE (same (outputs.first, newer)) << "pair " << i / 2;
        ASSERT_TRUE (same (outputs.second, earlier)) << "pair " << i / 2;
        ASSERT_TRUE (sameState (fast, reference)) << "pair " << i / 2;
    }
}

TYPED_TEST (Filter2BaseTest, PredictionAndTheGainSplitForeseeTheNextOutputWithoutTouchingTheState)
{
    using T = TypeParam;
    auto filter = warmed<T> (peak);
    const auto other = warmed<T> (lowPass, 99);

    for (const auto& x : randomSignal<T> (20, 5))
    {
        // Snapshot for showing that neither the prediction nor either form of the split moves the
        // state.
        const auto before = filter;
        const T predicted = filter.predictSample (x);
        EXPECT_TRUE (sameState (filter, before));

        double a0 = 0.0;
        T rest {};
        // Splits the next output into a0 * x + rest, where rest is obtained without knowing x. The
        // sum is grouped differently from the direct computation, hence the tolerance of 1e-12.
        filter.geta0B (a0, rest);
        EXPECT_EQ (a0, filter.b0);
        EXPECT_TRUE (near (T (a0 * x + rest), predicted, 1e-12));

        // The same split, with the other filter's coefficients but this filter's history.
        filter.geta0B (a0, rest, other);
        EXPECT_EQ (a0, other.b0);
        // processSampleAB advances the state, so it runs on a copy and the loop's own filter stays
        // where it was.
        auto withOther = filter;
        EXPECT_TRUE (near (T (a0 * x + rest), withOther.processSampleAB (x, other), 1e-12));
        EXPECT_TRUE (sameState (filter, before));

        // Only here does the filter move on, which gives the next round a new state to predict
        // from.
        ASSERT_TRUE (same (filter.processSample (x), predicted));
    }
}

TYPED_TEST (Filter2BaseTest, CrossFadeFormsRunThisStateWithTheOtherCoefficients)
{
    using T = TypeParam;
    // Seed 99 gives this filter a history of its own, so a form that wrongly read the other
    // filter's state would produce different outputs.
    const auto other = warmed<T> (lowPass, 99);
    const auto in = randomSignal<T> (24, 8);

    auto a = warmed<T> (peak);
    auto reference = a;
    // The reference is this filter's history combined with the other filter's coefficients, which
    // is what each AB form must reproduce.
    reference.setCoefficients ({ other.b0, other.b1, other.b2, other.a1, other.a2 });

    // One by one, as a block, and state only.
    std::vector<T> expected (in.size()), block (in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        expected[i] = reference.processSample (in[i]);

    auto single = a;
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE (same (single.processSampleAB (in[i], other), expected[i]));

    auto blockFilter = a;
    blockFilter.processSamplesAB (in.data(), block.data(), (unsigned) in.size(), other);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE (same (block[i], expected[i]));

    auto stateOnly = a;
    stateOnly.processSamplesConstAB (in.data(), (unsigned) in.size(), other);

    // The AB forms borrow coefficients for the call only: the history advances as in the
    // reference, while the filter's own b0 and a2 stay as they were.
    for (const auto* f : { &single, &blockFilter, &stateOnly })
    {
        EXPECT_TRUE (sameState (*f, reference));
        EXPECT_EQ (f->b0, a.b0);
        EXPECT_EQ (f->a2, a.a2);
    }
}

TYPED_TEST (Filter2BaseTest, StateOnlyProcessingLeavesTheStateOfFullProcessing)
{
    using T = TypeParam;
    // An odd length leaves one sample over for any loop that works in pairs.
    const auto in = randomSignal<T> (37, 4);
    auto full = warmed<T> (peak);
    auto stateOnly = full;

    std::vector<T> out (in.size());
    full.processSamples (in.data(), out.data(), (unsigned) in.size());
    stateOnly.processSamplesConst (in.data(), (unsigned) in.size());
    EXPECT_TRUE (sameState (stateOnly, full));

    // Rebuilds the starting state that full had before its block, so single steps can be compared
    // with the block's outputs.
    auto single = warmed<T> (peak);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE (same (single.processSample (in[i]), out[i]));
}

//==============================================================================
namespace
{
    /** Hand-worked release sequences: a rise passes at once, a fall decays by half per sample. */
    struct ReleaseCase
    {
        const char* name;
        FilterDesigns::First c;
        // False lets a rise pass at once and filters a fall; true does the reverse.
        bool fromAbove;
        std::vector<double> in, out;
    };

    // In the first case a filtered output is half the previous one. The input 0.2 lies below the
    // level 0.25, so it gives 0.125, and 0.3 then passes at once. In the second case the output is
    // 0.5 x + 0.5 y1: after -1.0 an input of 0 gives -0.5, then -0.25, and -0.5 passes at once
    // because it is lower.
    const std::vector<ReleaseCase> releaseCases {
        { "instant rise, filtered fall", { 0.0, 0.0, 0.5 }, false,
          { 1.0, 0.0, 0.0, 0.2, 0.3, 0.0 }, { 1.0, 0.5, 0.25, 0.125, 0.3, 0.15 } },
        { "instant fall, filtered rise", { 0.5, 0.0, 0.5 }, true,
          { -1.0, 0.0, 0.0, -0.5, 0.0 }, { -1.0, -0.5, -0.25, -0.5, -0.25 } },
    };

    // Takes at most 32 values, and right must be at least as long as left, because it is read for
    // mono too. Values beyond count are not set here.
    template <typename T>
    SampleLineBase<T, 32> lineOf (const std::vector<double>& left, const std::vector<double>& right)
    {
        SampleLineBase<T, 32> line;
        line.count = (int) left.size();
        for (std::size_t i = 0; i < left.size(); ++i)
            line.values[i] = makeSample<T> (left[i], right[i]);
        return line;
    }
}

TEST (Filter1Base, ReleaseProcessingFollowsOneSideAtOnceAndTheOtherThroughTheFilter)
{
    for (const auto& c : releaseCases)
    {
        SCOPED_TRACE (c.name);
        Filter1Base<double> filter;
        filter.setCoefficients (c.c);
        auto line = lineOf<double> (c.in, c.in);
        filter.processIfRelease (line, c.fromAbove);

        for (std::size_t i = 0; i < c.out.size(); ++i)
            EXPECT_DOUBLE_EQ (line.values[i], c.out[i]) << "sample " << i;

        // After a line the state holds the raw last input and the last output, here 0.0 and 0.15
        // for the first case.
        EXPECT_EQ (filter.x1, c.in.back());
        EXPECT_EQ (filter.y1, c.out.back());
    }
}

TEST (Filter2Base, ReleaseProcessingFollowsOneSideAtOnceAndTheOtherThroughTheFilter)
{
    for (const auto& c : releaseCases)
    {
        SCOPED_TRACE (c.name);
        Filter2Base<double> filter;
        // With b2 and a2 at zero the second-order filter computes the first-order formula, so the
        // same hand-worked sequences apply.
        filter.setCoefficients ({ c.c.b0, c.c.b1, 0.0, c.c.a1, 0.0 });
        auto line = lineOf<double> (c.in, c.in);
        filter.processIfRelease (line, c.fromAbove);

        for (std::size_t i = 0; i < c.out.size(); ++i)
            EXPECT_DOUBLE_EQ (line.values[i], c.out[i]) << "sample " << i;

        // Both history slots are checked, so each sequence needs at least two samples.
        const std::size_t n = c.out.size();
        EXPECT_EQ (filter.x1, c.in[n - 1]);
        EXPECT_EQ (filter.x2, c.in[n - 2]);
        EXPECT_EQ (filter.y1, c.out[n - 1]);
        EXPECT_EQ (filter.y2, c.out[n - 2]);
    }
}

TEST (Filter2Base, StereoReleaseDecidesForEachValueOnItsOwn)
{
    // Left and right take opposite directions through the same filter, so on
    // many samples one value passes at once while the other is filtered.
    const auto left = randomValues (32, 21);
    const auto right = randomValues (32, 22);

    Filter2Base<S_Sample> stereo;
    stereo.setCoefficients (lowPass);
    Filter2Base<double> monoLeft, monoRight;
    monoLeft.setCoefficients (lowPass);
    monoRight.setCoefficients (lowPass);

    // The filters are not reset between the two directions; the second pass goes on from the state
    // of the first, in stereo and mono alike.
    for (const bool fromAbove : { false, true })
    {
        auto line = lineOf<S_Sample> (left, right);
        // The mono line uses only its first argument, so each side is passed twice.
        auto lineLeft = lineOf<double> (left, left);
        auto lineRight = lineOf<double> (right, right);
        stereo.processIfRelease (line, fromAbove);
        monoLeft.processIfRelease (lineLeft, fromAbove);
        monoRight.processIfRelease (lineRight, fromAbove);

        for (int i = 0; i < 32; ++i)
        {
            ASSERT_EQ (line.values[i].left(), lineLeft.values[i]) << "sample " << i;
            ASSERT_EQ (line.values[i].right(), lineRight.values[i]) << "sample " << i;
        }
    }

    EXPECT_EQ (stereo.y1.left(), monoLeft.y1);
    EXPECT_EQ (stereo.y2.right(), monoRight.y2);
}

TEST (Filter2Base, SingleSampleReleaseGoesOnFromTheOutputLevel)
{
    struct Case
    {
        double x;
        bool fromAbove;
        double y;
    };

    // From the state x1 0.3, x2 0.2, y1 1.0, y2 0.8: filtered, the next output is
    // 0.2 x + 0.03 + 0.01 + 0.5 + 0.08.
    const Case cases[] {
        { 0.4, false, 0.7 },  // below the previous output: filtered
        { 2.0, false, 2.0 },  // above: at once
        { 0.4, true, 0.4 },   // below, releasing from above: at once
        { 1.5, true, 0.92 },  // above: filtered
        { 1.0, false, 0.82 }, // equal: filtered
    };

    for (const auto& c : cases)
    {
        Filter2Base<double> filter;
        filter.setCoefficients ({ 0.2, 0.1, 0.05, 0.5, 0.1 });
        filter.x1 = 0.3;
        filter.x2 = 0.2;
        filter.y1 = 1.0;
        filter.y2 = 0.8;

        const double y = filter.processSampleIfRelease (c.x, c.fromAbove);
        EXPECT_NEAR (y, c.y, 1e-15) << "x = " << c.x;
        // Unlike the line form, this one stores the output in x1 as well as in y1 and y2, and the
        // input in x2. For x = 0.4 filtered, that is 0.7 in three slots and 0.4 in x2.
        EXPECT_EQ (filter.x1, y);
        EXPECT_EQ (filter.x2, c.x);
        EXPECT_EQ (filter.y1, y);
        EXPECT_EQ (filter.y2, y);
    }
}

TEST (Filter2Base, CopiedStateIsTheMeanForMonoAndOneSourcePerSideForStereo)
{
    Filter2Base<double> a, b;
    a.x1 = 1.0, a.x2 = 2.0, a.y1 = 3.0, a.y2 = 4.0;
    b.x1 = 3.0, b.x2 = 6.0, b.y1 = 9.0, b.y2 = 12.0;

    Filter2Base<double> mono;
    mono.setCoefficients (peak);
    // Mono averages the two sources, for example x1 = (1.0 + 3.0) / 2 = 2.0, and keeps its own
    // coefficients.
    mono.copyState (a, b);
    EXPECT_EQ (mono.x1, 2.0);
    EXPECT_EQ (mono.x2, 4.0);
    EXPECT_EQ (mono.y1, 6.0);
    EXPECT_EQ (mono.y2, 8.0);
    EXPECT_EQ (mono.b0, peak.b0);

    Filter2Base<S_Sample> stereo;
    // Stereo does not average: the left lane comes from a and the right lane from b.
    stereo.copyState (a, b);
    EXPECT_TRUE (same (stereo.x1, S_Sample (1.0, 3.0)));
    EXPECT_TRUE (same (stereo.x2, S_Sample (2.0, 6.0)));
    EXPECT_TRUE (same (stereo.y1, S_Sample (3.0, 9.0)));
    EXPECT_TRUE (same (stereo.y2, S_Sample (4.0, 12.0)));
}

TEST (Filter1Base, CopiedStateIsTheMeanForMonoAndOneSourcePerSideForStereo)
{
    Filter1Base<double> a, b;
    // Opposite signs in y1 show a true mean: (-2.0 + 4.0) / 2 = 1.0.
    a.x1 = 1.0, a.y1 = -2.0;
    b.x1 = 2.0, b.y1 = 4.0;

    Filter1Base<double> mono;
    mono.copyState (a, b);
    EXPECT_EQ (mono.x1, 1.5);
    EXPECT_EQ (mono.y1, 1.0);

    Filter1Base<S_Sample> stereo;
    stereo.copyState (a, b);
    EXPECT_TRUE (same (stereo.x1, S_Sample (1.0, 2.0)));
    EXPECT_TRUE (same (stereo.y1, S_Sample (-2.0, 4.0)));
}

//==============================================================================
TYPED_TEST (Filter1BaseTest, BlockPredictionAndCrossFadeFormsAgreeWithSingleSamples)
{
    using T = TypeParam;
    const auto in = randomSignal<T> (29, 13);

    ButLPFilter1<T> filter (0.05, false);
    const ButLPFilter1<T> other (0.3, false);
    // One sample gives the filter a history before it is copied, so the forms do not all start
    // from zero.
    filter.processSample (makeSample<T> (0.7, -0.2));

    auto single = filter;
    auto block = filter;
    auto stateOnly = filter;
    auto ab = filter;
    auto abReference = filter;
    abReference.setCoefficients ({ other.b0, other.b1, other.a1 });

    std::vector<T> out (in.size());
    block.processSamples (in.data(), out.data(), (unsigned) in.size());
    stateOnly.processSamplesConst (in.data(), (unsigned) in.size());

    for (std::size_t i = 0; i < in.size(); ++i)
    {
        // The prediction has to come before processSample, which changes the state it is based on.
        const T predicted = single.predictSample (in[i]);
        const T y = single.processSample (in[i]);
        ASSERT_TRUE (same (y, predicted));
        ASSERT_TRUE (same (out[i], y));
        ASSERT_TRUE (same (ab.processSampleAB (in[i], other), abReference.processSample (in[i])));
    }

    for (const auto* f : { &block, &stateOnly })
    {
        EXPECT_TRUE (same (f->x1, single.x1));
        EXPECT_TRUE (same (f->y1, single.y1));
    }

    EXPECT_TRUE (same (ab.y1, abReference.y1));
    EXPECT_EQ (ab.b0, filter.b0);
}

TEST (Filter3Base, BlockProcessingMatchesSingleSamplesForMonoAndStereo)
{
    const auto monoIn = randomSignal<double> (50, 17);
    // With the same seed the left lane equals the mono signal, while the right lane is drawn from
    // another seed.
    const auto stereoIn = randomSignal<S_Sample> (50, 17);

    LPBessel3<double> single (0.12);
    LPBessel3<double> block (0.12);
    LPBessel3<S_Sample> stereo (0.12);

    std::vector<double> monoOut (50);
    std::vector<S_Sample> stereoOut (50);
    block.processSamples (monoIn.data(), monoOut.data(), 50);
    stereo.processSamples (stereoIn.data(), stereoOut.data(), 50);

    for (std::size_t i = 0; i < 50; ++i)
    {
        const double y = single.processSample (monoIn[i]);
        ASSERT_EQ (monoOut[i], y) << "sample " << i;
        ASSERT_EQ (stereoOut[i].left(), y) << "sample " << i; // the left lane is the mono signal
    }

    // The oldest slots are compared, which are right only if the block shifted its history through
    // all three places.
    EXPECT_EQ (block.y3, single.y3);
    EXPECT_EQ (block.x3, single.x3);
}
