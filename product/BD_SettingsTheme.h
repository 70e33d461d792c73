#pragma once

#include "BD_Palette.h"

/**
    The six colours of the settings dialog's flat look: section background,
    the fill of text buttons, text, dim text (idle outlines, secondary text),
    the accent (hover, on state, selection, scroll bar) and an outline grey.

    A plain value; the defaults are the brand's own, the dialog replaces them
    with colours taken from the current product theme when it is built.
*/
struct BD_SettingsTheme
{
    juce::Colour background = BD::BG;
    juce::Colour raisedBackground = BD::BG.brighter (0.08f);
    juce::Colour text = juce::Colours::white;
    juce::Colour dimText = juce::Colour (0xFFBBBABB);
    juce::Colour accent = juce::Colour (0xFFFFCC00);
    juce::Colour outline = juce::Colour (0xFF404040);
};
