// The product-style background painters: their pixel rounding (halves away
// from zero), bulged edges and edge shadows, the panels' gloss, the recessed
// displays' placement, the forwarding members, and empty rectangles.

#include "MarlowickBackground.h"
#include "TamselBackground.h"
#include "ZolvanBackground.h"

#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Op = RecordingGraphicsContext::Op;

// Runs one painter against a recording context and returns its operations by value, so the list
// outlives the recorder that dies here. Every test below compares or inspects such lists, in
// drawing order.
std::vector<Op> record (const std::function<void (juce::Graphics&)>& paint)
{
    RecordingGraphicsContext recorder;
    juce::Graphics g (recorder);
    paint (g);
    return recorder.getOps();
}

// Compares two recordings op by op, by path and colour. The size check must be the ASSERT: it
// leaves this helper before the loop could index past the end of b, while the calling test goes on
// to its next pair.
void expectSameOps (const std::vector<Op>& a, const std::vector<Op>& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_TRUE (RecordingGraphicsContext::pathsMatch (a[i].path, b[i].path)) << what << " op " << i;
        EXPECT_EQ (a[i].colour(), b[i].colour()) << what << " op " << i;
    }
}

// Right edge at 210 and bottom edge at 120, from which the bulge and shadow positions below are
// reckoned.
const juce::Rectangle<float> panel (10, 20, 200, 100);
} // namespace

//==============================================================================
TEST (ProductStyleBackground, ScaledPixelsRoundHalvesAwayFromZero)
{
    struct Case { float scale, k; int pixels; };
    // Except for 2 * 0.5 = 1, the products of k and scale are exact halves, such as 1.5 * 5 = 7.5
    // giving 8. Rounding to even would turn 4.5 into 4 and 2.5 into 2, and adding a half before
    // flooring would turn -0.5 into 0 instead of -1.
    const Case cases[] = { { 1.0f, 4.5f, 5 }, { 1.0f, 0.5f, 1 }, { 1.0f, 2.5f, 3 }, { 1.0f, -0.5f, -1 },
                           { 2.0f, 0.5f, 1 }, { 2.0f, 1.25f, 3 }, { 1.5f, 5.0f, 8 }, { 1.25f, 2.0f, 3 } };

    for (auto& c : cases)
    {
        TamselBackground painter;
        painter.scale = c.scale;
        EXPECT_EQ (painter.pixels (c.k), c.pixels) << c.k << " at " << c.scale;
    }
}

TEST (ProductStyleBackground, DisplayShadowIsInsetAndShiftedInWholeRoundedPixels)
{
    // Outer shadow: inset by R(2), shifted right R(0.5) and down R(1); R(0.5) is 1 at both scales.
    struct Case { float scale; juce::Rectangle<float> shadow; };
    // At scale 1: x = 10 + 2 + 1 = 13, y = 20 + 2 + 1 = 23, and the size loses 2 on each side. At
    // scale 2 the inset is 4 and the downward shift 2, but the rightward shift stays 1: x = 10 + 4
    // + 1 = 15, y = 20 + 4 + 2 = 26.
    const Case cases[] = { { 1.0f, { 13, 23, 196, 96 } }, { 2.0f, { 15, 26, 192, 92 } } };

    for (auto& c : cases)
    {
        MarlowickBackground marlowick;
        TamselBackground tamsel;
        marlowick.scale = tamsel.scale = c.scale;

        const auto m = record ([&] (juce::Graphics& g) { marlowick.drawMarlowickDisplay (g, panel); });
        const auto t = record ([&] (juce::Graphics& g) { tamsel.drawLargeDisplay (g, panel); });
        ASSERT_FALSE (m.empty());
        ASSERT_FALSE (t.empty());
        // Op 0 is the outer shadow and op 2 the body in both painters, since each lays its two
        // shadows first.
        EXPECT_EQ (m[0].bounds, c.shadow) << "scale " << c.scale;
        EXPECT_EQ (t[0].bounds, c.shadow) << "scale " << c.scale;
        EXPECT_EQ (m[0].colour(), juce::Colour (0x18000000));
        EXPECT_EQ (m[2].colour(), juce::Colour (0xFF000000)) << "Marlowick's body";
        EXPECT_EQ (t[2].colour(), juce::Colour (0xFF090909)) << "Tamsel's body";
        EXPECT_EQ (m.size(), 6u) << "two shadows, body, glare, frame, lower frame";
        EXPECT_EQ (t.size(), 7u) << "Tamsel's frame takes two fills";
    }
}

TEST (ProductStyleBackground, BulgedEdgesAreDrawnOnlyForPositiveDepths)
{
    MarlowickBackground marlowick;
    TamselBackground tamsel;

    EXPECT_TRUE (record ([&] (juce::Graphics& g) { marlowick.drawEdges (g, panel, 0, 0, 0, 0); }).empty());
    // Negative depths count as zero; they must not bulge an edge outwards.
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { tamsel.drawEdges (g, panel, 0, -1, 0, -3, 1.0f); }).empty());

    // The depths run left, top, right, bottom, so only the top's 4 and the bottom's 6 are positive
    // here.
    const auto m = record ([&] (juce::Graphics& g) { marlowick.drawEdges (g, panel, -1, 4, 0, 6); });
    ASSERT_EQ (m.size(), 2u) << "top and bottom only";
    EXPECT_EQ (m[0].colour(), juce::Colour (0x2BFFFFFF));
    EXPECT_EQ (m[1].colour(), juce::Colour (0x34000000));
    // The bottom bulge starts at y = 120 - 6 = 114.
    EXPECT_NEAR (m[1].bounds.getY(), panel.getBottom() - 6, 0.01f) << "control points pulled up by the depth";

    const auto t = record ([&] (juce::Graphics& g) { tamsel.drawEdges (g, panel, 4, 4, 4, 4, 0.5f); });
    ASSERT_EQ (t.size(), 4u);
    // Alpha is rounded to 8 bits after each multiplication, so the two factors must be applied one
    // after the other: 43 * 0.9 gives 39, then 39 * 0.5 gives 20, whereas a single factor of 0.45
    // would give 19.
    EXPECT_EQ (t[0].colour(), juce::Colour (0x2BFFFFFF).withMultipliedAlpha (0.9f).withMultipliedAlpha (0.5f));
    EXPECT_EQ (t[1].colour(), juce::Colour (0x2BFFFFFF).withMultipliedAlpha (0.5f));
    EXPECT_EQ (t[2].colour(), juce::Colour (0x36000000).withMultipliedAlpha (0.5f));
    // Op 2 is the right edge, whose bulge reaches in to x = 210 - 4 = 206.
    EXPECT_NEAR (t[2].bounds.getX(), panel.getRight() - 4, 0.01f) << "the right bulge pulls inwards";
}

TEST (ProductStyleBackground, EdgeShadowsAddAFainterOneTwiceAsWideFromTheirEdge)
{
    ZolvanBackground zolvan;
    TamselBackground tamsel;

    EXPECT_TRUE (record ([&] (juce::Graphics& g) { zolvan.drawRightEdgeShadow (g, panel, 0); }).empty());
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { tamsel.drawRightEdgeShadow (g, panel, -2); }).empty());

    // Both painters shade towards the right but start from different edges: Zolvan's shadow begins
    // at the panel's left edge, x = 10, and Tamsel's at its right edge, x = 210, so it falls
    // beyond the panel.
    const std::pair<std::vector<Op>, float> cases[] = {
        { record ([&] (juce::Graphics& g) { zolvan.drawRightEdgeShadow (g, panel, 8); }), panel.getX() },
        { record ([&] (juce::Graphics& g) { tamsel.drawRightEdgeShadow (g, panel, 8); }), panel.getRight() },
    };

    for (auto& [ops, edge] : cases)
    {
        ASSERT_EQ (ops.size(), 2u);
        EXPECT_NEAR (ops[0].bounds.getX(), edge, 0.01f);
        EXPECT_NEAR (ops[1].bounds.getX(), edge, 0.01f);
        // With the left sides equal, all the extra width of the second shadow lies to the right,
        // which leaves its outer half as the faint fringe.
        EXPECT_NEAR (ops[1].bounds.getWidth(), 2 * ops[0].bounds.getWidth(), 0.01f);
        EXPECT_EQ (ops[0].colour(), juce::Colour (0x34000000));
        EXPECT_EQ (ops[1].colour(), juce::Colour (0x34000000).withMultipliedAlpha (0.4f));
    }
}

TEST (ProductStyleBackground, BluePanelGlossAddsItsStopAndLayerOnlyWhenAskedFor)
{
    MarlowickBackground marlowick;
    // The same panel with and without gloss: the flag gives the base gradient a third stop and
    // appends one layer at the end, so the indices of the base and the rings hold for both
    // recordings.
    const auto plain = record ([&] (juce::Graphics& g) { marlowick.drawBluePanel (g, panel, 6, false); });
    const auto glossy = record ([&] (juce::Graphics& g) { marlowick.drawBluePanel (g, panel, 6, true); });

    ASSERT_EQ (plain.size(), 3u) << "base, frame ring, darker lower-right ring";
    ASSERT_EQ (glossy.size(), 4u);
    EXPECT_EQ (plain[0].fill.gradient->getNumColours(), 2);
    EXPECT_EQ (glossy[0].fill.gradient->getNumColours(), 3);
    EXPECT_EQ (plain[1].colour(), juce::Colour (0x18FFFFFF).withMultipliedAlpha (0.6f));
    EXPECT_EQ (plain[2].colour(), juce::Colour (0x34000000));
    EXPECT_EQ (glossy[3].fill.gradient->getColour (0), juce::Colour (0x18FFFFFF));

    // The frame ring's inner edge: inset by R(1.2), R(1.8) = 1, 2 at scale 1 and 2, 4 at scale 2.
    for (auto [scale, fx, fy] : { std::tuple { 1.0f, 1.0f, 2.0f }, { 2.0f, 2.0f, 4.0f } })
    {
        // The scale changes only the frame's inset; the corner radius of 6 is passed in and stays
        // as it is for both outlines of the ring.
        marlowick.scale = scale;
        const auto ops = record ([&] (juce::Graphics& g) { marlowick.drawBluePanel (g, panel, 6, false); });
        juce::Path ring;
        ring.addRoundedRectangle (panel, 6);
        // Even-odd winding makes the inner rounded rectangle a hole. Both outlines run the same
        // way round, so non-zero winding would fill the ring solid.
        ring.setUsingNonZeroWinding (false);
        ring.addRoundedRectangle (panel.reduced (fx, fy), 6);
        EXPECT_TRUE (RecordingGraphicsContext::pathsMatch (ops[1].path, ring)) << "scale " << scale;
    }
}

TEST (ProductStyleBackground, ForwardingMembersDrawWhatTheyForwardTo)
{
    MarlowickBackground marlowick;
    ZolvanBackground zolvan;
    TamselBackground tamsel;
    // All three painters need the same scale, as rounded insets depend on it: R(2) is 3 here but 2
    // at scale 1, so a forwarder that lost its scale would draw a different display.
    marlowick.scale = zolvan.scale = tamsel.scale = 1.5f;

    expectSameOps (record ([&] (juce::Graphics& g) { zolvan.drawGreyPanel (g, panel, 5); }),
                   record ([&] (juce::Graphics& g) { marlowick.drawGreyPanel (g, panel, 5); }), "grey panel");
    expectSameOps (record ([&] (juce::Graphics& g) { zolvan.drawMarlowickDisplay (g, panel); }),
                   record ([&] (juce::Graphics& g) { marlowick.drawMarlowickDisplay (g, panel); }), "display");
    expectSameOps (record ([&] (juce::Graphics& g) { zolvan.drawEdges (g, panel, 3, 3, 3, 3); }),
                   record ([&] (juce::Graphics& g) { marlowick.drawEdges (g, panel, 3, 3, 3, 3); }), "edges");
    expectSameOps (record ([&] (juce::Graphics& g) { tamsel.drawDisplay (g, panel); }),
                   record ([&] (juce::Graphics& g) { tamsel.drawLargeDisplay (g, panel); }), "Tamsel display");
}

TEST (ProductStyleBackground, EmptyRectanglesDrawNoPanelOrDisplay)
{
    MarlowickBackground marlowick;
    ZolvanBackground zolvan;
    TamselBackground tamsel;

    // One rectangle lacks height and the other width; either alone makes it empty.
    for (auto r : { juce::Rectangle<float> (0, 0, 100, 0), juce::Rectangle<float> (5, 5, 0, 40) })
    {
        // The lambdas hold r by reference, so the array is rebuilt for each rectangle and used
        // within the same pass.
        const std::function<void (juce::Graphics&)> painters[] = {
            [&] (juce::Graphics& g) { marlowick.drawBluePanel (g, r, 4, true); },
            [&] (juce::Graphics& g) { marlowick.drawGreyPanel (g, r, 4); },
            [&] (juce::Graphics& g) { marlowick.drawMarlowickDisplay (g, r); },
            [&] (juce::Graphics& g) { zolvan.drawPanel (g, r, 4, true); },
            [&] (juce::Graphics& g) { tamsel.drawColouredPanel (g, r, 4, juce::Colours::red); },
            [&] (juce::Graphics& g) { tamsel.drawGreyPanel (g, r, 4); },
            [&] (juce::Graphics& g) { tamsel.drawLargeDisplay (g, r); },
        };

        for (size_t i = 0; i < std::size (painters); ++i)
            EXPECT_TRUE (record (painters[i]).empty()) << "painter " << i << " on " << r.toString();
    }

    // A display smaller than its insets draws empty shapes, not inverted ones.
    for (auto& op : record ([&] (juce::Graphics& g) { tamsel.drawLargeDisplay (g, { 0, 0, 3, 3 }); }))
    {
        // At scale 1 an inset of 2 on each side would leave 3 - 4 = -1, so the sizes have to stop
        // at zero.
        EXPECT_GE (op.bounds.getWidth(), 0.0f);
        EXPECT_GE (op.bounds.getHeight(), 0.0f);
    }
}
