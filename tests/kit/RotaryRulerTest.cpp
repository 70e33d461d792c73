#include "RotaryRuler.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
int countSubPaths (const juce::Path& path)
{
    int n = 0;
    for (juce::Path::Iterator it (path); it.next();)
        n += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return n;
}

std::vector<RecordingGraphicsContext::Op> paintRuler (RotaryRuler& ruler)
{
    RecordingGraphicsContext recorder;
    {
        juce::Graphics g (recorder);
        ruler.paint (g);
    }
    return recorder.opsOfKind (RecordingGraphicsContext::Kind::fillPath);
}
} // namespace

TEST (RotaryRuler, RingSitsAtTheTopCentredOnWideAreas)
{
    struct Case
    {
        int w, h;
        float maxDiameter, padding, scale;
        juce::Rectangle<float> square;
    };
    const Case cases[] = {
        {100, 60, 0.0f, 0.0f, 1.0f, {20.25f, 0, 60, 60}},
        {60, 100, 0.0f, 0.0f, 1.0f, {0, 0, 60, 60}},
        {100, 100, 50.0f, 0.0f, 1.0f, {25, 0, 50, 50}}, // x0 = integer part of 25.5
        {60, 60, 0.0f, 5.0f, 2.0f, {10, 10, 40, 40}},   // padding is scaled
        {60, 60, 0.0f, 40.0f, 1.0f, {40, 40, 0, 0}},    // more than half the side: empty
    };

    for (auto& c : cases)
    {
        RotaryRuler ruler;
        ruler.maxDiameter = c.maxDiameter;
        ruler.padding = c.padding;
        ruler.scale = c.scale;
        ruler.setSize (c.w, c.h);
        EXPECT_EQ (ruler.rulerBounds, c.square) << c.w << "x" << c.h;
    }
}

TEST (RotaryRuler, Draws49TicksOver264DegreesAndTwoEndMarkers)
{
    RotaryRuler ruler;
    ruler.setSize (100, 60);
    const auto ops = paintRuler (ruler);
    ASSERT_EQ (ops.size(), 4u); // ticks (shadow, gradient), markers (shadow, solid)
    EXPECT_EQ (countSubPaths (ops[1].path), 49);
    EXPECT_TRUE (ops[1].isGradient());
    EXPECT_EQ (countSubPaths (ops[3].path), 2);
    EXPECT_EQ (ops[3].colour(), ruler.tickColour);

    // The last tick lies at +132 degrees, where the second end marker sits:
    // the right half of the ring mirrors the left.
    const auto ticks = ops[1].path.getBounds();
    EXPECT_NEAR (ticks.getCentreX(), ruler.rulerBounds.getCentreX(), 0.01f);

    // A value marker only for a value above 0.
    ruler.value = 0.5f;
    EXPECT_EQ (countSubPaths (paintRuler (ruler)[3].path), 3);
    ruler.value = 0.0f;
    EXPECT_EQ (countSubPaths (paintRuler (ruler)[3].path), 2);

    // No intervals: no ticks, both end markers at the start.
    ruler.numTicks = 0;
    const auto none = paintRuler (ruler);
    ASSERT_EQ (none.size(), 2u); // an empty tick path is not filled
    EXPECT_EQ (countSubPaths (none[1].path), 2);
    EXPECT_TRUE (std::isfinite (none[1].path.getBounds().getX()));
}

TEST (RotaryRuler, TickWidthClassFollowsTheUnscaledDiameter)
{
    EXPECT_EQ (RotaryRuler::tickWidthsFor (59.9f).first, 0.02576f);
    EXPECT_EQ (RotaryRuler::tickWidthsFor (60.0f).first, 0.02208f); // 60 is not below 60
    EXPECT_EQ (RotaryRuler::tickWidthsFor (80.0f).second, 0.046f);
}
