#pragma once

#include "BD_AssetManager.h"
#include "BD_Palette.h"
#include "Themes.h"

#include "KitFixtureData.h"

/** The test artwork (tests/kit/fixtures, embedded as KitFixtureData) built
    through the asset manager as the product builds its own: a five-layer knob
    in the Freq knob's slots, a two-state round button in the Compensate
    button's slots and a two-state toolbar button. Every call builds new assets
    (replacing the cached ones of the same name). */
namespace KitFixtures
{
inline const juce::Colour* slot (SolvrinColor s)
{
    return COLORS.getColorPtr (s);
}

inline std::shared_ptr<BD_Asset> makeKnob (const juce::String& name = "knob")
{
    using namespace KitFixtureData;
    return BD_AssetManager::getInstance()->createKnobAsset (
        name, knob_face_svg, knob_face_svgSize, "face", {BD::REPLACE1, BD::REPLACE2, BD::REPLACE3},
        {slot (COL_FREQ_ARC_LEFT), slot (COL_FREQ_ARC_END), slot (COL_FREQ_ARC_RIGHT)}, 1.0f, knob_pointer_svg,
        knob_pointer_svgSize, "ring", {BD::REPLACE1, BD::REPLACE2}, {slot (COL_FREQ_RING), slot (COL_FREQ_RING)}, 1.0f,
        knob_pointer_svg, knob_pointer_svgSize, "ring again", {BD::REPLACE1, BD::REPLACE2},
        {slot (COL_FREQ_POINTER_FILL), slot (COL_FREQ_POINTER_OUTLINE)}, 0.0f, knob_body_svg, knob_body_svgSize, "body",
        1.0f, knob_marker_svg, knob_marker_svgSize, "marker", {}, {}, 1.0f);
}

inline std::shared_ptr<BD_Asset> makeButton (const juce::String& name = "button")
{
    using namespace KitFixtureData;
    const ButtonLayerDef off (button_off_svg, button_off_svgSize, "off", {BD::RED_DARK}, {slot (COL_COMPENSATE_OFF)},
                              1.0f);
    const ButtonLayerDef on (button_on_svg, button_on_svgSize, "on", {BD::RED}, {slot (COL_COMPENSATE_ON)}, 0.0f);
    return BD_AssetManager::getInstance()->createButtonAsset (name, {{off}, {off, on}});
}

inline std::shared_ptr<BD_Asset> makeToolbarButton (const juce::String& name = "toolbar")
{
    using namespace KitFixtureData;
    return BD_AssetManager::getInstance()->createToolbarButtonAsset_2 (name, toolbar_off_svg, toolbar_off_svgSize,
                                                                       "off", toolbar_on_svg, toolbar_on_svgSize, "on",
                                                                       {BD::YELLOW}, {slot (COL_TOOLBAR_ON)}, 0.5f);
}

/** Steps a fade's timer until it stops (at most `limit` steps); returns the step count. */
inline int stepUntilStopped (BD_LinearFade_Timer& fade, int limit = 1000)
{
    int steps = 0;
    while (fade.isTimerRunning() && steps < limit)
    {
        fade.timerCallback();
        ++steps;
    }
    return steps;
}

/** Puts Classic back into the live theme when a test that changes it ends. */
struct RestoreClassic
{
    ~RestoreClassic() { COLORS.copyFrom (Themes::createClassic()); }
};
} // namespace KitFixtures
