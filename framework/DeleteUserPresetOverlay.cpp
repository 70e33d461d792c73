/*
 * Asks a yes or no question about one preset and reports the answer by messages; nothing is
 * deleted here. reset() has to run before the overlay is shown, since paint() builds the question
 * from the stored name.
 */
#include "DeleteUserPresetOverlay.h"

#include "PresetDialogLayout.h"

DeleteUserPresetOverlay::DeleteUserPresetOverlay (const juce::String& t) : WindowOverlay (t)
{
    PresetDialogLayout::setUpButton (confirmButton, *this);
    PresetDialogLayout::setUpButton (cancelButton, *this);
    setSize (scaled (320.5f), scaled (110.5f));
}

void DeleteUserPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    PresetDialogLayout::drawBody (g, *this, "You are about to delete \"" + presetName + "\", are you sure?");
}

void DeleteUserPresetOverlay::resized()
{
    WindowOverlay::resized();
    panelLookAndFeel.scale = scale;
    PresetDialogLayout::placeQuestionButtons (confirmButton, cancelButton, *this);
}

void DeleteUserPresetOverlay::buttonClicked (juce::Button* b)
{
    WindowOverlay::buttonClicked (b);

    if (b == &confirmButton)
    {
        // The text carries neither index nor name; both stay in the public fields that reset()
        // filled. The change message follows for both answers, so Cancel differs only by lacking
        // this action.
        sendActionMessage ("deleteUserPresetOverlay_delete");
        sendChangeMessage();
    }
    else if (b == &cancelButton)
    {
        sendChangeMessage();
    }
}

void DeleteUserPresetOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    setSize (scaled (320.5f), scaled (110.5f));
}

void DeleteUserPresetOverlay::reset (int index, const juce::String& name)
{
    presetIndex = index;
    presetName = name;
    // The name is drawn by paint(), so a new one shows only after a repaint.
    repaint();
}
