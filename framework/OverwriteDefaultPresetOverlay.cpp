/*
 * Builds a two-button confirmation on WindowOverlay and reports the answer by broadcast. Both
 * buttons send a change message, but only confirming sends the action message, so a listener tells
 * the two answers apart by that action. This class saves nothing itself.
 */
#include "OverwriteDefaultPresetOverlay.h"

#include "PresetDialogLayout.h"

OverwriteDefaultPresetOverlay::OverwriteDefaultPresetOverlay (const juce::String& t) : WindowOverlay (t)
{
    PresetDialogLayout::setUpButton (confirmButton, *this);
    PresetDialogLayout::setUpButton (cancelButton, *this);
    setSize (scaled (330.5f), scaled (140.5f));
}

void OverwriteDefaultPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    PresetDialogLayout::drawBody (g, *this, "You are about to overwrite the default preset. Are you sure?\n(the default preset can be reset to factory any time).");
}

void OverwriteDefaultPresetOverlay::resized()
{
    WindowOverlay::resized();
    panelLookAndFeel.scale = scale;
    PresetDialogLayout::placeWideButtons (confirmButton, cancelButton, *this);
}

void OverwriteDefaultPresetOverlay::buttonClicked (juce::Button* b)
{
    WindowOverlay::buttonClicked (b);

    if (b == &confirmButton)
    {
        sendActionMessage ("overwriteDefaultPresetOverlay_overwrite");
        sendChangeMessage();
    }
    else if (b == &cancelButton)
    {
        sendChangeMessage();
    }
}

// Works from the same fixed 330.5 by 140.5 as the constructor, not from the current size, so
// rounding does not build up over repeated changes.
void OverwriteDefaultPresetOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    setSize (scaled (330.5f), scaled (140.5f));
}

void OverwriteDefaultPresetOverlay::reset()
{
    confirmButton.setEnabled (false);
}
