/*
 * Builds the panel's knob, button and toolbar assets from embedded SVG layers and binds their
 * replaceable colours to slots of COLORS by address. init() runs the helper builders, lists the
 * resulting members in allAssets and only then sets core bounds, because that step dereferences
 * them. applyTheme() overwrites the slot values and walks the list from asset to stack to layer so
 * that the layers take up the new colours. The destructor walks the same list to drop this table's
 * references before it deletes the manager.
 */
#include "BD_Solvrin_Assets.h"

#include "BD_Palette.h"

#include <BinaryData.h>

namespace
{
// Returns the slot's address, not its colour: a layer built once can then follow later themes,
// where a copied colour would stay at its build-time value.
const juce::Colour* slot (SolvrinColor s)
{
    return COLORS.getColorPtr (s);
}

struct KnobSlots
{
    // Bound to REPLACE1, REPLACE2 and REPLACE3 in this order. Callers fill the struct by position,
    // so reordering the fields would silently swap colours.
    SolvrinColor arcLeft, arcEnd, arcRight; // the scale ring's literals, in order
    // ring colours both literals of the dim pointer; the lit pointer takes fill and outline
    // separately.
    SolvrinColor ring, pointerFill, pointerOutline;
};

/** The big knob: a two-arc scale ring (REPLACE1 and REPLACE3 at the range ends,
    REPLACE2 where they meet at the top), a dim and a lit pointer, body, marker. */
std::shared_ptr<BD_Asset> bigKnob (const juce::String& name, const KnobSlots& s)
{
    using namespace BinaryData;
    // Each list of literals pairs by index with the list of slots after it, so both must keep the
    // same length and order. The ring SVG is passed twice: first with the ring slot for both
    // literals and 1.0, then with the pointer slots and 0.0. The top layer has empty lists and so
    // follows no theme slot.
    return BD_AssetManager::getInstance()->createKnobAsset (
        name, knob_big_0_svg, knob_big_0_svgSize, "knob_big_0", {BD::REPLACE1, BD::REPLACE2, BD::REPLACE3},
        {slot (s.arcLeft), slot (s.arcEnd), slot (s.arcRight)}, 1.0f, knob_big_ring_1_svg, knob_big_ring_1_svgSize,
        "knob_big_ring_1", {BD::REPLACE1, BD::REPLACE2}, {slot (s.ring), slot (s.ring)}, 1.0f, knob_big_ring_1_svg,
        knob_big_ring_1_svgSize, "knob_big_ring_1", {BD::REPLACE1, BD::REPLACE2},
        {slot (s.pointerFill), slot (s.pointerOutline)}, 0.0f, knob_big_bg_2_svg, knob_big_bg_2_svgSize,
        "knob_big_bg_2", 1.0f, knob_big_top_3_svg, knob_big_top_3_svgSize, "knob_big_top_3", {}, {}, 1.0f);
}

/** The Q knob: one scale shape (REPLACE1) instead of two arcs. */
std::shared_ptr<BD_Asset> mediumKnob (const juce::String& name)
{
    using namespace BinaryData;
    // Takes the layers in the same sequence as bigKnob(). The COL_Q slots are fixed here, so a
    // second knob built with this helper would share the Q knob's colours.
    return BD_AssetManager::getInstance()->createKnobAsset (
        name, knob_medium_0_svg, knob_medium_0_svgSize, "knob_medium_0", {BD::REPLACE1}, {slot (COL_Q_ARC)}, 1.0f,
        knob_medium_ring_1_svg, knob_medium_ring_1_svgSize, "knob_medium_ring_1", {BD::REPLACE1, BD::REPLACE2},
        {slot (COL_Q_RING), slot (COL_Q_RING)}, 1.0f, knob_medium_ring_1_svg, knob_medium_ring_1_svgSize,
        "knob_medium_ring_1", {BD::REPLACE1, BD::REPLACE2}, {slot (COL_Q_POINTER_FILL), slot (COL_Q_POINTER_OUTLINE)},
        0.0f, knob_medium_bg_2_svg, knob_medium_bg_2_svgSize, "knob_medium_bg_2", 1.0f, knob_medium_top_3_svg,
        knob_medium_top_3_svgSize, "knob_medium_top_3", {}, {}, 1.0f);
}

// Borrowed pointers to embedded SVG data, each followed by its own byte count. Filled by position
// in the order body, rim, dark lamp, lit lamp.
struct ButtonSvgs
{
    const char* bg;
    int bgSize;
    const char* out;
    int outSize;
    const char* off;
    int offSize;
    const char* on;
    int onSize;
};

/** A two-state panel button: off shows body, rim and the dark lamp; on shows
    the body, the dark lamp and the lit lamp over it, which bypass hides. */
std::shared_ptr<BD_Asset> switchButton (const juce::String& name, const ButtonSvgs& svg, SolvrinColor offSlot,
                                        SolvrinColor onSlot)
{
    // Body and rim name no literals, so a theme change does not recolour them.
    const ButtonLayerDef bg (svg.bg, svg.bgSize, 1.0f);
    const ButtonLayerDef out (svg.out, svg.outSize, 1.0f);
    const ButtonLayerDef off (svg.off, svg.offSize, "off", {BD::RED_DARK}, {slot (offSlot)}, 1.0f);
    // Built with 0.0 where the other layers have 1.0, as it is the layer that bypass hides.
    const ButtonLayerDef on (svg.on, svg.onSize, "on", {BD::RED}, {slot (onSlot)}, 0.0f);
    // The position of a stack is the button's state: the first is off, the second on. The dark
    // lamp is in both, so something remains visible when the lit lamp is hidden.
    return BD_AssetManager::getInstance()->createButtonAsset (name, {{bg, out, off}, {bg, off, on}});
}

// One set of artwork for Compensate, Focus Listen, linked and unlinked; only the colour slots
// passed with it tell them apart.
const ButtonSvgs roundButton{BinaryData::button_round_med_bg_0_svg,  BinaryData::button_round_med_bg_0_svgSize,
                             BinaryData::button_round_med_out_1_svg, BinaryData::button_round_med_out_1_svgSize,
                             BinaryData::button_round_med_off_2_svg, BinaryData::button_round_med_off_2_svgSize,
                             BinaryData::button_round_med_on_3_svg,  BinaryData::button_round_med_on_3_svgSize};

/** Mid/side: off, both lit, mid lit, side lit; the centre lamp is mid, the ring side. */
std::shared_ptr<BD_Asset> msButton (const juce::String& name)
{
    using namespace BinaryData;
    const ButtonLayerDef bg (button_ms_bg_0_svg, button_ms_bg_0_svgSize, 1.0f);
    const ButtonLayerDef out (button_ms_out_1_svg, button_ms_out_1_svgSize, 1.0f);
    // In all four lamp layers the blue literal belongs to mid and the purple one to side; the dark
    // variant marks the unlit part.
    const ButtonLayerDef off (button_ms_off_2_svg, button_ms_off_2_svgSize, "off", {BD::BLUE_DARK, BD::PURPLE_DARK},
                              {slot (COL_MS_MID_OFF), slot (COL_MS_SIDE_OFF)}, 1.0f);
    const ButtonLayerDef both (button_ms_on_3_svg, button_ms_on_3_svgSize, "on", {BD::BLUE, BD::PURPLE},
                               {slot (COL_MS_MID_ON), slot (COL_MS_SIDE_ON)}, 0.0f);
    // The lit part takes its ON slot and the other its OFF slot, so here BLUE is mid on and
    // PURPLE_DARK is side off.
    const ButtonLayerDef mid (button_ms_m_on_3_svg, button_ms_m_on_3_svgSize, "m_on", {BD::BLUE, BD::PURPLE_DARK},
                              {slot (COL_MS_MID_ON), slot (COL_MS_SIDE_OFF)}, 0.0f);
    const ButtonLayerDef side (button_ms_s_on_3_svg, button_ms_s_on_3_svgSize, "s_on", {BD::BLUE_DARK, BD::PURPLE},
                               {slot (COL_MS_MID_OFF), slot (COL_MS_SIDE_ON)}, 0.0f);
    // The panel turns stack positions into channel modes: stack 1 (both) is mode 2, stack 2 (mid)
    // is 3 and stack 3 (side) is 4. Reordering the stacks would make a click select a mode other
    // than the one shown.
    return BD_AssetManager::getInstance()->createButtonAsset (
        name, {{bg, out, off}, {bg, off, both}, {bg, off, mid}, {bg, off, side}});
}

std::shared_ptr<BD_Asset> toolbarButton (const juce::String& name, const char* offSvg, int offSize, const char* offName,
                                         const char* onSvg, int onSize, const char* onName)
{
    // A single pair of lists serves both the off and the on image: YELLOW goes to the first slot,
    // YELLOW_DARK to the second.
    return BD_AssetManager::getInstance()->createToolbarButtonAsset_2 (
        name, offSvg, offSize, offName, onSvg, onSize, onName, {BD::YELLOW, BD::YELLOW_DARK},
        {slot (COL_TOOLBAR_ON), slot (COL_TOOLBAR_ON_DARK)}, 0.5f);
}
} // namespace

//==============================================================================
BD_Solvrin_Assets::BD_Solvrin_Assets() : BD_Solvrin_Assets (DeferInit{})
{
    // The delegated constructor has finished by now, so the object counts as constructed and its
    // destructor would run if init() threw.
    init();
}

// Leaves the asset pointers null and allAssets empty, so the loops in applyTheme() and the
// destructor have nothing to visit.
BD_Solvrin_Assets::BD_Solvrin_Assets (DeferInit)
    : backgroundColour (BD::BG), accentColour (BD::YELLOW), primaryColour (BD::RED)
{
}

BD_Solvrin_Assets::~BD_Solvrin_Assets()
{
    // The list holds addresses of the members, so this empties the members themselves and not
    // copies of them.
    for (auto* member : allAssets)
        member->reset();

    // The manager is shared by every editor of the process; whoever still holds
    // assets keeps them through its own pointers, and the next init() of any
    // table builds a new manager.
    BD_AssetManager::deleteInstance();
}

void BD_Solvrin_Assets::init()
{
    using namespace BinaryData;

    knob_freq = bigKnob ("knob_freq", {COL_FREQ_ARC_LEFT, COL_FREQ_ARC_END, COL_FREQ_ARC_RIGHT, COL_FREQ_RING,
                                       COL_FREQ_POINTER_FILL, COL_FREQ_POINTER_OUTLINE});
    knob_q = mediumKnob ("knob_q");
    knob_depth = bigKnob ("knob_depth", {COL_DEPTH_ARC_LEFT, COL_DEPTH_ARC_END, COL_DEPTH_ARC_RIGHT, COL_DEPTH_RING,
                                         COL_DEPTH_POINTER_FILL, COL_DEPTH_POINTER_OUTLINE});

    button_active =
        switchButton ("button_active",
                      {button_rect_big_bg_0_svg, button_rect_big_bg_0_svgSize, button_rect_big_out_1_svg,
                       button_rect_big_out_1_svgSize, button_rect_big_off_2_svg, button_rect_big_off_2_svgSize,
                       button_rect_big_on_3_svg, button_rect_big_on_3_svgSize},
                      COL_ACTIVE_OFF, COL_ACTIVE_ON);
    button_compensate = switchButton ("button_compensate", roundButton, COL_COMPENSATE_OFF, COL_COMPENSATE_ON);
    button_focus_listen = switchButton ("button_focus_listen", roundButton, COL_FOCUS_OFF, COL_FOCUS_ON);
    button_lr_linked = switchButton ("button_lr_linked", roundButton, COL_LINKED_OFF, COL_LINKED_ON);
    button_lr_unlinked = switchButton ("button_lr_unlinked", roundButton, COL_UNLINKED_OFF, COL_UNLINKED_ON);
    button_ms = msButton ("button_ms");

    button_delta = toolbarButton ("button_delta", delta_toolbar_off_svg, delta_toolbar_off_svgSize, "delta_toolbar_off",
                                  delta_toolbar_on_svg, delta_toolbar_on_svgSize, "delta_toolbar_on");
    button_theme = toolbarButton ("button_theme", theme_toolbar_off_svg, theme_toolbar_off_svgSize, "theme_toolbar_off",
                                  theme_toolbar_on_svg, theme_toolbar_on_svgSize, "theme_toolbar_on");
    button_oversampling =
        toolbarButton ("button_oversampling", oversampling_toolbar_off_svg, oversampling_toolbar_off_svgSize,
                       "oversampling_toolbar_off", oversampling_toolbar_on_svg, oversampling_toolbar_on_svgSize,
                       "oversampling_toolbar_on");

    // Assigned rather than appended, so a repeated init() still leaves twelve entries. The
    // addresses point into this object, which cannot be copied.
    allAssets = {&knob_freq,         &knob_q,
                 &knob_depth,        &button_active,
                 &button_compensate, &button_focus_listen,
                 &button_lr_linked,  &button_lr_unlinked,
                 &button_ms,         &button_delta,
                 &button_theme,      &button_oversampling};

    knob_freq->setCoreBounds (Bounds::knob_freq);
    knob_q->setCoreBounds (Bounds::knob_q);
    knob_depth->setCoreBounds (Bounds::knob_depth);
    button_active->setCoreBounds (Bounds::button_active);
    button_compensate->setCoreBounds (Bounds::button_compensate);
    button_focus_listen->setCoreBounds (Bounds::button_focus_listen);
    button_lr_linked->setCoreBounds (Bounds::button_lr_linked);
    button_lr_unlinked->setCoreBounds (Bounds::button_lr_unlinked);
    button_ms->setCoreBounds (Bounds::button_ms);
}

void BD_Solvrin_Assets::applyTheme (const BD_Theme<SolvrinColor>& theme)
{
    // Copied in place: the layers hold addresses of COLORS' slots. A theme of
    // another slot count is refused and COLORS stays as it is.
    COLORS.copyFrom (theme);

    // Read from COLORS and not from the argument, so after a refused theme these still agree with
    // the slots the layers use.
    backgroundColour = COLORS.getColor (COL_BACKGROUND);
    accentColour = COLORS.getColor (COL_TOOLBAR_ON);
    primaryColour = COLORS.getColor (COL_ACTIVE_ON);

    // Must follow the copy, since the layers read their colours through the slot addresses. An
    // empty member is skipped.
    for (auto* member : allAssets)
        if (*member != nullptr)
            for (auto& stack : (*member)->stacks)
                for (auto& layer : stack->layers)
                    layer->updateTheme();
}
