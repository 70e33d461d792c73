// The product assets drawn through the asset manager, in every theme: fixed
// points of the artwork must show the colour of the theme slot bound to them,
// and the turning pointer must meet the fixed scale where the knob points.

#include "ProductAssetProbe.h"

#include "BD_Palette.h"

#include <gtest/gtest.h>

using namespace ProductAssetProbe;

namespace
{
// Large enough that the Q knob's narrow pointer tab covers whole pixels.
constexpr float scale = 4.0f;

/** Where the pointer's tab and the scale lie on each knob's canvas. */
struct KnobGeometry
{
    std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*member;
    float range;       // the pointer turns -range..+range degrees
    float tabRadius;   // inside the pointer's tab
    float tabAcross;   // beside the tab's sheen line, inside its outline
    float scaleRadius; // on the scale ring
    float markerRadius;
    SolvrinColor ring, fill, arcStart, arcTop, arcEnd;
};

const KnobGeometry knobs[] = {
    {&BD_Solvrin_Assets::knob_freq, 150.0f, 72.0f, 2.0f, 86.0f, 29.0f, COL_FREQ_RING, COL_FREQ_POINTER_FILL,
     COL_FREQ_ARC_LEFT, COL_FREQ_ARC_END, COL_FREQ_ARC_RIGHT},
    {&BD_Solvrin_Assets::knob_q, 135.0f, 46.0f, 0.0f, 54.0f, 18.0f, COL_Q_RING, COL_Q_POINTER_FILL, COL_Q_ARC,
     COL_Q_ARC, COL_Q_ARC},
    {&BD_Solvrin_Assets::knob_depth, 150.0f, 72.0f, 2.0f, 86.0f, 29.0f, COL_DEPTH_RING, COL_DEPTH_POINTER_FILL,
     COL_DEPTH_ARC_LEFT, COL_DEPTH_ARC_END, COL_DEPTH_ARC_RIGHT},
};

struct Lamp
{
    float radius, degrees; // a point of the lamp clear of its highlight
};

constexpr Lamp roundLamp{4.5f, 135.0f}, activeLamp{13.0f, 45.0f}, midLamp{3.3f, 135.0f}, sideLamp{11.25f, 45.0f};

struct SwitchButton
{
    std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*member;
    Lamp lamp;
    SolvrinColor off, on;
};

const SwitchButton switches[] = {
    {&BD_Solvrin_Assets::button_active, activeLamp, COL_ACTIVE_OFF, COL_ACTIVE_ON},
    {&BD_Solvrin_Assets::button_compensate, roundLamp, COL_COMPENSATE_OFF, COL_COMPENSATE_ON},
    {&BD_Solvrin_Assets::button_focus_listen, roundLamp, COL_FOCUS_OFF, COL_FOCUS_ON},
    {&BD_Solvrin_Assets::button_lr_linked, roundLamp, COL_LINKED_OFF, COL_LINKED_ON},
    {&BD_Solvrin_Assets::button_lr_unlinked, roundLamp, COL_UNLINKED_OFF, COL_UNLINKED_ON},
};

/** The M/S button's stacks: off, both lit, mid lit, side lit. */
const std::pair<SolvrinColor, SolvrinColor> msStates[] = {
    {COL_MS_MID_OFF, COL_MS_SIDE_OFF},
    {COL_MS_MID_ON, COL_MS_SIDE_ON},
    {COL_MS_MID_ON, COL_MS_SIDE_OFF},
    {COL_MS_MID_OFF, COL_MS_SIDE_ON},
};

/** A point of each toolbar glyph that lies well inside a solid stroke or fill. */
const std::pair<std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*, juce::Point<float>> glyphs[] = {
    {&BD_Solvrin_Assets::button_delta, {24.5f, 33.5f}},
    {&BD_Solvrin_Assets::button_theme, {15.0f, 22.5f}},
    {&BD_Solvrin_Assets::button_oversampling, {16.0f, 12.0f}},
};

juce::Colour lampPixel (BD_Asset& asset, Lamp lamp)
{
    return atPolar (render (asset, scale), asset, lamp.radius, lamp.degrees);
}

/** Every slot a colour of its own, neighbours far apart on the colour wheel. */
BD_Theme<SolvrinColor> distinctTheme()
{
    BD_Theme<SolvrinColor> theme ("Distinct");
    for (int i = 0; i < 36; ++i)
        theme.setColor ((SolvrinColor)i,
                        juce::Colour::fromHSV ((float)((i * 11) % 36) / 36.0f, i % 2 ? 0.6f : 1.0f, 0.95f, 1.0f));
    return theme;
}

/** The slot whose colour is nearest to the pixel (-1 for a pixel that is not opaque). */
int nearestSlot (juce::Colour pixel)
{
    if (pixel.getAlpha() < 250)
        return -1;
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < 36; ++i)
    {
        const auto c = COLORS.getColor ((SolvrinColor)i);
        const int d = juce::square (c.getRed() - pixel.getRed()) + juce::square (c.getGreen() - pixel.getGreen()) +
                      juce::square (c.getBlue() - pixel.getBlue());
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return bestDistance <= 3 * 24 * 24 ? best : -1;
}
} // namespace

TEST (ProductAssetRendering, FixedPointsShowTheirSlotColourInEveryTheme)
{
    RestoreClassic restore;
    BD_Solvrin_Assets table;

    for (int t = 0; t < Themes::numThemes; ++t)
    {
        const auto theme = Themes::createByIndex (t);
        table.applyTheme (theme);
        SCOPED_TRACE (theme.name);

        for (const auto& k : knobs)
        {
            auto& knob = *(table.*k.member);
            SCOPED_TRACE (knob.getName());
            pose (knob, 0, false, 0.0f);
            auto tab = atTurned (render (knob, scale), knob, k.tabAcross, k.tabRadius, 0.0f);
            EXPECT_TRUE (near (tab, theme.getColor (k.fill))) << "lit pointer tab " << describe (tab);

            pose (knob, 0, true, 0.0f);
            tab = atTurned (render (knob, scale), knob, k.tabAcross, k.tabRadius, 0.0f);
            EXPECT_TRUE (near (tab, theme.getColor (k.ring))) << "bypassed: the dim pointer " << describe (tab);
        }

        for (const auto& b : switches)
        {
            auto& button = *(table.*b.member);
            SCOPED_TRACE (button.getName());
            pose (button, 0, false);
            EXPECT_TRUE (near (lampPixel (button, b.lamp), theme.getColor (b.off)))
                << "off " << describe (lampPixel (button, b.lamp));
            pose (button, 1, false);
            EXPECT_TRUE (near (lampPixel (button, b.lamp), theme.getColor (b.on)))
                << "on " << describe (lampPixel (button, b.lamp));
            pose (button, 1, true);
            EXPECT_TRUE (near (lampPixel (button, b.lamp), theme.getColor (b.off)))
                << "on but bypassed " << describe (lampPixel (button, b.lamp));
        }

        auto& ms = *table.button_ms;
        for (int state = 0; state < 4; ++state)
        {
            SCOPED_TRACE ("M/S state " + std::to_string (state));
            pose (ms, state, false);
            EXPECT_TRUE (near (lampPixel (ms, midLamp), theme.getColor (msStates[state].first)))
                << "centre " << describe (lampPixel (ms, midLamp));
            EXPECT_TRUE (near (lampPixel (ms, sideLamp), theme.getColor (msStates[state].second)))
                << "ring " << describe (lampPixel (ms, sideLamp));
        }

        for (const auto& [member, point] : glyphs)
        {
            auto& glyph = *(table.*member);
            SCOPED_TRACE (glyph.getName());
            pose (glyph, 0, false);
            EXPECT_TRUE (near (at (render (glyph, scale), glyph, point.x, point.y), BD::TOOLBAR_OFF, 8))
                << "off is never recoloured";
            pose (glyph, 1, false);
            const auto lit = at (render (glyph, scale), glyph, point.x, point.y);
            EXPECT_TRUE (near (lit, theme.getColor (COL_TOOLBAR_ON), 8)) << "on " << describe (lit);
            pose (glyph, 1, true);
            EXPECT_NEAR (at (render (glyph, scale), glyph, point.x, point.y).getAlpha(), 128, 4) << "bypassed";
        }
    }
}

TEST (ProductAssetRendering, PointerMeetsTheScaleAtBothEndsAndTheTop)
{
    RestoreClassic restore;
    BD_Solvrin_Assets table;
    table.applyTheme (distinctTheme());

    for (const auto& k : knobs)
    {
        auto& knob = *(table.*k.member);
        SCOPED_TRACE (knob.getName());
        const std::pair<float, SolvrinColor> ends[] = {{-k.range, k.arcStart}, {0.0f, k.arcTop}, {k.range, k.arcEnd}};

        for (const auto& [angle, arc] : ends)
        {
            SCOPED_TRACE ("at " + juce::String (angle).toStdString() + " degrees");
            pose (knob, 0, false, angle);
            const auto image = render (knob, scale);

            EXPECT_EQ (nearestSlot (atTurned (image, knob, k.tabAcross, k.tabRadius, angle)), k.fill)
                << "the lit tab points where the knob does";
            EXPECT_EQ (nearestSlot (atPolar (image, knob, k.scaleRadius, angle)), arc) << "the scale reaches the tab";
            EXPECT_TRUE (near (atPolar (image, knob, k.markerRadius, angle), juce::Colour (0xFFECECEA), 30))
                << "the marker turns with the pointer";

            const auto mirrored = angle == 0.0f ? 180.0f : -angle;
            EXPECT_NE (nearestSlot (atTurned (image, knob, k.tabAcross, k.tabRadius, mirrored)), k.fill)
                << "no tab on the other side";
        }

        // Past the ends of the range the scale stops.
        pose (knob, 0, false, 0.0f);
        EXPECT_EQ (nearestSlot (atPolar (render (knob, scale), knob, k.scaleRadius, 180.0f)), -1);
    }
}
