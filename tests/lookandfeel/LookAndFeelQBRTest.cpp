// The knob and display-background painters: pointer angles, knob placement,
// size classes, knurl counts, facet lighting, the noise finish, the display
// layers and glare, gradients anchored at the graphics origin, and degenerate
// input that must draw nothing.

#include "LookAndFeelQBR.h"

#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Op = RecordingGraphicsContext::Op;
using Kind = RecordingGraphicsContext::Kind;
using Paint = std::function<void (juce::Graphics&)>;

// Each call gets a fresh recorder, so index 0 of the result is the painter's own first operation.
// The list is returned by value and outlives the recorder and the Graphics, which both end here.
std::vector<Op> record (const Paint& paint)
{
    RecordingGraphicsContext recorder;
    juce::Graphics g (recorder);
    paint (g);
    return recorder.getOps();
}

using KnobPainter = void (*) (juce::Graphics&, int, int, int, int, int, juce::Slider&, float);
using ShortKnobPainter = void (*) (juce::Graphics&, int, int, int, int, juce::Slider&, float);

// One row per knob style, so a test can loop over the styles instead of repeating itself.
// markerColour is matched exactly, alpha included, and has to follow the painter's own colour or
// the pointer test finds no marker.
struct KnobKind
{
    const char* name;
    KnobPainter paint;
    ShortKnobPainter paintShort;
    juce::uint32 markerColour; // the thin wedge on the body that points at the value
};

// Each painter name appears twice because the field's pointer type selects the overload, with or
// without the size limit. Row order matters: the noise test pairs its expected sizes with these
// rows by index.
const KnobKind knobKinds[] = {
    { "knurled", &LookAndFeelQBR::drawQBRKnobB, &LookAndFeelQBR::drawQBRKnobB, 0xf2ffffff },
    { "chicken head", &LookAndFeelQBR::drawQBRChickenKnob, &LookAndFeelQBR::drawQBRChickenKnob, 0xe9ffffff },
    { "chicken head B", &LookAndFeelQBR::drawQBRChickenKnobB, &LookAndFeelQBR::drawQBRChickenKnobB, 0xbbffffff },
};

/** The value (0..1 range) at which a knob points `degrees` clockwise from 12 o'clock. */
double valueFor (double degrees) { return (degrees + 132.0) / 264.0; }

// Owns the slider that a painter takes by reference, so it has to stay in scope until record()
// returns. The 0..1 range makes the value equal to the pointer's share of its sweep.
struct UnitSlider
{
    explicit UnitSlider (double v)
    {
        // The range is set first because setValue limits the value to whatever range is in force
        // at that moment.
        slider.setRange (0.0, 1.0);
        slider.setValue (v, juce::dontSendNotification);
    }
    juce::Slider slider;
};

// Keeps the fills in drawing order, which lets callers tell shapes of the same colour apart by
// index. Gradients are left out, and a colour that differs only in alpha does not match.
std::vector<Op> plainFills (const std::vector<Op>& ops, juce::Colour colour)
{
    std::vector<Op> out;
    for (auto& op : ops)
        if (op.kind == Kind::fillPath && ! op.isGradient() && op.colour() == colour)
            out.push_back (op);
    return out;
}

/** Opaque grey plain fills: the lit facets of the chicken-head pointers. */
std::vector<float> facetBrightnesses (const std::vector<Op>& ops)
{
    // Full opacity keeps translucent shadows and highlights out. Drawing order is preserved, and
    // the chicken-head test depends on it: 0 and 1 are the two sides, 4 is the tip cap.
    std::vector<float> out;
    for (auto& op : ops)
        if (op.kind == Kind::fillPath && ! op.isGradient() && op.colour().getAlpha() == 255
            && op.colour().getRed() == op.colour().getGreen())
            out.push_back (op.colour().getBrightness());
    return out;
}

// Counts the "start new sub-path" elements, so a ring drawn as many separate pieces in one path
// gives its number of pieces. An empty path gives 0.
int subPathCount (const juce::Path& p)
{
    int n = 0;
    for (juce::Path::Iterator it (p); it.next();)
        n += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return n;
}

/** The direction (degrees clockwise from up) of a shape's centre as seen from `centre`. */
double directionOf (juce::Rectangle<float> shape, juce::Point<float> centre)
{
    // Screen y grows downwards, so y is negated and x goes first to measure from 12 o'clock. An
    // offset of (0, -10) gives 0 degrees and (10, 0) gives 90. Results lie between -180 and 180,
    // so the lower left comes out negative, like the -132 of the minimum.
    const auto d = shape.getCentre() - centre;
    return juce::radiansToDegrees (std::atan2 ((double) d.x, (double) -d.y));
}

// Checks every recorded shape for a usable rectangle. An empty list passes, so this suits input
// where drawing nothing is also acceptable. `what` names the painter and size in a failure, since
// the loops run many combinations.
void expectSane (const std::vector<Op>& ops, const std::string& what)
{
    for (auto& op : ops)
    {
        EXPECT_TRUE (std::isfinite (op.bounds.getX()) && std::isfinite (op.bounds.getY())) << what;
        // A NaN width fails here too, because comparisons with NaN are false. Negative sizes are a
        // real risk: the knurled body's side for a 1x1 area at scale 2 works out as 1 - 4 - 2/11,
        // about -3.2, unless it is floored before drawing.
        EXPECT_GE (op.bounds.getWidth(), 0.0f) << what;
        EXPECT_GE (op.bounds.getHeight(), 0.0f) << what;
    }
}
} // namespace

//==============================================================================
TEST (LookAndFeelQBRKnobs, PointersSweep264DegreesClockwiseFromTheMinimum)
{
    // Each angle is value x 264 - 132, so 0.25 gives 66 - 132 = -66. The quarter position catches
    // a sweep that is right at its ends and middle but not linear between them.
    const std::pair<double, double> cases[] = { { 0.0, -132.0 }, { 0.5, 0.0 }, { 1.0, 132.0 }, { 0.25, -66.0 } };

    for (auto& kind : knobKinds)
        for (auto [value, degrees] : cases)
        {
            UnitSlider s (value);
            const auto ops = record ([&] (juce::Graphics& g) { kind.paint (g, 0, 0, 100, 100, 0, s.slider, 1.0f); });
            // Stops the test before front() is called on an empty list, which would be undefined
            // behaviour.
            ASSERT_FALSE (ops.empty()) << kind.name;

            // Every knob's first shadow is centred on the knob.
            const auto centre = ops.front().bounds.getCentre();
            const auto marker = plainFills (ops, juce::Colour (kind.markerColour));
            ASSERT_FALSE (marker.empty()) << kind.name;
            // The direction is taken from the centre of the wedge's bounding box, which for a
            // slanted wedge lies only close to its axis. That is why a whole degree is allowed.
            EXPECT_NEAR (directionOf (marker.front().bounds, centre), degrees, 1.0) << kind.name << " at " << value;
        }
}

TEST (LookAndFeelQBRKnobs, KnobSquareIsCentredInWideAreasAndShrunkRightwardsByTheSizeLimit)
{
    // The knurled knob's body: K = (x' + u + S/11, y + 2u + S/11) with side S - 2u - 2S/11;
    // its first shadow is K grown by u.
    struct Case { int x, y, w, h, limit; float u; int left, top, side; };
    // left, top and side describe the square the knob is fitted into, not the body inside it. In
    // the fourth row (81 - 50) / 2 = 15.5 becomes 16, and 4 + 16 gives left = 20, while top stays
    // at y.
    const Case cases[] = {
        { 37, 5, 100, 60, 0, 1.0f, 20, 5, 60 },   // wider than tall: x is not used
        { 7, 3, 60, 100, 0, 1.0f, 7, 3, 60 },     // taller than wide: x kept, square at the top
        { 0, 0, 80, 80, 50, 1.0f, 15, 0, 50 },    // a limit moves it right by half the difference...
        { 4, 9, 81, 81, 50, 2.0f, 20, 9, 50 },    // ...rounded half up, and never down
        { 0, 0, 80, 80, 90, 1.0f, 0, 0, 80 },     // a limit above the square changes nothing
    };

    for (auto& c : cases)
    {
        UnitSlider s (0.3);
        const auto ops = record ([&] (juce::Graphics& g)
                                 { LookAndFeelQBR::drawQBRKnobB (g, c.x, c.y, c.w, c.h, c.limit, s.slider, c.u); });
        ASSERT_FALSE (ops.empty());
        // Takes off the u by which the shadow was grown, leaving the body itself. For the third
        // row the body then starts at x = 15 + 1 + 50/11, about 20.55, and is 50 - 2 - 100/11,
        // about 38.91, wide.
        const auto body = ops.front().bounds.reduced (c.u);
        const float S = (float) c.side;
        EXPECT_NEAR (body.getX(), (float) c.left + c.u + S / 11, 1e-3) << c.w << "x" << c.h << " limit " << c.limit;
        EXPECT_NEAR (body.getY(), (float) c.top + 2 * c.u + S / 11, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR (body.getWidth(), S - 2 * c.u - 2 * S / 11, 1e-3) << c.w << "x" << c.h;
    }
}

TEST (LookAndFeelQBRKnobs, KnurledKnobTakesItsMarkerAndCapFromTheSizeClassOfWidthOverScale)
{
    // halfWidth is in radians, as addPieSegment expects. rim and top are insets from each edge as
    // fractions of the body width D, so a shape's width is D - 2 x inset x D. Width 70 at scale 2
    // shares the figures of width 69, which shows that the class depends on width divided by
    // scale.
    struct Case { int width; float u; float halfWidth, rim, top; };
    const Case cases[] = {
        { 69, 1.0f, 0.0585f, 0.26595744f, 0.28723407f },
        { 70, 1.0f, 0.039f, 0.25f, 0.27f },
        { 77, 1.0f, 0.039f, 0.23809525f, 0.25714287f },
        { 88, 1.0f, 0.039f, 0.23809525f, 0.25714287f },
        { 70, 2.0f, 0.0585f, 0.26595744f, 0.28723407f }, // 35 design pixels
    };

    for (auto& c : cases)
    {
        UnitSlider s (0.5);
        const auto ops = record ([&] (juce::Graphics& g)
                                 { LookAndFeelQBR::drawQBRKnobB (g, 0, 0, c.width, c.width, s.slider, c.u); });
        const auto K = ops.front().bounds.reduced (c.u);
        const float D = K.getWidth();

        juce::Path wedge;
        // Angles run clockwise from 12 o'clock, and the slider at 0.5 points straight up, so the
        // wedge is symmetrical about 0. The 0.4 is the hollow inner part as a proportion of the
        // whole, leaving only the outer stretch filled.
        wedge.addPieSegment (K.reduced (5 * c.u), -c.halfWidth, c.halfWidth, 0.4f);
        const auto white = plainFills (ops, juce::Colour (0xf2ffffff));
        // The three white shapes share one colour and are told apart only by drawing order, so the
        // count must be right before indexes 0 and 2 mean anything. The pointer line at index 1 is
        // counted but its shape is not compared.
        ASSERT_EQ (white.size(), 3u) << "marker wedge, pointer line, long wedge";
        EXPECT_TRUE (RecordingGraphicsContext::pathsMatch (white[0].path, wedge, 0.01f)) << "width " << c.width;

        juce::Path longWedge;
        // Three times the marker's angle, but cut off much nearer the edge: at width 70 it spans
        // 0.117 radians either side of up.
        longWedge.addPieSegment (K.reduced (9.6f * c.u), -3 * c.halfWidth, 3 * c.halfWidth, 0.76f);
        EXPECT_TRUE (RecordingGraphicsContext::pathsMatch (white[2].path, longWedge, 0.01f)) << "width " << c.width;

        const auto cap = plainFills (ops, juce::Colour (0xff242424));
        ASSERT_EQ (cap.size(), 1u);
        // At width 70 and scale 1, D is 70 - 2 - 140/11, about 55.27, and the cap is 0.46 of that,
        // about 25.43.
        EXPECT_NEAR (cap[0].bounds.getWidth(), D - 2 * c.top * D, 1e-3) << "width " << c.width;

        // The rim sits just outside the cap top.
        bool rimFound = false;
        // The rim is recognised by the first colour of its gradient. The flag makes the test fail
        // if that colour is not found, since the width check inside the loop would then never run.
        for (auto& op : ops)
            if (op.isGradient() && op.fill.gradient->getColour (0) == juce::Colour (0x66b3b3b3))
            {
                rimFound = true;
                EXPECT_NEAR (op.bounds.getWidth(), D - 2 * c.rim * D, 1e-3) << "width " << c.width;
            }
        EXPECT_TRUE (rimFound);
    }
}

TEST (LookAndFeelQBRKnobs, KnurlHas35SegmentsPerScaleStep)
{
    // The count is 35 x scale rounded to the nearest whole number, halves upwards: 35 x 1.25 =
    // 43.75 gives 44 and 35 x 1.5 = 52.5 gives 53.
    const std::pair<float, int> cases[] = { { 1.0f, 35 }, { 1.25f, 44 }, { 1.5f, 53 }, { 2.0f, 70 } };

    for (auto [u, count] : cases)
    {
        UnitSlider s (0.7);
        // The knob grows with the scale, so it stays at 80 design pixels and only the scale
        // changes between cases. The capture `u = u` makes a real variable, because C++17 lambdas
        // cannot capture a structured binding directly.
        const auto ops = record ([&, u = u] (juce::Graphics& g)
                                 { LookAndFeelQBR::drawQBRKnobB (g, 0, 0, (int) (80 * u), (int) (80 * u), s.slider, u); });
        // Starts at 0 so that a missing knurl ring fails the comparison instead of passing
        // unnoticed.
        int found = 0;
        for (auto& op : ops)
            if (op.isGradient() && op.fill.gradient->getColour (0) == juce::Colour (0x84101010))
                found = subPathCount (op.path);
        EXPECT_EQ (found, count) << "scale " << u;
    }
}

TEST (LookAndFeelQBRKnobs, ChickenHeadFacetsAreLitByTheDirectionTheyFace)
{
    struct Case { double pointing; float left, right; };
    // Left side faces 35 degrees, right side -125: 0.55 x L^2 with L = (1 + cos (theta - phi)) / 2.
    const auto lit = [] (double theta, double phi)
    {
        // l runs from 1 when the two angles agree to 0 when they are opposite. For theta 0 and phi
        // 35, l is 0.910 and the result 0.455; for phi -125, l is 0.213 and the result 0.025.
        // Squaring darkens the side turned away much more than the lit one.
        const double l = (1.0 + std::cos (juce::degreesToRadians (theta - phi))) / 2.0;
        return (float) (0.55 * l * l);
    };
    // The first two cases turn one side to full light, 0.55, with the other almost black. The
    // upright case checks values in between and would expose swapped sides.
    const Case cases[] = { { 35.0, 0.55f, lit (35, -125) }, { -125.0, lit (-125, 35), 0.55f }, { 0.0, lit (0, 35), lit (0, -125) } };

    for (auto& c : cases)
    {
        UnitSlider s (valueFor (c.pointing));
        const auto ops = record ([&] (juce::Graphics& g)
                                 { LookAndFeelQBR::drawQBRChickenKnob (g, 0, 0, 90, 90, s.slider, 1.0f); });
        const auto facets = facetBrightnesses (ops);
        // The facets are identified by position, so an extra or missing opaque grey fill would
        // shift the indexes used below.
        ASSERT_EQ (facets.size(), 6u) << "two sides, two tail corners, tip cap, tail face";
        EXPECT_NEAR (facets[0], c.left, 0.01f) << "pointing " << c.pointing;
        EXPECT_NEAR (facets[1], c.right, 0.01f) << "pointing " << c.pointing;
    }

    // The tip cap is lit by L itself, not its square: 0.55 x 0.854 straight up.
    UnitSlider up (0.5);
    const auto facets = facetBrightnesses (record ([&] (juce::Graphics& g)
                                                   { LookAndFeelQBR::drawQBRChickenKnob (g, 0, 0, 90, 90, up.slider, 1.0f); }));
    // (1 + cos 45) / 2 is 0.854, giving about 0.469. Squaring it by mistake would give about
    // 0.401, well outside the tolerance.
    EXPECT_NEAR (facets[4], 0.55f * (1.0f + std::cos (juce::degreesToRadians (45.0f))) / 2.0f, 0.01f);
}

TEST (LookAndFeelQBRKnobs, ChickenHeadBFacetsTakeAThirdOfTheUnsquaredLight)
{
    // At 60 the left half is fully lit, 0.33, and the right half gets about 0.022. The right
    // half's own best angle, -150, lies beyond the -132 end of the sweep, so -130 comes close
    // instead and gives about 0.320.
    for (double pointing : { 60.0, -130.0 })
    {
        UnitSlider s (valueFor (pointing));
        const auto ops = record ([&] (juce::Graphics& g)
                                 { LookAndFeelQBR::drawQBRChickenKnobB (g, 0, 0, 90, 90, s.slider, 1.0f); });
        // Collected here without the red-equals-green test of facetBrightnesses, because these
        // facets are tinted and that test could drop them.
        std::vector<juce::Colour> facets;
        for (auto& op : ops)
            if (op.kind == Kind::fillPath && ! op.isGradient() && op.colour().getAlpha() == 255)
                facets.push_back (op.colour());
        ASSERT_EQ (facets.size(), 8u);

        // Left half faces 60 degrees, right half -150.
        const auto light = [] (double theta, double phi)
        { return 0.33f * (float) (1.0 + std::cos (juce::degreesToRadians (theta - phi))) / 2.0f; };
        EXPECT_NEAR (facets[0].getBrightness(), light (pointing, 60), 0.01f) << pointing;
        EXPECT_NEAR (facets[1].getBrightness(), light (pointing, -150), 0.01f) << pointing;
        EXPECT_GT (facets[0].getBlue(), 0) << "warm white, not grey";
    }
}

TEST (LookAndFeelQBRKnobs, NoiseFinishIsTheTopLeftSquareOfTheTextureAtEightPercent)
{
    const auto noise = LookAndFeelQBR::getKnobNoise();
    ASSERT_TRUE (noise.isValid());
    EXPECT_EQ (noise.getWidth(), 800);
    EXPECT_EQ (noise.getHeight(), 800);

    // S = 90 at scale 2: knurled D = 90 - 4 - 180/11, chicken F = 90 - 180/50, chicken B S - 4.
    const int expected[] = { (int) (90.0f - 4.0f - 180.0f / 11.0f + 40.0f), (int) (90.0f - 3.6f + 20.0f),
                             (int) (86.0f + 20.0f) };

    // The expected sizes are whole numbers because the casts cut off the fraction: 109.6 becomes
    // 109, and 106.4 and 106.0 both become 106.
    for (size_t i = 0; i < std::size (knobKinds); ++i)
    {
        UnitSlider s (0.5); // straight up: the texture is not turned
        const auto ops = record ([&] (juce::Graphics& g) { knobKinds[i].paint (g, 0, 0, 90, 90, 0, s.slider, 2.0f); });
        std::vector<Op> images;
        for (auto& op : ops)
            if (op.kind == Kind::drawImage)
                images.push_back (op);

        // The single image is required before images[0] is read, and it also rules out a finish
        // applied twice, which would look stronger than eight percent.
        ASSERT_EQ (images.size(), 1u) << knobKinds[i].name;
        EXPECT_NEAR (images[0].bounds.getWidth(), (float) expected[i], 1e-3) << knobKinds[i].name;
        EXPECT_NEAR (images[0].bounds.getX(), 0.0f, 1e-3) << knobKinds[i].name;
        // Alpha is held in 8 bits, so 0.08 is stored as a step of 1/255, such as 20/255 = 0.078.
        // The tolerance covers that.
        EXPECT_NEAR (images[0].fill.colour.getFloatAlpha(), 0.08f, 0.005f) << knobKinds[i].name;
        EXPECT_EQ (ops.back().kind, Kind::drawImage) << "the finish is the last step";
    }
}

TEST (LookAndFeelQBRKnobs, ShortOverloadsDrawWhatTheLongOnesDrawWithoutALimit)
{
    for (auto& kind : knobKinds)
    {
        UnitSlider s (0.42);
        // A limit of 0 stands for no limit, so the long overload called this way must match the
        // short one. The uneven position, non-square area and fractional scale would reveal
        // swapped or dropped arguments.
        const auto full = record ([&] (juce::Graphics& g) { kind.paint (g, 3, 4, 77, 70, 0, s.slider, 1.5f); });
        const auto brief = record ([&] (juce::Graphics& g) { kind.paintShort (g, 3, 4, 77, 70, s.slider, 1.5f); });
        ASSERT_EQ (full.size(), brief.size()) << kind.name;

        for (size_t i = 0; i < full.size(); ++i)
        {
            // Bounds are compared exactly, since the same inputs through the same arithmetic give
            // identical floats. Path outlines are not compared.
            EXPECT_EQ (full[i].bounds, brief[i].bounds) << kind.name << " op " << i;
            EXPECT_EQ (full[i].colour(), brief[i].colour()) << kind.name << " op " << i;
        }
    }
}

TEST (LookAndFeelQBRKnobs, BodyFaceGradientStartsAtTheGraphicsOrigin)
{
    // The rectangle is placed away from (0, 0) on purpose: at the origin, a gradient starting at
    // the graphics origin and one starting at the knob's corner would look the same.
    const auto ops = record ([] (juce::Graphics& g) { LookAndFeelQBR::drawQBRKnobBBase (g, { 50, 60, 40, 40 }, 1.0f); });
    ASSERT_EQ (ops.size(), 8u);

    const auto& face = ops[6];
    ASSERT_TRUE (face.isGradient());
    EXPECT_EQ (face.fill.gradient->point1, juce::Point<float> (0, 0));
    EXPECT_EQ (face.fill.gradient->point2, juce::Point<float> (50 + 36, 60 + 36));
    EXPECT_EQ (face.fill.gradient->getColour (0), juce::Colour (0xff535353));
}

TEST (LookAndFeelQBRKnobs, DegenerateInputDrawsNothingOrNothingInvertedAndNeverCrashes)
{
    for (auto& kind : knobKinds)
    {
        // With equal ends, turning a value into a share of the range would divide by zero, so the
        // painters have to stop before that.
        juce::Slider empty;
        empty.setRange (0.5, 0.5);
        EXPECT_TRUE (record ([&] (juce::Graphics& g) { kind.paint (g, 0, 0, 80, 80, 0, empty, 1.0f); }).empty())
            << kind.name << ": an empty range draws nothing";

        UnitSlider s (0.3);
        // NaN is the awkward scale: `u <= 0` is false for it, so a guard written that way would
        // let it through, while `! (u > 0)` rejects it.
        for (auto [w, h, u] : { std::tuple { 0, 80, 1.0f }, { 80, 0, 1.0f }, { -5, 10, 1.0f }, { 60, 60, 0.0f },
                                { 60, 60, -1.0f }, { 60, 60, std::nanf ("") } })
            EXPECT_TRUE (record ([&, w = w, h = h, u = u] (juce::Graphics& g) { kind.paint (g, 0, 0, w, h, 0, s.slider, u); }).empty())
                << kind.name << ": an area without width or height, or a scale not above 0, draws nothing";

        // Tiny areas and odd scales draw shapes that are empty rather than inverted.
        for (auto [w, h, u] : { std::tuple { 1, 1, 2.0f }, { 3, 2, 1.0f }, { 2, 5, 1.25f }, { 60, 60, 0.001f } })
            expectSane (record ([&, w = w, h = h, u = u] (juce::Graphics& g) { kind.paint (g, 0, 0, w, h, 0, s.slider, u); }),
                        std::string (kind.name) + " " + std::to_string (w) + "x" + std::to_string (h));
    }

    // drawQBRKnob, in both overloads, and drawMarkers are expected to draw nothing even for
    // ordinary input, so a default slider is enough here.
    juce::Slider any;
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { LookAndFeelQBR::drawQBRKnob (g, 0, 0, 80, 80, any, 1.0f); }).empty());
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { LookAndFeelQBR::drawQBRKnob (g, 0, 0, 80, 80, 60, any, 1.0f); }).empty());
    EXPECT_TRUE (record ([&] (juce::Graphics& g)
                         { LookAndFeelQBR::drawMarkers (g, { 0, 0, 80, 80 }, 10, -132, 264, juce::Colours::white,
                                                        juce::Colours::black, 1.0f); })
                     .empty());
}

//==============================================================================
TEST (LookAndFeelQBRDisplays, DisabledLargeBackgroundDimsItsLayersAndShadowButNotTheGlare)
{
    const auto draw = [] (bool enabled)
    { return record ([=] (juce::Graphics& g) { LookAndFeelQBR::drawLargeDisplayBackground (g, 0, 0, 300, 120, enabled, 1.0f, true); }); };
    const auto on = draw (true), off = draw (false);
    // The checks below address operations by index, so both the count and the order are fixed: 0
    // to 6 the layers, 7 the inner shadow, 8 the glare.
    ASSERT_EQ (on.size(), 9u) << "seven layers, the inner shadow, the glare";
    ASSERT_EQ (off.size(), on.size());

    // Lets plain and gradient fills be compared alike. Only a gradient's first colour is looked
    // at, so dimming of its later stops is not covered by the loop.
    const auto firstColour = [] (const Op& op) { return op.isGradient() ? op.fill.gradient->getColour (0) : op.colour(); };

    // Stops before index 8, the glare, which keeps its strength when disabled. For the first
    // layer, alpha 0x30 is 0.188 and should drop to about 0.056; the tolerance absorbs 8-bit
    // rounding.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (firstColour (off[i]).getFloatAlpha(), firstColour (on[i]).getFloatAlpha() * 0.3f, 0.01f) << "op " << i;

    EXPECT_EQ (on[0].fill.gradient->getColour (0), juce::Colour (0x300C0C0C));
    EXPECT_EQ (on[5].fill.gradient->getColour (1), juce::Colour (0xFF252525));
    EXPECT_EQ (on[7].kind, Kind::fillRect) << "the inner shadow: its blurred image fills through its alpha";
    EXPECT_EQ (on[8].colour(), juce::Colour (0x10FFFFFF));
    EXPECT_EQ (off[8].colour(), juce::Colour (0x10FFFFFF));
}

TEST (LookAndFeelQBRDisplays, GlareReachesLowerOnWideDisplaysAndCountsFromTheGraphicsOrigin)
{
    // The glare's lower-left corner is at round(60 x 1.05 x 1.1) = 69 from the
    // context's top, plus 5 on displays wider than 100: find it in the pixels.
    constexpr int column = 4;
    const auto expectedRow = [] (int width)
    {
        const float k = width > 100 ? 5.0f : 0.0f;
        // The lower edge slopes from left at column 0 to right at the far side. Width 300 gives 74
        // and round(9.9) + 5 = 15, so about 73.2 at column 4. Width 90 gives 69 and 33, so about
        // 67.4.
        const float left = 69.0f + k, right = (float) juce::roundToInt (60.0f / (float) width * 60.0f * 0.75f * 1.1f) + k;
        return left + (right - left) * (float) column / (float) width;
    };
    const auto glareRows = [] (int width, int top)
    {
        // The two images are drawn alike except for the last argument, the glare switch, so pixels
        // that differ belong to the glare. Both are big enough for the 300 x 180 display moved
        // down by 10.
        juce::Image with (juce::Image::ARGB, 320, 200, true), without (juce::Image::ARGB, 320, 200, true);
        {
            // The Graphics ends with this block, so drawing into the image is finished before its
            // pixels are read.
            juce::Graphics g (with);
            LookAndFeelQBR::drawLargeDisplayBackground (g, 0, top, width, 180, true, 1.0f, true);
        }
        {
            juce::Graphics g (without);
            LookAndFeelQBR::drawLargeDisplayBackground (g, 0, top, width, 180, true, 1.0f, false);
        }
        // Stays at -1 if no pixel differs, which is far from the expected rows and so fails the
        // test. Otherwise the last assignment wins and gives the glare's lowest row in that
        // column.
        int lowest = -1;
        for (int row = 0; row < 200; ++row)
            if (with.getPixelAt (column, row) != without.getPixelAt (column, row))
                lowest = row;
        return lowest;
    };

    EXPECT_NEAR (glareRows (300, 0), expectedRow (300), 1.5);
    EXPECT_NEAR (glareRows (90, 0), expectedRow (90), 1.5);
    EXPECT_NEAR (glareRows (300, 10), expectedRow (300), 1.5) << "measured from the origin, not from y";
}

TEST (LookAndFeelQBRDisplays, BezelDisplayGradientsStartAtTheOriginWhileTamselsFollowTheRectangle)
{
    // At y = 0 both painters' gradients cover the same rows. Only y = 100 separates them: the
    // plain one still runs from 0 to 40, the Tamsel one from 100 to 140.
    for (int y : { 0, 100 })
    {
        const juce::Rectangle<int> r (10, y, 160, 40);
        const auto plain = record ([&] (juce::Graphics& g) { LookAndFeelQBR::drawDisplayBackground (g, r, 1.0f); });
        const auto tamsel = record ([&] (juce::Graphics& g) { LookAndFeelQBR::drawTamselDisplayBackground (g, r, 1.0f); });
        ASSERT_EQ (plain.size(), 4u) << "back, bezel, shade, screen";
        ASSERT_EQ (tamsel.size(), 4u);

        // Indexes 1 and 3 are the bezel and the screen, the two layers checked for where their
        // gradients run.
        for (int i : { 1, 3 })
        {
            EXPECT_EQ (plain[(size_t) i].fill.gradient->point1, juce::Point<float> (0, 0)) << "y " << y;
            EXPECT_EQ (plain[(size_t) i].fill.gradient->point2, juce::Point<float> (0, 40)) << "y " << y;
            EXPECT_EQ (tamsel[(size_t) i].fill.gradient->point1, juce::Point<float> (11, (float) y)) << "y " << y;
            EXPECT_EQ (tamsel[(size_t) i].fill.gradient->point2, juce::Point<float> (11, (float) y + 40)) << "y " << y;
        }

        EXPECT_EQ (plain[2].colour(), juce::Colour (0x60000000));
        EXPECT_EQ (plain[3].fill.gradient->getNumColours(), 6);
    }

    juce::Component component;
    // The component's position in its parent must not matter: its drawing has to match a rectangle
    // at (0, 0), as a component paints in its own coordinates.
    component.setBounds (40, 50, 160, 40);
    const auto viaComponent = record ([&] (juce::Graphics& g) { LookAndFeelQBR::drawDisplayBackground (g, component, 2.0f); });
    const auto viaRect = record ([&] (juce::Graphics& g) { LookAndFeelQBR::drawDisplayBackground (g, { 0, 0, 160, 40 }, 2.0f); });
    ASSERT_EQ (viaComponent.size(), viaRect.size());
    for (size_t i = 0; i < viaRect.size(); ++i)
        EXPECT_EQ (viaComponent[i].bounds, viaRect[i].bounds);
}

TEST (LookAndFeelQBRDisplays, EmptyDisplaysDrawNothingAndSmallOnesNothingInverted)
{
    using Display = std::function<void (juce::Graphics&, juce::Rectangle<int>, float)>;
    // The wrappers give the three painters one signature so they share the same checks. The large
    // display runs enabled and with glare, so the glare's division by the width is exercised as
    // well.
    const std::pair<const char*, Display> painters[] = {
        { "large", [] (juce::Graphics& g, juce::Rectangle<int> r, float s)
          { LookAndFeelQBR::drawLargeDisplayBackground (g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), true, s, true); } },
        { "bezel", [] (juce::Graphics& g, juce::Rectangle<int> r, float s) { LookAndFeelQBR::drawDisplayBackground (g, r, s); } },
        { "tamsel", [] (juce::Graphics& g, juce::Rectangle<int> r, float s) { LookAndFeelQBR::drawTamselDisplayBackground (g, r, s); } },
    };

    for (auto& [name, paint] : painters)
    {
        // Covers no height, no width and both negative. Each must be refused outright, not drawn
        // as an empty shape.
        for (auto r : { juce::Rectangle<int> (10, 10, 200, 0), juce::Rectangle<int> (10, 10, 0, 50),
                        juce::Rectangle<int> (10, 10, -4, -4) })
            EXPECT_TRUE (record ([&, &paint = paint] (juce::Graphics& g) { paint (g, r, 1.0f); }).empty()) << name << " " << r.toString();

        // Sizes down to one pixel leave little or no room once borders are taken off, and scale 2
        // makes that tighter. Drawing is allowed here, provided no shape ends up with a negative
        // size.
        for (auto r : { juce::Rectangle<int> (0, 0, 3, 3), juce::Rectangle<int> (0, 0, 1, 40), juce::Rectangle<int> (0, 0, 40, 1) })
            for (float s : { 1.0f, 2.0f })
                expectSane (record ([&, &paint = paint] (juce::Graphics& g) { paint (g, r, s); }), std::string (name) + " " + r.toString().toStdString());
    }
}
