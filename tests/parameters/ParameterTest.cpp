/*
 * Exercises the numeric core of a parameter: the mapping between knob position (0 to 1) and
 * logical value, rounding, step size, range changes and copying. A set value is stored as given,
 * and reading it clamps to the visual range, so stored and read values can differ. Setters also
 * raise change bits, one per consumer or kind of change, which stay up until they are reset. For
 * that reason many tests reset the bits first and then look at what a single call raises.
 */
#include "Parameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The default range of 0 to 20 keeps the expected numbers easy to check: position = value / 20.
std::unique_ptr<Parameter> linear (double min = 0.0, double max = 20.0, double def = 0.0, int precision = 1,
                                   const juce::String& texts = {}, unsigned flags = 0)
{
    return std::make_unique<Parameter> ("p", "P", "", min, max, def, precision, texts, flags);
}
} // namespace

TEST (Parameter, LinearMappingRunsBothWaysAndInvertsWithTheFlag)
{
    auto p = linear();
    EXPECT_FLOAT_EQ (p->logicalToNormalized (5.0), 0.25f);
    EXPECT_DOUBLE_EQ (p->normalizedToLogical (0.75f), 15.0);
    // Positions outside 0 to 1 are clamped before they are mapped, so -0.5 gives the minimum and
    // 1.5 the maximum.
    EXPECT_DOUBLE_EQ (p->normalizedToLogical (-0.5f), 0.0);
    EXPECT_DOUBLE_EQ (p->normalizedToLogical (1.5f), 20.0);

    auto inv = linear (0.0, 20.0, 0.0, 1, {}, Parameter::inverted);
    EXPECT_DOUBLE_EQ (inv->normalizedToLogical (0.0f), 20.0);
    // Inversion mirrors the position: 1 - 5/20 = 0.75.
    EXPECT_FLOAT_EQ (inv->logicalToNormalized (5.0), 0.75f);

    // The visual range of an inverted parameter still comes out low <= high.
    inv->setNewVisualRange (5.0, 15.0, 5.0, 1);
    float low, high;
    // With the mirrored mapping 5 lies at 0.75 and 15 at 0.25, so the two ends have to change
    // places.
    inv->getVisualRangeNormalized (low, high);
    EXPECT_FLOAT_EQ (low, 0.25f);
    EXPECT_FLOAT_EQ (high, 0.75f);
}

TEST (Parameter, ConstructionSplitsNamesAndSpecialTexts)
{
    // The part of the name before the bar is the current one, the part after it the legacy one. An
    // empty display name falls back to the whole unsplit name. Three special texts are taken as
    // minimum, middle and maximum.
    Parameter p ("new_id|old_id", "", "", 0.0, 2.0, 0.0, 0, "Off|Normal|High", 0);
    EXPECT_EQ (p.getInternalName(), "new_id");
    EXPECT_EQ (p.getLegacyInternalName(), "old_id");
    EXPECT_TRUE (p.hasLegacyInternalName());
    EXPECT_EQ (p.getName(), "new_id|old_id");
    EXPECT_EQ (p.getMinText(), "Off");
    EXPECT_EQ (p.getMiddleText(), "Normal");
    EXPECT_EQ (p.getMaxText(), "High");

    // Five texts are too many for the three places, so they stay in the list alone and the end
    // texts remain empty.
    Parameter five ("m", "M", "", 0.0, 4.0, 0.0, 0, "L+R|L/R|M/S|M|S", 0);
    EXPECT_TRUE (five.getMinText().isEmpty() && five.getMaxText().isEmpty() && five.getMiddleText().isEmpty());
    EXPECT_EQ (five.getSpecialTexts().size(), 5);

    // Quotes shield the bar inside them and remain part of the text. Two texts fill minimum and
    // maximum.
    Parameter quoted ("q", "Q", "", 0.0, 1.0, 0.0, 0, "\"a|b\"|c", 0);
    EXPECT_EQ (quoted.getMinText(), "\"a|b\"");
    EXPECT_EQ (quoted.getMaxText(), "c");
}

TEST (Parameter, ReadingsClampToTheVisualRangeWhileSettersStoreAsGiven)
{
    auto p = linear();
    p->setLogicalValue (25.0, false);
    EXPECT_DOUBLE_EQ (p->getStoredLogicalValue(), 25.0);
    EXPECT_DOUBLE_EQ (p->getLogicalValue(), 20.0);
    EXPECT_FLOAT_EQ (p->getNormalizedValue(), 1.0f);

    auto v = linear();
    v->setNormalizedValue (0.1f, true, 0xffff);
    v->forceChanged (0);
    // Clears the marks left by the setup, so that those tested below come from the new visual
    // range.
    v->isChangedReset (0xffffffff);
    v->setNewVisualRange (5.0, 15.0, 5.0, 1);
    // The stored position 0.1 (logical 2) is below the visual minimum of 5, so it reads as 5/20 =
    // 0.25. The stored value survives underneath.
    EXPECT_FLOAT_EQ (v->getNormalizedValue(), 0.25f);
    EXPECT_DOUBLE_EQ (v->getLogicalValue(), 5.0);
    EXPECT_FLOAT_EQ (v->getStoredNormalizedValue(), 0.1f);
    EXPECT_NEAR (v->getStoredLogicalValue(), 2.0, 1e-6);
    EXPECT_TRUE (v->isChanged (Parameter::visualRangeChanged));
    EXPECT_TRUE (v->isChanged (Parameter::changedForAll));
}

TEST (Parameter, PrecisionRoundsHalfUpIncludingNegativeHalves)
{
    struct Case
    {
        double x;
        int decimals;
        double expected;
    };
    // Halves go towards plus infinity, not away from zero: -2.5 becomes -2, and -1.25 with one
    // decimal becomes -1.2.
    const Case cases[] = {{1.25, 1, 1.3}, {-1.25, 1, -1.2}, {2.5, 0, 3.0}, {-2.5, 0, -2.0}, {0.05, 1, 0.1}};

    auto p = linear();
    auto raw = linear (0.0, 20.0, 0.0, 1, {}, Parameter::noRounding);

    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (p->roundToPrecision (c.x, c.decimals), c.expected) << c.x;
        EXPECT_DOUBLE_EQ (Parameter::round_to_precision (c.x, c.decimals), c.expected) << c.x;
        // The flag switches off the member function's rounding; the static one above takes no
        // parameter and so knows no flag.
        EXPECT_DOUBLE_EQ (raw->roundToPrecision (c.x, c.decimals), c.x) << c.x;
    }

    auto whole = linear (-10.0, 10.0, 0.0, 0);
    whole->setLogicalValue (-2.5, true);
    EXPECT_EQ (whole->getValueInt(), -2);
    EXPECT_DOUBLE_EQ (whole->getValue(), -2.0);
}

TEST (Parameter, IncrementIsOneBeautifulStepOfTheSpan)
{
    struct Case
    {
        double min, max;
        int precision;
        float expected;
    };
    // The expected position step is a round logical step divided by the span: 0.5 of 20, 200 of
    // 11950, 0.2 of 9.9.
    const Case cases[] = {
        {0.0, 20.0, 1, 0.5f / 20.0f},
        {50.0, 12000.0, 0, 200.0f / 11950.0f},
        {0.1, 10.0, 1, 0.2f / 9.9f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (linear (c.min, c.max, c.min, c.precision)->getIncrement (false), c.expected, 1e-7) << c.max;

    auto v = linear();
    v->setNewVisualRange (5.0, 15.0, 5.0, 1);
    // A step of 0.2 over the visual span of 10, scaled back to the whole range.
    EXPECT_NEAR (v->getIncrement (true), 0.02f * 0.5f, 1e-7);
}

TEST (Parameter, ValueChangesMarkConsumersOnlyWhenSomethingChanged)
{
    auto p = linear();
    // The last argument is the mask of consumers to mark. It is applied if the value differs from
    // the stored one, so the repeated call below marks nobody.
    p->setNormalizedValue (0.5f, false, 0xffff);
    EXPECT_EQ (p->getChangedBits(), 0xffffu);
    p->isChangedReset (0xffff);
    p->setNormalizedValue (0.5f, false, 0xffff);
    EXPECT_EQ (p->getChangedBits(), 0u);

    // A host change leaves the host's own bit clear.
    p->setNormalizedValue (0.6f, false, 0xfffb);
    EXPECT_TRUE (p->isChanged (Parameter::changedForDsp));
    EXPECT_FALSE (p->isChanged (Parameter::changedForHost));

    // A stepped parameter that stays on its step stores the value but marks nobody.
    struct Switch : Parameter
    {
        using Parameter::Parameter;
        int getStepsCount() const override { return 2; }
    };
    Switch sw ("s", "S", "", 0.0, 1.0, 1.0, 0, "", 0);
    // A mask of 0 sets the starting position without marking anyone. With two steps 0.6 and 0.7
    // both fall on step 1, while 0.3 falls on step 0 and counts as a change.
    sw.setNormalizedValue (0.6f, true, 0);
    sw.setNormalizedValue (0.7f, false, 0xffff);
    EXPECT_FLOAT_EQ (sw.getStoredNormalizedValue(), 0.7f);
    EXPECT_EQ (sw.getChangedBits(), 0u);
    sw.setNormalizedValue (0.3f, false, 0xffff);
    EXPECT_EQ (sw.getChangedBits(), 0xffffu);
}

TEST (Parameter, RangeAndDefaultChangesSetTheirOwnMarks)
{
    auto p = linear();
    // Setting the range and default it already has raises no mark.
    p->setNewRange (0.0, 20.0, 0.0, 1, true);
    EXPECT_EQ (p->getChangedBits(), 0u);

    p->setLogicalValue (10.0, true);
    p->isChangedReset (0xffffffff);
    // With false as last argument the position is kept: 10 of 20 is 0.5, and 0.5 of 40 reads as
    // 20. With true, further down, the value is kept and the position moves instead: 20 of 80 is
    // 0.25.
    p->setNewRange (0.0, 40.0, 4.0, 1, false); // keeps the knob position
    EXPECT_DOUBLE_EQ (p->getLogicalValue(), 20.0);
    EXPECT_TRUE (p->isChanged (Parameter::rangeChanged));
    EXPECT_DOUBLE_EQ (p->getDefaultValue(), 4.0);

    p->isChangedReset (0xffffffff);
    p->setNewRange (0.0, 80.0, 4.0, 1, true); // keeps the logical value
    EXPECT_DOUBLE_EQ (p->getLogicalValue(), 20.0);
    EXPECT_FLOAT_EQ (p->getNormalizedValue(), 0.25f);

    p->isChangedReset (0xffffffff);
    p->setDefaultValueLogical (4.0);
    EXPECT_EQ (p->getChangedBits(), 0u);
    p->setDefaultValueLogical (6.0);
    EXPECT_EQ (p->getChangedBits(), (unsigned)Parameter::defaultChanged);
    // The default that came with the range is kept apart from the current default, so changing the
    // latter leaves it at 4.
    EXPECT_DOUBLE_EQ (p->getRangeDefaultValue(), 4.0);
}

TEST (Parameter, DuplicateIsAnIndependentFullCopy)
{
    // Sets as many members as possible to something other than their initial state, so that a
    // member forgotten in the copy shows up.
    auto p = linear (0.0, 20.0, 3.0, 1, "Off|On", Parameter::notInUndo);
    p->setSnapValues ("5,10");
    p->setInterpolationMap ("0,5,20");
    p->setLogicalValue (7.0, true);
    p->paramChangeFlags = 0x42;

    // The caller owns the pointer that duplicate() returns.
    std::unique_ptr<Parameter> copy (p->duplicate());
    EXPECT_EQ (copy->getInternalName(), p->getInternalName());
    EXPECT_EQ (copy->getFlags(), p->getFlags());
    EXPECT_EQ (copy->getChangedBits(), p->getChangedBits());
    EXPECT_EQ (copy->paramChangeFlags, 0x42u);
    EXPECT_EQ (copy->getSnapValueArray(), p->getSnapValueArray());
    EXPECT_TRUE (copy->getInterpolationMap() == p->getInterpolationMap());
    EXPECT_DOUBLE_EQ (copy->getLogicalValue(), 7.0);

    copy->setLogicalValue (1.0, true);
    EXPECT_DOUBLE_EQ (p->getLogicalValue(), 7.0);
}

TEST (Parameter, EndsAreTestedAgainstTheRange)
{
    auto p = linear();
    EXPECT_TRUE (p->isMax (20.0));
    EXPECT_FALSE (p->isMax (10.0));
    EXPECT_TRUE (p->isMin (0.0));
    // Without an argument the current value is tested, here the default of 0.
    EXPECT_TRUE (p->isMin());
}
