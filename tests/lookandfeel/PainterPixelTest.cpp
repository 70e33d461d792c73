// What the painters' geometry puts on the pixels: each painter draws at a fixed
// size and scale into an image over a known backdrop, and chosen pixels must
// show the paint its shapes lay there (or none). Off-by-one frames, shapes
// that lost their transform and shifted shadows change those pixels.
//
// A focused text field needs a window with the keyboard focus, hence a display.

#include "LookAndFeelQBR.h"
#include "LookAndFeelToolbar.h"
#include "TamselBackground.h"
#include "ZolvanBackground.h"

#include "support/PixelProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace PixelProbes;

struct Row
{
    const char* painter;
    int width, height;
    juce::Colour backdrop;
    std::function<void (juce::Graphics&)> paint;
    std::vector<Probe> probes;
};

//==============================================================================
// A text field with the keyboard focus beside one without it, in a window.
struct Fields
{
    Fields()
    {
        for (auto* f : {&focused, &plain})
        {
            f->setLookAndFeel (&lf);
            window.addAndMakeVisible (*f);
        }
        focused.setBounds (0, 0, 100, 20);
        plain.setBounds (0, 30, 100, 20);
        window.setBounds (100, 100, 120, 60);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        window.toFront (true);
    }

    ~Fields()
    {
        window.removeFromDesktop();
        for (auto* f : {&focused, &plain})
            f->setLookAndFeel (nullptr);
    }

    /** The window manager hands the focus over asynchronously. */
    bool focus()
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
        while (!focused.hasKeyboardFocus (true) && juce::Time::getMillisecondCounter() < giveUp)
        {
            focused.grabKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return focused.hasKeyboardFocus (true) && !plain.hasKeyboardFocus (true);
    }

    LookAndFeelToolbar lf;
    juce::Component window;
    juce::TextEditor focused, plain;
};

/** A 100 by 20 field's outline: a frame `frameWidth` pixels wide in `frame`,
    then a bevel over (0, 0, 100, 22) of `thickness` rings in `colour`,
    strongest outside: rows along the top and bottom take the ring's colour,
    columns along the sides three quarters of it, and ring `thickness` is
    clean. The bevel's bottom rows lie two rows lower than its top ones are
    deep, on the field's last rows. */
std::vector<Probe> outlineProbes (juce::Colour frame, int frameWidth, juce::Colour colour, int thickness)
{
    std::vector<Probe> probes;
    const auto ring = [&] (int i)
    {
        return i >= thickness ? juce::Colours::transparentBlack
                              : colour.withMultipliedAlpha ((float)(thickness - i) / (float)thickness);
    };
    const auto onFrame = [&] (int pixelFromEdge)
    { return pixelFromEdge < frameWidth ? frame : juce::Colours::transparentBlack; };
    const auto side = [] (const char* s, int i) { return std::string (s) + " ring " + std::to_string (i); };

    for (int i = 0; i <= thickness; ++i)
    {
        const auto column = ring (i).withMultipliedAlpha (0.75f);
        probes.push_back ({{50, i}, over (onFrame (i), ring (i)), {}, 1, side ("top", i)});
        probes.push_back ({{i, 10}, over (onFrame (i), column), {}, 1, side ("left", i)});
        probes.push_back ({{99 - i, 10}, over (onFrame (i), column), {}, 1, side ("right", i)});
        if (i >= 2) // row 21 - i, i - 2 rows above the field's last
            probes.push_back ({{50, 21 - i}, over (onFrame (i - 2), ring (i)), {}, 1, side ("bottom", i)});
    }
    return probes;
}

//==============================================================================
// The curved-head knob's eight shadows of its outline, at S = 200, scale 1,
// pointing 30 degrees right of 12 o'clock: everywhere outside the body, the
// pointer and the marker wedge the panel shows through as many shadows as
// cover the pixel.
constexpr int knobSide = 200;
constexpr double knobDegrees = 30.0;

std::vector<Probe> knobShadowProbes()
{
    constexpr float S = (float)knobSide;
    const juce::Point<float> C (S / 2, S / 2);
    const auto theta = (float)juce::degreesToRadians (knobDegrees);
    const auto T = juce::AffineTransform::rotation (theta).translated (C);

    juce::Path outline; // in units of S, tip up
    outline.startNewSubPath (-0.1f, -0.49f);
    outline.lineTo (0.04f, -0.49f);
    outline.quadraticTo (0.12f, -0.26f, 0.12f, -0.1f);
    outline.lineTo (0.09f, 0.44f);
    outline.lineTo (-0.09f, 0.44f);
    outline.lineTo (-0.12f, -0.1f);
    outline.quadraticTo (-0.12f, -0.26f, -0.04f, -0.49f);
    outline.closeSubPath();
    outline.applyTransform (juce::AffineTransform::scale (S));

    const struct
    {
        float grow, move;
    } moves[] = {{1.0f, 0.005f}, {1.05f, 0.01f}, {1.07f, 0.03f}, {1.1f, 0.06f},
                 {1.0f, 0.1f},   {1.0f, 0.05f},  {0.98f, 0.03f}, {0.95f, 0.05f}};
    std::vector<juce::Path> shadows;
    for (auto m : moves)
    {
        juce::Path p (outline);
        p.applyTransform (T.scaled (m.grow, m.grow, C.x, C.y).translated (m.move * S, m.move * S));
        shadows.push_back (p);
    }

    juce::Path pointer (outline);
    pointer.applyTransform (T);

    const auto covering = [&] (juce::Point<float> p)
    {
        unsigned mask = 0;
        for (size_t i = 0; i < shadows.size(); ++i)
            if (shadows[i].contains (p))
                mask |= 1u << i;
        return mask;
    };

    // The body K = (0.25S + 1, 0.25S + 1, 0.5S - 2) and its own shadows reach
    // 3 pixels beyond it down-right; the facets reach a pixel or two past the
    // outline; the marker wedge lies on the rim at the pointer's angle.
    const auto hidden = [&] (juce::Point<float> p)
    {
        if (p.getDistanceFrom ({S / 2 + 1, S / 2 + 1}) < 0.25f * S + 6)
            return true;
        for (int dx = -4; dx <= 4; dx += 4)
            for (int dy = -4; dy <= 4; dy += 4)
                if (pointer.contains (p.translated ((float)dx, (float)dy)))
                    return true;
        const auto d = p - C;
        const float angle = std::atan2 (d.x, -d.y);
        return std::abs (angle - theta) < 0.08f && d.getDistanceFromOrigin() > 0.33f * S;
    };

    const juce::Colour shadow (0x18000000);
    std::vector<Probe> probes;
    for (int y = 1; y < knobSide; y += 2)
        for (int x = 1; x < knobSide; x += 2)
        {
            const juce::Point<float> centre ((float)x + 0.5f, (float)y + 0.5f);
            if (hidden (centre))
                continue;

            // Only pixels that lie wholly inside or outside each shadow: edges are anti-aliased.
            const auto mask = covering (centre);
            bool whole = true;
            for (auto corner : {juce::Point<float> (-0.75f, -0.75f), {0.75f, -0.75f}, {-0.75f, 0.75f}, {0.75f, 0.75f}})
                whole = whole && covering (centre + corner) == mask;
            if (!whole)
                continue;

            const int n = juce::countNumberOfBits (mask);
            probes.push_back ({{x, y}, layered (shadow, n), {}, 4, std::to_string (n) + " shadows"});
        }
    return probes;
}

//==============================================================================
// The coloured panel in black, so that only its light layers show: a sheen
// fading out half way down and the glow, a round gradient from (x + 0.48w,
// y + 10) reaching the bottom edge, stretched 4 times wide and to 0.8 of its
// height about (x + 0.5w, y + 0.15h).
const juce::Rectangle<float> panelArea (10, 10, 300, 100);

std::vector<Probe> panelGlowProbes()
{
    const float x = panelArea.getX(), y = panelArea.getY(), w = panelArea.getWidth(), h = panelArea.getHeight();
    const juce::Colour sheen (0x18FFFFFF);
    const auto stretch = juce::AffineTransform::scale (4.0f, 0.8f, x + 0.5f * w, y + 0.15f * h);
    const juce::Point<float> glowCentre (x + 0.48f * w, y + 10), glowEdge (x + 0.48f * w, y + h + 10);

    std::vector<Probe> probes;
    for (auto at :
         {juce::Point<int> (40, 40), {290, 40}, {160, 60}, {60, 90}, {160, 95}, {250, 80}, {30, 25}, {300, 100}})
    {
        const juce::Point<float> p ((float)at.x + 0.5f, (float)at.y + 0.5f);
        const float down = (p.y - y) / h;
        const auto sheenHere =
            sheen.withMultipliedAlpha (0.3f).withMultipliedAlpha (juce::jmax (0.0f, 1.0f - 2.0f * down));

        const float reach =
            p.transformedBy (stretch.inverted()).getDistanceFrom (glowCentre) / glowEdge.getDistanceFrom (glowCentre);
        const auto glowHere = sheen.withMultipliedAlpha (0.5f).withMultipliedAlpha (juce::jmax (0.0f, 1.0f - reach));

        // JUCE truncates each translucent layer as it blends: up to a level darker per layer.
        probes.push_back ({at, over (over (juce::Colours::black, sheenHere), glowHere), {}, 1, "sheen and glow", 2});
    }
    return probes;
}

//==============================================================================
// The olive panel's frame ring is R(1.5) = 2 pixels wide at the sides at
// scale 1; its lower-right half is darkened. Each ring pixel is the panel
// beside it with the ring's light laid over; the next one in is not.
std::vector<Probe> panelFrameProbes()
{
    const auto ring = juce::Colour (0x18FFFFFF).withMultipliedAlpha (0.6f);
    const auto darkRing = over (ring, juce::Colour (0x35000000));
    const int top = (int)panelArea.getY(), left = (int)panelArea.getX(), right = (int)panelArea.getRight() - 1;
    const int mid = top + 40;

    return {
        {{left, mid}, ring, juce::Point<int> (left + 3, mid), 2, "left ring, outer column"},
        {{left + 1, mid}, ring, juce::Point<int> (left + 3, mid), 2, "left ring, inner column"},
        {{left + 2, mid}, {}, juce::Point<int> (left + 3, mid), 1, "inside the left ring"},
        {{right, mid}, darkRing, juce::Point<int> (right - 3, mid), 2, "right ring, outer column"},
        {{right - 1, mid}, darkRing, juce::Point<int> (right - 3, mid), 2, "right ring, inner column"},
        {{right - 2, mid}, {}, juce::Point<int> (right - 3, mid), 1, "inside the right ring"},
    };
}

//==============================================================================
// The large display background at (0, 0, 300, 120), scale 1: its opaque
// layers leave one-pixel rims of each other along the edges. Layer 2 shows at
// the top-left rim, layer 3 just inside it and again at the bottom-right,
// layer 1 outside that, layer 4 inside. The inner shadow, darker than every
// layer, darkens these rims by a few levels, the same on opposite sides.
std::vector<Probe> largeDisplayProbes()
{
    const juce::Colour l1 (0xFF333333), l2 (0xFF282828), l3 (0xFF181818), l4 (0xFF1F1F1F);
    const auto layer = [] (juce::Point<int> at, juce::Colour c, const char* what)
    { return Probe{at, c, {}, 1, what, 4}; };
    return {
        layer ({1, 60}, l2, "layer 2, left"),
        layer ({2, 60}, l3, "layer 3, left"),
        layer ({150, 1}, l2, "layer 2, top"),
        layer ({150, 2}, l3, "layer 3, top"),
        layer ({296, 60}, l4, "layer 4, right"),
        layer ({297, 60}, l3, "layer 3, right"),
        layer ({298, 60}, l1, "layer 1, right"),
        layer ({150, 116}, l4, "layer 4, bottom"),
        layer ({150, 117}, l3, "layer 3, bottom"),
        layer ({150, 118}, l1, "layer 1, bottom"),
        {{297, 60}, {}, juce::Point<int> (2, 60), 1, "layer 3, right as left"},
        {{150, 117}, {}, juce::Point<int> (150, 2), 1, "layer 3, bottom as top"},
    };
}

//==============================================================================
// A lens 60 by 100 at (20, 20), turned 90 degrees clockwise about its centre
// (50, 70): its light left half now lies above the horizontal axis, its dark
// right half below, and where the upright lens would be is bare.
std::vector<Probe> rotatedEdgeProbes()
{
    const auto light = juce::Colour (0x2BFFFFFF).withMultipliedAlpha (0.9f);
    const juce::Colour dark (0x34000000);
    return {
        {{50, 60}, light, {}, 2, "light half, middle"}, {{84, 66}, light, {}, 2, "light half, right end"},
        {{50, 80}, dark, {}, 2, "dark half, middle"},   {{15, 74}, dark, {}, 2, "dark half, left end"},
        {{44, 35}, {}, {}, 1, "upright light half"},    {{56, 105}, {}, {}, 1, "upright dark half"},
    };
}

} // namespace

//==============================================================================
TEST (PainterPixels, EachPainterLaysItsPaintWhereItsGeometrySays)
{
    Fields fields;
    ASSERT_TRUE (fields.focus()) << "awaited the keyboard focus on the first field; it never came";

    juce::Slider knob;
    knob.setRange (0.0, 1.0);
    knob.setValue ((knobDegrees + 132.0) / 264.0, juce::dontSendNotification);

    TamselBackground tamsel;
    ZolvanBackground zolvan;
    tamsel.scale = zolvan.scale = 1.0f;

    const juce::Colour grey (0xFF808080), light (0xFF9A9A9A), white (0xFFFFFFFF);
    const auto shadow = fields.focused.findColour (juce::TextEditor::shadowColourId);

    const Row rows[] = {
        {"TamselBackground::drawRotatedEdge", 100, 140, grey,
         [&] (juce::Graphics& g) {
             tamsel.drawRotatedEdge (g, {20, 20, 60, 100}, 90.0f);
         },
         rotatedEdgeProbes()},
        {"TamselBackground::drawColouredPanel", 320, 120, grey,
         [&] (juce::Graphics& g) { tamsel.drawColouredPanel (g, panelArea, 6, juce::Colours::black); },
         panelGlowProbes()},
        {"ZolvanBackground::drawPanel", 320, 120, grey,
         [&] (juce::Graphics& g) { zolvan.drawPanel (g, panelArea, 6, true); }, panelFrameProbes()},
        {"LookAndFeelQBR::drawLargeDisplayBackground", 300, 120, grey,
         [&] (juce::Graphics& g) { LookAndFeelQBR::drawLargeDisplayBackground (g, 0, 0, 300, 120, true, 1.0f, false); },
         largeDisplayProbes()},
        {"LookAndFeelQBR::drawQBRChickenKnobB", knobSide, knobSide, light,
         [&] (juce::Graphics& g) { LookAndFeelQBR::drawQBRChickenKnobB (g, 0, 0, knobSide, knobSide, knob, 1.0f); },
         knobShadowProbes()},
        {"LookAndFeelToolbar::drawTextEditorOutline focused", 100, 20, white,
         [&] (juce::Graphics& g) { fields.lf.drawTextEditorOutline (g, 100, 20, fields.focused); },
         outlineProbes (fields.focused.findColour (juce::TextEditor::focusedOutlineColourId), 2,
                        shadow.withMultipliedAlpha (0.75f), 4)},
        {"LookAndFeelToolbar::drawTextEditorOutline unfocused", 100, 20, white,
         [&] (juce::Graphics& g) { fields.lf.drawTextEditorOutline (g, 100, 20, fields.plain); },
         outlineProbes (fields.plain.findColour (juce::TextEditor::outlineColourId), 1, shadow, 3)},
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.painter);
        juce::Image image (juce::Image::ARGB, row.width, row.height, true);
        {
            juce::Graphics g (image);
            g.fillAll (row.backdrop);
            row.paint (g);
        }
        writeEnlarged (image, juce::File (SOLVRIN_LOOKANDFEEL_RENDER_DIR), row.painter);

        ASSERT_FALSE (row.probes.empty());
        const int wrong = countMisses (image, row.backdrop, row.probes);
        EXPECT_EQ (wrong, 0) << "of " << row.probes.size() << " probes";
    }
}
