/*
 * Asks whether the default preset should go back to the factory setting and passes the answer on
 * by broadcast. It reverts nothing itself: whoever listens for the action message must do that.
 */
#include "RevertDefaultPresetOverlay.h"

#include "PresetDialogLayout.h"

RevertDefaultPresetOverlay::RevertDefaultPresetOverlay (const juce::String& t) : WindowOverlay (t)
{
    PresetDialogLayout::setUpButton (confirmButton, *this);
    PresetDialogLayout::setUpButton (cancelButton, *this);
    setSize (scaled (360.5f), scaled (140.5f));
}

void RevertDefaultPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    PresetDialogLayout::drawBody (g, *this, "You are about to revert your default preset back to the factory setting, are you sure?");
}

void RevertDefaultPresetOverlay::resized()
{
    WindowOverlay::resized();
    panelLookAndFeel.scale = scale;
    PresetDialogLayout::placeQuestionButtons (confirmButton, cancelButton, *this);
}

void RevertDefaultPresetOverlay::buttonClicked (juce::Button* b)
{
    WindowOverlay::buttonClicked (b);

    if (b == &confirmButton)
    {
        // Both answers end in the same change message, so this action is the only thing that tells
        // a confirmation from a cancel.
        sendActionMessage ("revertDefaultPresetOverlay_revert");
        sendChangeMessage();
    }
    else if (b == &cancelButton)
    {
        sendChangeMessage();
    }
}

void RevertDefaultPresetOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    setSize (scaled (360.5f), scaled (140.5f));
}

