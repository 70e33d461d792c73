#pragma once

#include "BD_SettingsOverlay.h"
#include "QuillonBraeLabsEditor.h"

/**
    Fills an empty settings frame with the product's sections, in order:
    Sliders, Drawing, Processing, (AAX Maintenance, under the AAX wrapper only),
    Local Data, Updates, Help, About; each body styled with the dialog theme and
    given a rescale callback. The brand editor's settings opener calls build;
    tests call it with a real processor and editor.

    Message thread only. Processor and editor may be null: the sections then
    show their defaults and do nothing.
*/
class BD_SettingsContent
{
public:
    /** The dialog's colours from the product theme's background and primary colour. */
    static BD_SettingsTheme makeDialogTheme (juce::Colour background, juce::Colour primary);

    /** Adds every section to `overlay` at the dialog scale, styled with `theme`. */
    static void build (BD_SettingsOverlay& overlay, QuillonBraeLabsAudioProcessor* processor,
                       QuillonBraeLabsEditor* editor, const BD_SettingsTheme& theme, float dialogScale);

    /** Lines of the AAX note: (line breaks + 1) + extra lines of 60 characters. */
    static int textBlockLines (const juce::String& text);

private:
    BD_SettingsContent() = delete;
};
