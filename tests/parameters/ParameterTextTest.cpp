/*
 * Covers the text side of a parameter: writing values and labels, reading typed or stored texts,
 * and parsing snap lists and the interpolation map. Texts pass through the same number reader,
 * whether they set a value or form an entry of a snap list, so non-finite and overflowing numbers
 * are tried on both paths. Snap lists come in two forms, a comma list and a range that starts with
 * a colon, and the two treat the ends of the range differently. The last test repeats the main
 * paths under a locale with a decimal comma.
 */
#include "FrequencyParameter.h"
#include "LogParameter.h"
#include "ParamText.h"
#include "Parameter.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
Parameter depthLike (int precision = 1, const juce::String& texts = {}, const juce::String& label = {})
{
    return Parameter ("p", "P", label, 0.0, 20.0, 0.0, precision, texts, 0);
}

// Copies the snap array into a vector, so that one comparison covers size, order and values and
// prints them on failure.
std::vector<double> values (const Parameter& p)
{
    return {p.getSnapValueArray().begin(), p.getSnapValueArray().end()};
}
} // namespace

TEST (ParameterText, ValueTextsFollowPrecisionAndHalfUpRounding)
{
    EXPECT_EQ (depthLike (1).logicalToText (2.25), "2.3");
    EXPECT_EQ (depthLike (1).logicalToText (20.0), "20.0");
    EXPECT_EQ (depthLike (0).logicalToText (2.5), "3");

    Parameter wide ("w", "W", "", -10.0, 10.0, 0.0, 0, "", 0);
    // Texts round halves upwards like the numbers do, so -2.5 is written as "-2" and not "-3".
    EXPECT_EQ (wide.logicalToText (-2.5), "-2");
}

TEST (ParameterText, SpecialTextsAreWrittenAndReadInAnyCase)
{
    Parameter p ("p", "P", "", 0.0, 2.0, 0.0, 0, "Off|Normal|High", 0);
    EXPECT_EQ (p.logicalToText (0.0), "Off");
    EXPECT_EQ (p.logicalToText (1.0), "Normal");
    EXPECT_EQ (p.logicalToText (2.0), "High");

    const std::pair<const char*, double> reads[] = {{"off", 0.0}, {"NORMAL", 1.0}, {"hIgH", 2.0}};

    for (auto [text, expected] : reads)
    {
        double v = -1.0;
        EXPECT_TRUE (p.textToLogical (text, v)) << text;
        EXPECT_DOUBLE_EQ (v, expected) << text;
    }
}

TEST (ParameterText, LabelFollowsTheValueButNotAnEndText)
{
    // A single special text stands for the minimum. It replaces the number and its unit, so 0.0
    // gives "Off" and not "Off dB".
    auto p = depthLike (1, "Off", "dB");
    EXPECT_EQ (p.logicalToTextLabel (6.0), "6.0 dB");
    EXPECT_EQ (p.logicalToTextLabel (0.0), "Off");
}

TEST (ParameterText, ReadingTakesDecimalCommasAndRejectsTextsWithoutANumber)
{
    auto p = depthLike();
    // 4.0 differs from the default of 0, so the failing cases prove that the caller gets the
    // current value back and not the default.
    p.setLogicalValue (4.0, true);

    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // The number at the start of the text counts; leading spaces and whatever follows it are
    // skipped. "1e999" is too large for a double, so it is refused like a written infinity.
    const Case cases[] = {
        {"12,5", true, 12.5},
        {"  7.5 dB and more", true, 7.5},
        {"+3", true, 3.0},
        {"abc", false, 4.0},
        {"", false, 4.0},
        // Non-finite numbers never reach a parameter.
        {"nan", false, 4.0},
        {"inf", false, 4.0},
        {"-Infinity", false, 4.0},
        {"1e999", false, 4.0},
    };

    for (const auto& c : cases)
    {
        double v = -1.0;
        EXPECT_EQ (p.textToLogical (c.text, v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ (v, c.value) << c.text;
    }

    EXPECT_FALSE (p.setValueText ("nan"));
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 4.0);
}

TEST (ParameterText, SetValueTextMarksEveryConsumerEvenWithoutAChange)
{
    auto p = depthLike();
    p.setLogicalValue (4.0, true);
    p.isChangedReset (0xffffffff);
    // The text "4.0" leads back to the value already held, yet all sixteen consumer bits go up,
    // unlike setNormalizedValue, which stays quiet when nothing changes.
    EXPECT_TRUE (p.setValueText (p.getValueText()));
    EXPECT_EQ (p.getChangedBits(), 0xffffu);
}

TEST (ParameterText, SnapListsAlwaysEndAtTheMaximum)
{
    auto p = depthLike();
    p.setSnapValues ("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    EXPECT_EQ (p.getSnapValueArray().size(), 21);

    // A comma list gets the missing minimum in front and the missing maximum at the end. The
    // complete list above gains nothing.
    p.setSnapValues ("5,10");
    EXPECT_EQ (values (p), (std::vector<double>{0, 5, 10, 20}));
    EXPECT_EQ (p.getSnapValues(), "0.0,5.0,10.0,20.0");

    // The unreadable entry is dropped, and in this case no minimum is put in front; the maximum is
    // still added.
    p.setSnapValues ("x,5");
    EXPECT_EQ (values (p), (std::vector<double>{5, 20}));
}

TEST (ParameterText, SnapValuesFromFilesStayInsideTheRange)
{
    auto p = depthLike (0);
    // Entries are clamped one by one and keep their place, so the list need not be ascending:
    // -1e300 becomes a 0 after the 20, and the maximum then follows once more.
    p.setSnapValues ("5,4000800022,-1e300");
    EXPECT_EQ (values (p), (std::vector<double>{0, 5, 20, 0, 20}));
    EXPECT_EQ (p.getSnapValues(), "0,5,20,0,20");

    // In a range the ends are clamped first, so the steps of 5 run from 0 to 20.
    p.setSnapValues (":-1e300:1e300:5");
    EXPECT_EQ (values (p), (std::vector<double>{0, 5, 10, 15, 20}));

    FrequencyParameter freq ("f", "Freq", 50.0, 12000.0, 1000.0, 0, "", 0);
    // "1e306k" overflows when scaled and is dropped. The next two entries clamp to 12000, and as
    // the list then already ends at the maximum, none is added.
    freq.setSnapValues ("100,1e306k,4000800022k,1e300");
    EXPECT_EQ (values (freq), (std::vector<double>{50, 100, 12000, 12000}));
}

TEST (ParameterText, FrequencyTextsThatOverflowOnceScaledAreNoNumber)
{
    FrequencyParameter freq ("f", "Freq", 50.0, 12000.0, 1000.0, 0, "", 0);
    double v = 0.0;
    // 1e306 * 1000 is beyond the largest double (about 1.8e308), so the text fails and the current
    // value comes back. 1e300 * 1000 still fits.
    EXPECT_FALSE (freq.textToLogical ("1e306k", v));
    EXPECT_EQ (v, 1000.0);
    EXPECT_TRUE (freq.textToLogical ("1e300k", v));
    EXPECT_TRUE (std::isfinite (v));
}

TEST (ParameterText, WholeNumberTextsOfHugeValuesSaturate)
{
    // Converting a double that does not fit into an int is undefined in C++, so the limits, and 0
    // for NaN, have to be chosen before the cast.
    EXPECT_EQ (ParamText::roundHalfUp (4000800022.0), std::numeric_limits<int>::max());
    EXPECT_EQ (ParamText::roundHalfUp (-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ (ParamText::roundHalfUp (std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ (ParamText::roundHalfUp (-2.5), -2);
}

TEST (ParameterText, RangeSnapListsStepInValuesOrInKnobTravel)
{
    struct Case
    {
        const char* list;
        std::vector<double> expected;
    };
    // The form is ":from:to:step". With an S the last number is a count of equal steps, so 4S over
    // 0 to 10 gives steps of 2.5. Unlike comma lists, a range may stop short of the maximum of 20.
    const std::vector<Case> cases = {
        {":0:20:5", {0, 5, 10, 15, 20}},
        {":0:10:4S", {0, 2.5, 5, 7.5, 10}},
        {":0:4:0", {0, 1, 2, 3, 4}}, // a zero step falls back to 1
        {":18::", {18, 19, 20}},     // missing ends use the visual range
    };

    for (const auto& c : cases)
    {
        auto p = depthLike();
        p.setSnapValues (c.list);
        // The size has to be right before the loop indexes the array.
        ASSERT_EQ (p.getSnapValueArray().size(), (int)c.expected.size()) << c.list;

        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR (p.getSnapValueArray()[(int)i], c.expected[i], 1e-5) << c.list;
    }

    auto tenths = depthLike();
    tenths.setSnapValues (":0:20:0S"); // a zero count falls back to 10 equal steps
    ASSERT_GE (tenths.getSnapValueArray().size(), 10);
    EXPECT_NEAR (tenths.getSnapValueArray()[1], 2.0, 1e-5);

    auto empty = depthLike();
    // With both ends and the step missing, the list runs from 0 to 20 in steps of 1, which makes
    // 21 values.
    empty.setSnapValues ("::");
    EXPECT_EQ (empty.getSnapValueArray().size(), 21);

    // On a logarithmic kind every step covers the knob travel of the first one.
    LogParameter q ("q", "Q", "", 0.1, 10.0, 1.0, 1, "", 0);
    // The first step from 0.1 to 1.0 covers half of the travel, so the second one lands on 10.
    q.setSnapValues (":0.1:10:0.9");
    ASSERT_EQ (q.getSnapValueArray().size(), 3);
    EXPECT_NEAR (q.getSnapValueArray()[1], 1.0, 1e-4);
    // The L makes the steps logical values even on a logarithmic kind.
    q.setSnapValues (":0.5:2:0.5L");
    EXPECT_EQ (values (q), (std::vector<double>{0.5, 1.0, 1.5, 2.0}));
}

TEST (ParameterText, RangeSnapListsThatCouldNeverEndAreRefused)
{
    // Such lists can come from a user-edited configuration file; the earlier
    // list stays and nothing hangs or runs out of memory.
    const char* bad[] = {":0:20:-1", ":0:20:-2S", ":0:20:1e-300", ":0:20:0.0001", ":0:20:1e-12L"};

    for (auto* list : bad)
    {
        auto p = depthLike();
        p.setSnapValues ("5,10");
        // A refused list must leave the comma list from the line above untouched.
        p.setSnapValues (list);
        EXPECT_EQ (values (p), (std::vector<double>{0, 5, 10, 20})) << list;
    }

    LogParameter q ("q", "Q", "", 0.1, 10.0, 1.0, 1, "", 0);
    q.setSnapValues ("1,2");
    q.setSnapValues (":10:10:1"); // no knob travel per step
    EXPECT_EQ (values (q), (std::vector<double>{0.1, 1, 2, 10}));
}

TEST (ParameterText, AutomaticSnapValuesUseABeautifulStep)
{
    auto p = depthLike();
    p.setAutoSnapValues();
    std::vector<double> expected;

    for (int i = 0; i <= 10; ++i)
        expected.push_back (2.0 * i);

    EXPECT_EQ (values (p), expected);
}

TEST (ParameterText, SnapSearchesPreferTheEarlierCandidateAndKeepTheEnds)
{
    auto p = depthLike();
    p.setSnapValues ("5,10");
    // The range form replaces the earlier list and adds no ends, so 0 and 20 are not in it.
    p.setSnapValues (":5:10:5"); // exactly 5 and 10: positions 0.25 and 0.5

    // The ends compete even though they are not listed: 0.1 is nearer to 0 than to 0.25, and 0.9
    // nearer to 1 than to 0.5. The index search below looks at listed values alone, so there 0.9
    // gives index 1.
    EXPECT_FLOAT_EQ (p.snapNormalizedValue (0.1f), 0.0f);
    EXPECT_FLOAT_EQ (p.snapNormalizedValue (0.3f), 0.25f);
    EXPECT_FLOAT_EQ (p.snapNormalizedValue (0.9f), 1.0f);
    EXPECT_EQ (p.snapNormalizedValueToIndex (0.3f), 0);
    EXPECT_EQ (p.snapNormalizedValueToIndex (0.9f), 1);
    EXPECT_DOUBLE_EQ (p.snapLogicalValue (8.0), 10.0);
}

TEST (ParameterText, InterpolationMapLandsEachListedValueOnItsPosition)
{
    auto p = depthLike();
    p.setLogicalValue (10.0, true);
    // The three values are spread evenly over the travel, at 0, 0.5 and 1, with straight lines
    // between them: 0.75 lies halfway from 5 to 20, at 12.5.
    p.setInterpolationMap ("0,5,20");

    EXPECT_NEAR (p.normalizedToLogical (0.5f), 5.0, 1e-5);
    EXPECT_NEAR (p.normalizedToLogical (0.25f), 2.5, 1e-5);
    EXPECT_NEAR (p.normalizedToLogical (0.75f), 12.5, 1e-5);
    // The logical value stays; its knob position is derived anew.
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 10.0);
    // 10 is a third of the way from 5 to 20, so it sits at 0.5 + 0.5/3.
    EXPECT_NEAR (p.getNormalizedValue(), 2.0f / 3.0f, 1e-6);

    for (float x : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f})
        EXPECT_NEAR (
            p.getInterpolationMap().interpolation_to_linear (p.getInterpolationMap().linear_to_interpolation (x)), x,
            1e-6);
}

TEST (ParameterText, NumbersAreWrittenWithAPointUnderACommaLocale)
{
    // Has to be in place before any number is written. A decimal comma in the output would also
    // break lists, since "5,0" reads back as the two entries 5 and 0.
    CommaLocale locale;

    if (!locale.active)
        GTEST_SKIP() << "no German locale on this machine (scripts/setup.sh generates de_DE.UTF-8)";

    auto p = depthLike();
    EXPECT_EQ (p.logicalToText (2.5), "2.5");
    EXPECT_EQ (p.logicalToTextLabel (6.0), "6.0");

    // A snap list read back from its own text keeps its four values.
    p.setSnapValues ("5,10");
    const auto text = p.getSnapValues();
    EXPECT_EQ (text, "0.0,5.0,10.0,20.0");
    p.setSnapValues (text);
    EXPECT_EQ (values (p), (std::vector<double>{0, 5, 10, 20}));

    // The map's evenly spaced positions are a "," list of numbers too.
    p.setInterpolationMap ("0,5,20");
    EXPECT_NEAR (p.normalizedToLogical (0.5f), 5.0, 1e-5);

    FrequencyParameter freq ("f", "Freq", 50.0, 12000.0, 3150.0, 0, "", 0);
    EXPECT_EQ (freq.logicalToTextLabel (3150.0), "3.2 kHz");
    EXPECT_EQ (FrequencyParameter::logicalToTextDisplay (5500.0), "5.5 kHz");
}
