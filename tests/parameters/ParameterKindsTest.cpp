/*
 * Pins down where the specialised parameter kinds differ from a plain linear one: logarithmic knob
 * travel, on/off switches, stepped choices and frequencies. The tests build a parameter, push
 * logical values or typed texts in, then compare the number, the text and the label that come
 * back. Reading a text passes the result through a reference that is filled even on failure, so
 * the failing cases check that number too. The frequency cases take a fresh parameter from one
 * small factory, so no case sees the value another has set.
 */
#include "BooleanParameter.h"
#include "DiscreteParameter.h"
#include "FrequencyParameter.h"
#include "LogParameter.h"
#include "LowFrequencyParameter.h"
#include "PreciseFrequencyParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
FrequencyParameter freq (double def = 3150.0)
{
    return FrequencyParameter ("knob_freq_param", "Freq", 50.0, 12000.0, def, 0, "", 0);
}
} // namespace

TEST (LogParameter, MapsLogarithmicallyAndStartsAtTheDefaultsPosition)
{
    LogParameter q ("q", "Q", "", 0.1, 10.0, 1.0, 1, "", 0);
    EXPECT_FLOAT_EQ (q.getNormalizedValue(), 0.5f);
    EXPECT_NEAR (q.normalizedToLogical (0.5f), 1.0, 1e-6);
    EXPECT_NEAR (q.normalizedToLogical (0.25f), 0.316, 5e-4);
    EXPECT_FALSE (q.isLinear());
}

TEST (BooleanParameter, ReadsItsTwoTextsAndKeepsItsRange)
{
    BooleanParameter b ("b", "B", "", false, "Off|On", 0);
    EXPECT_EQ (b.logicalToText (0.49), "Off");
    EXPECT_EQ (b.logicalToText (0.5), "On");
    EXPECT_EQ (b.getStepsCount(), 2);
    EXPECT_EQ (b.getTypeName(), "TimeParameter");

    double v = -1.0;
    EXPECT_TRUE (b.textToLogical ("ON", v));
    EXPECT_DOUBLE_EQ (v, 1.0);

    // A switch ignores a new range; its steps stay 0 and 1.
    b.setMinMax (5.0, 9.0);
    EXPECT_DOUBLE_EQ (b.getMinValue(), 0.0);
    EXPECT_DOUBLE_EQ (b.getMaxValue(), 1.0);
}

TEST (DiscreteParameter, NamesItsStepsAndReadsThemBack)
{
    DiscreteParameter mode ("mode_param", "Ch Mode", "", 0, 4, 1, "L+R|L/R|M/S|M|S", 0);
    EXPECT_EQ (mode.getStepsCount(), 5);
    EXPECT_EQ (mode.logicalToText (2.0), "M/S");
    // A value between steps takes the name of the nearest step (1.6 gives step 2), while one past
    // the list gives an empty text.
    EXPECT_EQ (mode.logicalToText (1.6), "M/S");
    EXPECT_EQ (mode.logicalToText (4.0), "S");
    EXPECT_EQ (mode.logicalToText (6.0), "");
    EXPECT_TRUE (mode.getMinText().isEmpty());

    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // Step names match in any case. Otherwise a number is read: "2,7" gives 2 rather than 3, and
    // "7" comes back as 7 although the maximum is 4. A text that is neither fails and yields 1,
    // the value the parameter holds.
    const Case cases[] = {
        {"m", true, 3.0},   {"m/s", true, 2.0}, {"7", true, 7.0},
        {"2,7", true, 2.0}, {"x", false, 1.0},  {"nan", false, 1.0},
    };

    for (const auto& c : cases)
    {
        double v = -1.0;
        EXPECT_EQ (mode.textToLogical (c.text, v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ (v, c.value) << c.text;
    }

    DiscreteParameter plain ("n", "N", "", 0, 4, 0, "", 0);
    EXPECT_EQ (plain.logicalToText (1.0), "1");

    DiscreteParameter wide ("w", "W", "", -5, 5, 0, "", 0);
    // Negative halves part the two getters, so one cannot stand in for the other.
    wide.setLogicalValue (-2.5, true);
    EXPECT_DOUBLE_EQ (wide.getValue(), -3.0); // half away from zero
    EXPECT_EQ (wide.getValueInt(), -2);       // half up
}

TEST (FrequencyParameter, RoundsToWholeHertzThenHundreds)
{
    struct Case
    {
        double x;
        double value;
        const char* text;
        const char* label;
    };
    // Up to 2500 Hz values round to whole hertz, above that to hundreds. The label picks its unit
    // from the unrounded value: 2500 shows "2500 Hz", but 2501, also rounded to 2500, shows "2.5
    // kHz".
    const Case cases[] = {
        {3150.0, 3200.0, "3200", "3.2 kHz"}, {2549.0, 2500.0, "2500", "2.5 kHz"},
        {2550.0, 2600.0, "2600", "2.6 kHz"}, {2500.0, 2500.0, "2500", "2500 Hz"},
        {2501.0, 2500.0, "2500", "2.5 kHz"}, {12000.0, 12000.0, "12000", "12.0 kHz"},
        {1000.4, 1000.0, "1000", "1000 Hz"},
    };

    for (const auto& c : cases)
    {
        auto f = freq();
        f.setLogicalValue (c.x, true);
        EXPECT_DOUBLE_EQ (f.getValue(), c.value) << c.x;
        EXPECT_EQ (f.getValueText(), c.text) << c.x;
        EXPECT_EQ (f.getValueTextLabel(), c.label) << c.x;
    }

    EXPECT_EQ (FrequencyParameter::logicalToTextDisplay (3150.0), "3.2 kHz");
    EXPECT_EQ (FrequencyParameter::logicalToTextDisplay (440.0), "440 Hz");
}

TEST (FrequencyParameter, StartsAtTheLogPositionOfItsDefault)
{
    // log(3150/50) / log(12000/50) = 4.143 / 5.481, about 0.756 of the travel.
    EXPECT_NEAR (freq().getNormalizedValue(),
                 (std::log (3150.0) - std::log (50.0)) / (std::log (12000.0) - std::log (50.0)), 1e-6);
}

TEST (FrequencyParameter, TypedSmallNumbersMeanKilohertzButFileNumbersDoNot)
{
    struct Case
    {
        const char* text;
        double fromFile;
        double typed;
    };
    const Case cases[] = {
        {"2", 2.0, 2000.0},           {"20", 20.0, 20.0}, // 20 kHz is above the range
        {"0.5", 0.5, 500.0},          {"0,5", 0.5, 500.0},         {"3.15k", 3150.0, 3150.0},
        {"3.15 KHZ", 3150.0, 3150.0}, {"3.15kHz", 3150.0, 3150.0}, {"440 Hz", 440.0, 440.0},
    };

    for (const auto& c : cases)
    {
        auto f = freq();
        double v = 0.0;
        EXPECT_TRUE (f.textToLogical (c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ (v, c.fromFile) << c.text;
        // A bare typed number is taken as kilohertz if that lands in the range: "2" becomes 2000,
        // while "20" would be 20000, above 12000, and stays 20.
        EXPECT_TRUE (f.textToLogicalFromUI (c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ (v, c.typed) << c.text;
    }

    for (const char* bad : {"kHz", "", "nan k", "infk"})
    {
        auto f = freq();
        double v = 0.0;
        EXPECT_FALSE (f.textToLogicalFromUI (bad, v)) << bad;
        EXPECT_DOUBLE_EQ (v, 3150.0) << bad;
    }
}

TEST (FrequencyParameter, PreciseVariantsKeepDecimalsAndClampFileReadings)
{
    PreciseFrequencyParameter precise ("p", "P", 0.01, 100.0, 1.0, 0, "", 0);
    EXPECT_EQ (precise.logicalToText (0.0512), "0.051");
    EXPECT_EQ (precise.logicalToText (5.25), "5.3");
    EXPECT_EQ (precise.logicalToTextLabel (50.0), "50 Hz");
    precise.setLogicalValue (5.25, true);
    EXPECT_DOUBLE_EQ (precise.getValue(), 5.25);

    double v = 0.0;
    // The precise kind clamps to its maximum here, whereas the plain frequency kind above returns
    // "2" as 2 despite its minimum of 50.
    EXPECT_TRUE (precise.textToLogical ("500", v));
    EXPECT_DOUBLE_EQ (v, 100.0);

    LowFrequencyParameter low ("l", "L", 1.0, 1000.0, 10.0, 0, "", 0);
    EXPECT_EQ (low.logicalToText (123.45), "123.5");
    EXPECT_EQ (low.logicalToText (600.4), "600");
    EXPECT_EQ (low.logicalToTextLabel (600.0), "600 Hz");
}
