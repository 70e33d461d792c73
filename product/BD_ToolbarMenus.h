#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class QuillonBraeLabsAudioProcessor;
class UberParamManager;

/**
    The theme and oversampling menus of the product toolbar: what they list and
    what a choice does. The editor shows them anchored to its toolbar buttons
    and calls the result handlers from the menus' asynchronous callbacks (only
    while it still exists), then sets its button back to off.

    The theme menu lists the ten themes with colour swatches and ticks the one
    stored under "theme"/"selected"; a choice stores the name and assigns it to
    the shared theme value, which tells every open editor. The oversampling
    menu lists the first `count` Quality steps, ticks the current one, marks
    the one stored under "oversampling"/"default" with " (default)" and offers
    "Set as Default".

    Stateless; message thread only.
*/
struct BD_ToolbarMenus
{
    static constexpr int firstThemeId = 1001;
    static constexpr int firstQualityId = 2001;
    static constexpr int setDefaultId = 2010;

    //==============================================================================
    /** The stored theme name; "Classic" when missing or empty. */
    static juce::String readSelectedTheme (UberParamManager& manager);

    /** The swatch colours of the theme at a menu index 0-9 (none for any other index). */
    static std::vector<juce::Colour> themeSwatches (int index);

    /** Header "Color Themes" and one swatch row per theme (ids 1001-1010),
        ticked where the name equals currentName exactly; the rows are drawn at
        `scale` with the tick shape of tickLookAndFeel. */
    static juce::PopupMenu createThemeMenu (const juce::String& currentName, float scale,
                                            juce::LookAndFeel* tickLookAndFeel);

    /** The theme name of a menu result, empty for anything but 1001-1010. */
    static juce::String themeForResult (int id);

    /** A theme chosen: stored and assigned to the shared value. Returns the
        name, or an empty text when the result chose no theme (nothing done). */
    static juce::String handleThemeResult (int id, UberParamManager& manager, juce::Value& themeValue);

    //==============================================================================
    /** "Off", "Normal", "High", "Ultra". */
    static juce::StringArray qualityNames();

    /** The stored default Quality step (leading integer of the text, 0 when it
        has none), or -1 when nothing is stored. */
    static int readDefaultQuality (UberParamManager& manager);

    /** Header "Oversampling Quality", the first `count` steps (ids 2001...)
        with `current` ticked and " (default)" after defaultStep, a separator
        and "Set as Default" (2010). */
    static juce::PopupMenu createOversamplingMenu (int count, int current, int defaultStep);

    /** A step chosen: Quality set as an editor change (host, undo and the
        latency follow). "Set as Default": the current step stored. Anything
        else does nothing. */
    static void handleOversamplingResult (int id, int count, QuillonBraeLabsAudioProcessor& processor);
};
