#pragma once

#include "BetterTextEditor.h"
#include "PresetNameRules.h"
#include "WindowOverlay.h"

/**
    The measures the preset dialogs share (design units times the panel's
    scale, each truncated): the name field and its label, and the two button
    rows (confirm with cancel to its left).
*/
namespace PresetDialogLayout
{
/** Restricts a name field to preset names, gives it the panel's look and
    font, and makes it where the dialog's keys go when it opens. */
inline void setUpNameField (BetterTextEditor& field, WindowOverlay& panel)
{
    field.setLookAndFeel (&panel.panelLookAndFeel);
    field.setWantsKeyboardFocus (true);
    field.setInputRestrictions (PresetNameRules::maxLength, PresetNameRules::allowedCharacters);
    // One line in a field barely taller than the font: centred, or the
    // descenders are cut off.
    field.setJustification (juce::Justification::centredLeft);
    panel.addAndMakeVisible (field);
    panel.typingField = &field;
}

/** The name field right of its label, at y 66.5. */
inline void placeNameField (BetterTextEditor& field, const WindowOverlay& panel)
{
    const int w = panel.getWidth();
    field.setBounds (w - panel.margin - panel.scaled (232.5f), panel.scaled (66.5f), panel.scaled (230.5f),
                     panel.scaled (20.5f));
}

/** The wide row of the name dialogs and the default-state dialog. */
inline void placeWideButtons (juce::Button& confirm, juce::Button& cancel, const WindowOverlay& panel)
{
    const int w = panel.getWidth(), h = panel.getHeight();
    const int y = h - panel.scaled (13.5f) - panel.scaled (25.5f);
    confirm.setBounds (w - panel.margin - panel.scaled (120.5f), y, panel.scaled (120.5f), panel.scaled (26.5f));
    cancel.setBounds (confirm.getX() - panel.scaled (2.5f) - panel.scaled (80.5f), y, panel.scaled (80.5f),
                      panel.scaled (26.5f));
}

/** The row of the delete and revert questions. */
inline void placeQuestionButtons (juce::Button& confirm, juce::Button& cancel, const WindowOverlay& panel)
{
    const int w = panel.getWidth(), h = panel.getHeight();
    const int y = h - panel.margin - panel.scaled (23.5f);
    confirm.setBounds (w - panel.margin - panel.scaled (105.5f), y, panel.scaled (110.5f), panel.scaled (26.5f));
    cancel.setBounds (confirm.getX() - panel.scaled (2.5f) - panel.scaled (80.5f), y, panel.scaled (80.5f),
                      panel.scaled (26.5f));
}

/** Adds a button of the panel with its look and the panel as listener. */
inline void setUpButton (juce::Button& b, WindowOverlay& panel)
{
    b.setLookAndFeel (&panel.panelLookAndFeel);
    b.addListener (&panel);
    panel.addAndMakeVisible (b);
}

/** The body text at y 30.5, wrapped at the panel width less 30.5. */
inline void drawBody (juce::Graphics& g, WindowOverlay& panel, const juce::String& text)
{
    panel.drawMultiLineText (g, text, panel.margin, panel.scaled (30.5f), panel.getWidth() - panel.scaled (30.5f),
                             juce::Colours::black);
}

/** The label left of a name field. */
inline void drawFieldLabel (juce::Graphics& g, WindowOverlay& panel, const juce::String& text)
{
    panel.drawText (g, text, panel.margin, panel.scaled (67.5f), panel.scaled (110.5f), panel.scaled (21.5f), false,
                    juce::Justification::centredLeft, true, juce::Colours::black, 14.0f * panel.getScale());
}
} // namespace PresetDialogLayout
