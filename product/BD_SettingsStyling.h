#pragma once

#include "BD_SettingsTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Styling helpers of the settings sections. Message thread only. */

/** Title labels: text colour, transparent background, brand bold at 15 x scale.
    Every caller passes bold = true; false gives the regular face. */
void bd_themeLabel (juce::Label& label, const BD_SettingsTheme& theme, float scale, bool bold);

/** Read-only texts: transparent background and outlines, accent selection and
    scroll thumb, the regular brand face at 13 x scale on all existing text. */
void bd_themeTextEditor (juce::TextEditor& editor, const BD_SettingsTheme& theme, float scale);

/** Text buttons: raised background, accent when on, text colour either way. */
void bd_themeTextButton (juce::TextButton& button, const BD_SettingsTheme& theme);

/** Toggles: text colour, accent tick, dim tick when disabled. */
void bd_themeToggle (juce::ToggleButton& toggle, const BD_SettingsTheme& theme);

/** For every direct child that is a button: repaint on mouse activity, no
    keyboard focus, and a click does not take it either. Grandchildren are
    left alone. */
void bd_enableHoverOnButtons (juce::Component& component);
