/*
 * Tests how BD_Geometry turns design units into pixels and when it calls its updateBounds hook.
 * The factor is half the scale, and x, y, width and height are each rounded on their own.
 * PlacedThing overrides the hook to count calls and keep the resulting rectangle, so both the
 * timing and the result can be checked.
 */
#include "BD_Geometry.h"

#include <gtest/gtest.h>

namespace
{
/** Records every updateBounds() with the scale and core bounds it saw. */
struct PlacedThing : BD_Geometry
{
    void updateBounds() override
    {
        ++updates;
        placed = designToPixels (coreBounds, scale);
    }

    int updates = 0;
    juce::Rectangle<int> placed;
};

struct RoundingCase
{
    float scale;
    juce::Rectangle<int> expected;
};
} // namespace

TEST (BD_Geometry, DesignUnitsRoundPerValueHalvesToEven)
{
    const juce::Rectangle<float> core (13.0f, 7.0f, 201.0f, 99.0f);
    // Scale 1.25 gives a factor of 0.625: 13 becomes 8.125 and lands on 8, 201 becomes 125.625 and
    // lands on 126.
    const RoundingCase cases[] = {
        {1.0f, {6, 4, 100, 50}}, // 6.5 -> 6, 3.5 -> 4, 100.5 -> 100, 49.5 -> 50
        {1.25f, {8, 4, 126, 62}}, {1.5f, {10, 5, 151, 74}},
        {2.0f, {13, 7, 201, 99}}, {0.0f, {6, 4, 100, 50}}, // not above 0: as 1
        {-1.0f, {6, 4, 100, 50}},
    };

    // The second factor enters getCombinedScale only; the placed rectangle must be the same for
    // all three.
    for (auto secondFactor : {1.0f, 1.5f, 2.0f})
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.scale) + " second factor " + juce::String (secondFactor));
            EXPECT_EQ (BD_Geometry::designToPixels (core, c.scale), c.expected);

            PlacedThing thing;
            thing.setSecondScaleFactor (secondFactor);
            thing.setCoreBounds (core);
            thing.setScale (c.scale);
            EXPECT_EQ (thing.placed, c.expected);
            EXPECT_EQ (thing.getScaleOrOne(), c.scale > 0.0f ? c.scale : 1.0f);
            EXPECT_EQ (thing.getCombinedScale(), thing.getScaleOrOne() * secondFactor);
        }
    }

    // The right edge is the rounded x plus the rounded width, not a rounded sum.
    const auto r = BD_Geometry::designToPixels (core, 1.0f);
    // 6 + 100 is 106, whereas rounding the sum 6.5 + 100.5 would give 107.
    EXPECT_EQ (r.getRight(), 106);
    EXPECT_EQ (BD_Geometry::designToPixelsUnrounded (core, 1.0f), juce::Rectangle<float> (6.5f, 3.5f, 100.5f, 49.5f));
}

TEST (BD_Geometry, ScaleBeforeCoreBoundsIsStoredAndUsedLater)
{
    PlacedThing thing;
    // -1 means that no scale has been set yet.
    EXPECT_EQ (thing.scale, -1.0f);
    EXPECT_EQ (thing.secondScaleFactor, 1.0f);

    thing.setScale (1.5f);
    // Without core bounds there is nothing to place, so the scale is kept and the hook waits for
    // setCoreBounds.
    EXPECT_EQ (thing.updates, 0);
    EXPECT_EQ (thing.scale, 1.5f);

    thing.setCoreBounds ({0.0f, 0.0f, 200.0f, 100.0f});
    EXPECT_EQ (thing.updates, 1);
    EXPECT_EQ (thing.placed, juce::Rectangle<int> (0, 0, 150, 75));

    thing.setScale (2.0f);
    EXPECT_EQ (thing.updates, 2);
    EXPECT_EQ (thing.placed, juce::Rectangle<int> (0, 0, 200, 100));
}

TEST (BD_Geometry, EmptyCoreBoundsStillUpdateButScaleChangesThenDoNot)
{
    PlacedThing thing;
    thing.setCoreBounds ({10.0f, 10.0f, 0.0f, 50.0f});
    // setCoreBounds runs the hook even for an empty rectangle, so a thing can be collapsed;
    // setScale runs it only when there is an area to scale.
    EXPECT_EQ (thing.updates, 1);

    thing.setScale (2.0f); // zero width: only stored
    EXPECT_EQ (thing.updates, 1);
    EXPECT_EQ (thing.scale, 2.0f);

    BD_Rescale plain;
    plain.setScale (1.25f);
    EXPECT_EQ (plain.scale, 1.25f);
}
