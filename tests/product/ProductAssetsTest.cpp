/*
 * Checks how a BD_Solvrin_Assets table builds, places, recolours and releases its assets. The
 * expected stacks, layers, literals and slots are written out as data by productTable and compared
 * index by index with a freshly built table, while the theming tests mostly paint the Active
 * button's lamp and read one pixel back. COLORS and the asset manager with its cache are global,
 * so one test can disturb the next. A test that applies a theme therefore declares a
 * RestoreClassic first: it is destroyed last, and Classic returns even when an ASSERT leaves
 * early.
 */
#include "ProductAssetProbe.h"

#include "BD_Palette.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace ProductAssetProbe;

namespace
{
/** What one layer of a product asset must be. A plain layer has no SVG
    literal list; its resource is recognised by its canvas size. */
struct LayerSpec
{
    const char* svg;                                    // the resource a themed layer keeps; null for a plain layer
    float canvas;                                       // the SVG canvas width
    // Compared pair by pair in this order, so two swapped entries fail even though the mapping is
    // the same.
    std::vector<std::pair<juce::uint32, int>> bindings; // literal -> slot
    // Opacity left to the layer while the control is bypassed: 1 keeps it, 0 removes it and
    // uncovers the layer beneath, 0.5 dims it.
    float bypassAlpha;
    bool rotate;
};

using StackSpec = std::vector<LayerSpec>;

struct AssetSpec
{
    // Serves as the asset's own name and as its key in the manager's cache.
    const char* name;
    // A pointer to member, so that a row can be resolved against whichever table a test builds.
    std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*member;
    std::vector<StackSpec> stacks;
};

// These magentas differ by a single step in one or two channels. They look alike on screen but are
// separate keys, since a big knob's scale binds each one to a slot of its own; matching them
// loosely would mix up the arcs.
constexpr juce::uint32 R1 = 0xFFFF00FF, R2 = 0xFFFF00FE, R3 = 0xFFFE00FE;
constexpr juce::uint32 RED = 0xFFBE2F14, RED_D = 0xFF731A08, BLUE = 0xFF4887C6, BLUE_D = 0xFF1E3E5C,
                       PURPLE = 0xFFA027C6, PURPLE_D = 0xFF54116A, YELLOW = 0xFFB6811F, YELLOW_D = 0xFF6D4C0E;

// The pointer artwork is listed twice, one copy over the other. The lower copy binds both literals
// to the ring slot and stays when bypassed; the upper one, in fill and outline colours, drops to
// alpha 0 and so uncovers the dim pointer. Both must rotate, or the lit and dim pointers would
// part as the knob turns. The last two layers are plain, one fixed and one turning.
AssetSpec bigKnob (const char* name, std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*member, int arc0, int arc1, int arc2,
                   int ring, int fill, int outline)
{
    using namespace BinaryData;
    return {name,
            member,
            {{{knob_big_0_svg, 200, {{R1, arc0}, {R2, arc1}, {R3, arc2}}, 1.0f, false},
              {knob_big_ring_1_svg, 200, {{R1, ring}, {R2, ring}}, 1.0f, true},
              {knob_big_ring_1_svg, 200, {{R1, fill}, {R2, outline}}, 0.0f, true},
              {nullptr, 200, {}, 1.0f, false},
              {nullptr, 200, {}, 1.0f, true}}}};
}

// Both stacks have three layers. The on stack keeps the off lamp under the lit one, whose bypass
// alpha is 0, so a button that is on but bypassed looks off without changing stack. For
// button_active, off is slot 1 and on is slot 0: its on stack binds RED_D to 1 and RED to 0.
AssetSpec switchButton (const char* name, std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*member, bool big, int off,
                        int on)
{
    using namespace BinaryData;
    const float w = big ? 110.0f : 72.0f;
    const LayerSpec offLayer{
        big ? button_rect_big_off_2_svg : button_round_med_off_2_svg, w, {{RED_D, off}}, 1.0f, false};
    const LayerSpec onLayer{big ? button_rect_big_on_3_svg : button_round_med_on_3_svg, w, {{RED, on}}, 0.0f, false};
    const LayerSpec plain{nullptr, w, {}, 1.0f, false};
    return {name, member, {{plain, plain, offLayer}, {plain, offLayer, onLayer}}};
}

// Each state is a single layer with nothing beneath to uncover, so bypass halves its opacity
// instead of removing it. Both pictures carry the same two bindings.
AssetSpec toolbar (const char* name, std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*member, const char* off,
                   const char* on)
{
    const std::vector<std::pair<juce::uint32, int>> b{{YELLOW, 33}, {YELLOW_D, 34}};
    return {name, member, {{{off, 48, b, 0.5f, false}}, {{on, 48, b, 0.5f, false}}}};
}

// Rows must stand in the order of the table's allAssets, because the test pairs the two by index.
// Slots are plain numbers, which pins the numbering of SolvrinColor: knob_freq, for example,
// expects its ring at 3, its arcs at 4 to 6, and its fill and outline at 7 and 8. Inserting an
// enumerator before these breaks the rows after it.
std::vector<AssetSpec> productTable()
{
    using namespace BinaryData;
    using A = BD_Solvrin_Assets;
    const LayerSpec msPlain{nullptr, 72, {}, 1.0f, false};
    // Reused beneath each lit M/S layer, so bypass falls back to both lamps dark. The half-lit
    // pictures mix a bright literal with a dark one, such as BLUE on slot 29 with PURPLE_D on slot
    // 32.
    const LayerSpec msOff{button_ms_off_2_svg, 72, {{BLUE_D, 30}, {PURPLE_D, 32}}, 1.0f, false};
    return {
        bigKnob ("knob_freq", &A::knob_freq, 4, 5, 6, 3, 7, 8),
        {"knob_q",
         &A::knob_q,
         {{{knob_medium_0_svg, 124, {{R1, 11}}, 1.0f, false},
           {knob_medium_ring_1_svg, 124, {{R1, 10}, {R2, 10}}, 1.0f, true},
           {knob_medium_ring_1_svg, 124, {{R1, 12}, {R2, 13}}, 0.0f, true},
           {nullptr, 124, {}, 1.0f, false},
           {nullptr, 124, {}, 1.0f, true}}}},
        bigKnob ("knob_depth", &A::knob_depth, 16, 17, 18, 15, 19, 20),
        switchButton ("button_active", &A::button_active, true, 1, 0),
        switchButton ("button_compensate", &A::button_compensate, false, 22, 21),
        switchButton ("button_focus_listen", &A::button_focus_listen, false, 24, 23),
        switchButton ("button_lr_linked", &A::button_lr_linked, false, 26, 25),
        switchButton ("button_lr_unlinked", &A::button_lr_unlinked, false, 28, 27),
        {"button_ms",
         &A::button_ms,
         {{msPlain, msPlain, msOff},
          {msPlain, msOff, {button_ms_on_3_svg, 72, {{BLUE, 29}, {PURPLE, 31}}, 0.0f, false}},
          {msPlain, msOff, {button_ms_m_on_3_svg, 72, {{BLUE, 29}, {PURPLE_D, 32}}, 0.0f, false}},
          {msPlain, msOff, {button_ms_s_on_3_svg, 72, {{BLUE_D, 30}, {PURPLE, 31}}, 0.0f, false}}}},
        toolbar ("button_delta", &A::button_delta, delta_toolbar_off_svg, delta_toolbar_on_svg),
        toolbar ("button_theme", &A::button_theme, theme_toolbar_off_svg, theme_toolbar_on_svg),
        toolbar ("button_oversampling", &A::button_oversampling, oversampling_toolbar_off_svg,
                 oversampling_toolbar_on_svg),
    };
}

// The nine assets with a place on the main frame. The three toolbar buttons are absent because
// their bounds start at the origin and are checked by size.
const std::pair<std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*, juce::Rectangle<float>> panelPlaces[] = {
    {&BD_Solvrin_Assets::knob_freq, BD_Solvrin_Assets::Bounds::knob_freq},
    {&BD_Solvrin_Assets::knob_q, BD_Solvrin_Assets::Bounds::knob_q},
    {&BD_Solvrin_Assets::knob_depth, BD_Solvrin_Assets::Bounds::knob_depth},
    {&BD_Solvrin_Assets::button_active, BD_Solvrin_Assets::Bounds::button_active},
    {&BD_Solvrin_Assets::button_compensate, BD_Solvrin_Assets::Bounds::button_compensate},
    {&BD_Solvrin_Assets::button_focus_listen, BD_Solvrin_Assets::Bounds::button_focus_listen},
    {&BD_Solvrin_Assets::button_lr_linked, BD_Solvrin_Assets::Bounds::button_lr_linked},
    {&BD_Solvrin_Assets::button_lr_unlinked, BD_Solvrin_Assets::Bounds::button_lr_unlinked},
    {&BD_Solvrin_Assets::button_ms, BD_Solvrin_Assets::Bounds::button_ms},
};

/** The Active button's lit lamp, on its own stack, in the table's current colours. */
juce::Colour activeLamp (BD_Solvrin_Assets& table)
{
    // State 1 without bypass, so that the lit layer is showing. On the 110 unit canvas, radius 13
    // at 45 degrees is 9.2 units right of and above the centre at 55, about (64.2, 45.8).
    pose (*table.button_active, 1, false);
    const auto image = render (*table.button_active, 2.0f);
    return atPolar (image, *table.button_active, 13.0f, 45.0f);
}

/** A theme whose every slot has its own colour, to tell bindings apart. */
BD_Theme<SolvrinColor> distinctTheme()
{
    // Neighbouring slots lie 10 degrees of hue apart. At this saturation and value that moves one
    // channel by about 31 levels (0.8 * 0.9 * 255 / 6), just beyond the default tolerance of 24 in
    // near, so a layer bound to the next slot is still caught.
    BD_Theme<SolvrinColor> theme ("Distinct");
    for (int i = 0; i < 36; ++i)
        theme.setColor ((SolvrinColor)i, juce::Colour::fromHSV ((float)i / 36.0f, 0.8f, 0.9f, 1.0f));
    return theme;
}
} // namespace

//==============================================================================
TEST (ProductAssets, EveryAssetHasItsStacksLayersBindingsAndBypassAlphas)
{
    BD_Solvrin_Assets table;
    const auto specs = productTable();
    // Has to stop the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ (table.allAssets.size(), specs.size());

    for (size_t a = 0; a < specs.size(); ++a)
    {
        const auto& spec = specs[a];
        SCOPED_TRACE (spec.name);
        // The entries are addresses of the table's shared_ptr members, not copies of them, so an
        // entry follows its member when that is given a new asset.
        EXPECT_EQ (table.allAssets[a], &(table.*spec.member)) << "allAssets is in member order";
        const auto& asset = table.*spec.member;
        ASSERT_NE (asset, nullptr);
        EXPECT_EQ (asset->getName(), spec.name);
        EXPECT_EQ (BD_AssetManager::getInstance()->getAsset (spec.name), asset) << "cached under its name";
        ASSERT_EQ (asset->getNumStacks(), (int)spec.stacks.size());

        for (size_t s = 0; s < spec.stacks.size(); ++s)
        {
            ASSERT_EQ (asset->getNumLayers ((int)s), (int)spec.stacks[s].size()) << "stack " << s;
            for (size_t l = 0; l < spec.stacks[s].size(); ++l)
            {
                SCOPED_TRACE ("stack " + std::to_string (s) + " layer " + std::to_string (l));
                const auto& want = spec.stacks[s][l];
                const auto& layer = *asset->stacks[s]->layers[l];
                EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::svg);
                EXPECT_EQ (layer.naturalWidth, want.canvas);
                EXPECT_EQ (layer.bypassAlpha, want.bypassAlpha);
                EXPECT_EQ (layer.rotate, want.rotate);
                // Compares addresses, not text: a themed layer must keep the very BinaryData
                // pointer, and a plain layer must hold null.
                EXPECT_EQ (layer.svg, (const void*)want.svg);
                ASSERT_EQ (layer.svgColors.size(), want.bindings.size());
                ASSERT_EQ (layer.themeColors.size(), want.bindings.size());
                for (size_t b = 0; b < want.bindings.size(); ++b)
                {
                    EXPECT_EQ (layer.svgColors[b].getARGB(), want.bindings[b].first) << "literal " << b;
                    // Each binding points into COLORS itself instead of holding a colour. This is
                    // why a theme has to be written into the existing slots.
                    EXPECT_EQ (layer.themeColors[b], COLORS.getColorPtr ((SolvrinColor)want.bindings[b].second))
                        << "slot of literal " << b;
                }
            }
        }
    }
}

TEST (ProductAssets, PanelAssetsSitOnTheirRectanglesAndToolbarAssetsKeepTheirSize)
{
    BD_Solvrin_Assets table;
    for (auto& [member, bounds] : panelPlaces)
    {
        auto& asset = *(table.*member);
        SCOPED_TRACE (asset.getName());
        EXPECT_EQ (asset.getCoreBounds(), bounds);
        // The pixel bounds follow from the scale, so it is set before they are read.
        asset.setScale (2.0f);
        EXPECT_EQ (asset.getBounds(), bounds.toNearestInt()) << "at scale 2 a design unit is a pixel";
        EXPECT_TRUE (BD_Solvrin_Assets::Bounds::main_frame.contains (bounds));
    }

    for (auto* asset : {table.button_delta.get(), table.button_theme.get(), table.button_oversampling.get()})
    {
        EXPECT_EQ (asset->getCoreBounds(), juce::Rectangle<float> (0, 0, 48, 44)) << asset->getName();
        // Scale 1 gives half a pixel per design unit, so 48 by 44 becomes 24 by 22.
        asset->setScale (1.0f);
        EXPECT_EQ (asset->getBounds(), juce::Rectangle<int> (0, 0, 24, 22)) << asset->getName();
    }

    // The meters are drawn by code on the panel, level with the meter scale.
    for (auto& meter : {BD_Solvrin_Assets::Bounds::meter_left, BD_Solvrin_Assets::Bounds::meter_right})
    {
        EXPECT_TRUE (BD_Solvrin_Assets::Bounds::main_frame.contains (meter));
        EXPECT_EQ (meter.getY(), 54.0f);
        EXPECT_EQ (meter.getBottom(), 479.0f);
    }
}

TEST (ProductAssets, CachedColoursStartAtTheBrandColoursAndFollowEachAppliedTheme)
{
    RestoreClassic restore;
    BD_Solvrin_Assets table;
    EXPECT_EQ (table.backgroundColour, BD::BG.colour());
    EXPECT_EQ (table.accentColour, BD::YELLOW.colour());
    EXPECT_EQ (table.primaryColour, BD::RED.colour());

    for (int t = 0; t < Themes::numThemes; ++t)
    {
        const auto theme = Themes::createByIndex (t);
        table.applyTheme (theme);
        EXPECT_EQ (COLORS.name, theme.name);
        EXPECT_EQ (COLORS.colors, theme.colors);
        // The background is one fixed colour whatever the theme, while the accent and primary
        // colours are read from its slots.
        EXPECT_EQ (table.backgroundColour, juce::Colour (0xFF242423)) << theme.name;
        EXPECT_EQ (table.accentColour, theme.getColor (COL_TOOLBAR_ON)) << theme.name;
        EXPECT_EQ (table.primaryColour, theme.getColor (COL_ACTIVE_ON)) << theme.name;
    }
}

TEST (ProductAssets, ApplyingAThemeWritesCOLORSInPlaceAndRecoloursTheLayers)
{
    RestoreClassic restore;
    BD_Solvrin_Assets table;
    // Both the slot's address and the vector's storage are noted, because replacing or
    // reallocating the vector would leave the layers' pointers dangling.
    const auto* slotBefore = COLORS.getColorPtr (COL_ACTIVE_ON);
    const auto* storageBefore = COLORS.colors.data();

    const auto theme = distinctTheme();
    table.applyTheme (theme);
    EXPECT_EQ (COLORS.getColorPtr (COL_ACTIVE_ON), slotBefore);
    EXPECT_EQ (COLORS.colors.data(), storageBefore);
    EXPECT_EQ (*slotBefore, theme.getColor (COL_ACTIVE_ON));
    EXPECT_TRUE (near (activeLamp (table), theme.getColor (COL_ACTIVE_ON))) << describe (activeLamp (table));
}

TEST (ProductAssets, AThemeOfAnotherSlotCountLeavesCOLORSButStillRefreshesLayersAndCache)
{
    RestoreClassic restore;
    BD_Solvrin_Assets table;
    table.applyTheme (Themes::createMetal());

    // COLORS changed behind the table's back: the layers still show Metal.
    COLORS.copyFrom (Themes::createCopper());
    // Shows that layers do not follow COLORS by themselves, although they point into it: they keep
    // their painted colours until a table refreshes them. Without this check the Copper result
    // below could pass for the wrong reason.
    ASSERT_TRUE (near (activeLamp (table), Themes::createMetal().getColor (COL_ACTIVE_ON)));

    // Three themes are in play to tell the outcomes apart: Metal in the layers, Copper in COLORS
    // and a Classic of 35 slots as the argument. Ending on Copper means the argument's colours
    // were refused but the refresh still ran.
    auto shorter = Themes::createClassic();
    shorter.colors.resize (35);
    shorter.numColors = 35;
    table.applyTheme (shorter);

    EXPECT_EQ (COLORS.name, "Copper");
    EXPECT_EQ (COLORS.colors, Themes::createCopper().colors);
    EXPECT_EQ (table.primaryColour, BD::CO::COPPER.colour());
    EXPECT_TRUE (near (activeLamp (table), BD::CO::COPPER)) << describe (activeLamp (table));
}

TEST (ProductAssets, ApplyingTheLiveThemeItselfChangesNoColourButRefreshesEveryLayer)
{
    RestoreClassic restore;
    BD_Solvrin_Assets table;
    table.applyTheme (Themes::createClassic());
    COLORS.copyFrom (Themes::createRetro());
    const auto before = COLORS.colors;

    // Source and destination are the same object here, so the copy must survive aliasing. The
    // layers still show Classic at this point, and the orange lamp proves that they were
    // refreshed.
    table.applyTheme (COLORS);
    EXPECT_EQ (COLORS.colors, before);
    EXPECT_EQ (COLORS.name, "Retro");
    EXPECT_TRUE (near (activeLamp (table), BD::MP::ORANGE)) << describe (activeLamp (table));
}

TEST (ProductAssets, ApplyThemeBeforeInitSetsCOLORSAndTheCacheAndTouchesNoLayer)
{
    RestoreClassic restore;
    BD_Solvrin_Assets built;
    built.applyTheme (Themes::createClassic());

    // With DeferInit the cached colours are already filled in, but no asset exists until init is
    // called.
    BD_Solvrin_Assets table{BD_Solvrin_Assets::DeferInit{}};
    EXPECT_TRUE (table.allAssets.empty());
    EXPECT_EQ (table.primaryColour, BD::RED.colour());

    table.applyTheme (Themes::createForest());
    EXPECT_EQ (COLORS.name, "Forest");
    EXPECT_EQ (table.primaryColour, BD::FO::BROWN.colour());
    EXPECT_EQ (table.accentColour, BD::WHITE.colour());
    for (auto* member : {&table.knob_freq, &table.button_active, &table.button_oversampling})
        EXPECT_EQ (*member, nullptr);

    // Another table's layers change only with its own applyTheme.
    EXPECT_TRUE (near (activeLamp (built), BD::RED)) << describe (activeLamp (built));

    // No applyTheme follows, so the brown lamp shows that init itself reads the colours now in
    // COLORS.
    table.init();
    EXPECT_EQ (table.allAssets.size(), 12u);
    EXPECT_TRUE (near (activeLamp (table), BD::FO::BROWN)) << "built in the live colours";
}

TEST (ProductAssets, ASecondInitReplacesAllTwelveAssets)
{
    BD_Solvrin_Assets table;
    // Holding the old assets keeps them alive, so a new one cannot reuse an old address and pass
    // as the same object. It also makes the expected use count exactly 1, the reference in this
    // vector.
    std::vector<std::shared_ptr<BD_Asset>> first;
    for (auto* member : table.allAssets)
        first.push_back (*member);

    table.init();
    ASSERT_EQ (table.allAssets.size(), 12u);
    for (size_t i = 0; i < first.size(); ++i)
    {
        SCOPED_TRACE (first[i]->getName());
        EXPECT_NE (*table.allAssets[i], first[i]) << "a new object";
        EXPECT_EQ (first[i].use_count(), 1) << "neither the table nor the cache keeps the old one";
        EXPECT_EQ (BD_AssetManager::getInstance()->getAsset (first[i]->getName()), *table.allAssets[i]);
    }
    EXPECT_EQ (table.knob_q->getCoreBounds(), BD_Solvrin_Assets::Bounds::knob_q);
}

TEST (ProductAssets, ClosingOneEditorDeletesTheManagerWhileTheOtherKeepsPaintingAndTheming)
{
    RestoreClassic restore;
    auto first = std::make_unique<BD_Solvrin_Assets>();
    auto second = std::make_unique<BD_Solvrin_Assets>();
    // An extra owner besides the table, as a control would be.
    auto knob = first->knob_freq;
    first->applyTheme (Themes::createClassic());

    second.reset();
    // Asking through getInstance would create a new manager and defeat the check.
    EXPECT_EQ (BD_AssetManager::getInstanceWithoutCreating(), nullptr);

    // The first table's assets are its own: they paint and follow a theme.
    first->applyTheme (Themes::createNordic());
    EXPECT_TRUE (near (activeLamp (*first), BD::WHITE)) << describe (activeLamp (*first));
    pose (*knob, 0, false, 0.0f);
    EXPECT_TRUE (near (atTurned (render (*knob, 2.0f), *knob, 2.0f, 72.0f, 0.0f), BD::NO::YELLOW))
        << describe (atTurned (render (*knob, 2.0f), *knob, 2.0f, 72.0f, 0.0f));

    // A third editor creates a new manager with just its own assets.
    BD_Solvrin_Assets third;
    ASSERT_NE (BD_AssetManager::getInstanceWithoutCreating(), nullptr);
    // Twelve, not twenty-four: the first table's assets are not entered in the new cache, though
    // that table is still alive.
    EXPECT_EQ (BD_AssetManager::getInstance()->getNumCachedAssets(), 12);
    EXPECT_NE (BD_AssetManager::getInstance()->getAsset ("knob_freq"), knob);

    // Drops the table's reference, which leaves the local pointer as the knob's sole owner.
    first.reset();
    EXPECT_EQ (knob.use_count(), 1);
    EXPECT_EQ (knob->getNumStacks(), 1) << "what a control still holds stays whole";
}
