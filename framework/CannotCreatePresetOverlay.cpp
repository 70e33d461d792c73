/*
 * Lays out and paints a fixed notice with one button on top of the WindowOverlay base, whose
 * handler runs first in each override. A click on the button ends in a change message, which is
 * all this class reports.
 */
#include "CannotCreatePresetOverlay.h"

#include "PresetDialogLayout.h"

CannotCreatePresetOverlay::CannotCreatePresetOverlay (const juce::String& t) : WindowOverlay (t)
{
    PresetDialogLayout::setUpButton (okButton, *this);
    // Comes after the button is set up, because a size change runs resized(), which places it.
    setSize (scaled (320.5f), scaled (110.5f));
}

void CannotCreatePresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    PresetDialogLayout::drawBody (g, *this,
                                  "All available preset slots are already in use. You'll have to delete at least one "
                                  "preset before creating a new one.");
}

void CannotCreatePresetOverlay::resized()
{
    WindowOverlay::resized();
    panelLookAndFeel.scale = scale;
    // Anchored to the bottom right: the button's right and bottom edges each end one margin inside
    // the panel.
    okButton.setBounds (getWidth() - margin - scaled (80.5f), getHeight() - margin - scaled (22.5f), scaled (80.5f),
                        scaled (22.5f));
}

void CannotCreatePresetOverlay::buttonClicked (juce::Button* b)
{
    WindowOverlay::buttonClicked (b);

    if (b == &okButton)
        sendChangeMessage();
}

void CannotCreatePresetOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    setSize (scaled (320.5f), scaled (110.5f));
}
