/*
 * Lets the user type a new name for one plug-in instance and hands it to the processor. A text
 * change rechecks the trimmed name to switch the confirm button, and both that button and the
 * Return key lead to changeName, which stores the name and then sends the messages. Cancel sends
 * just the change message.
 */
#include "EditInstanceNameOverlay.h"

#include "FontManager.h"
#include "PresetDialogLayout.h"
#include "PresetNameRules.h"
#include "QuillonBraeLabsProcessor.h"

EditInstanceNameOverlay::EditInstanceNameOverlay (const juce::String& t, QuillonBraeLabsAudioProcessor* p)
    : WindowOverlay (t), processor (p)
{
    PresetDialogLayout::setUpNameField (nameEditor, *this);
    nameEditor.addListener (this);
    PresetDialogLayout::setUpButton (confirmButton, *this);
    PresetDialogLayout::setUpButton (cancelButton, *this);
    nameEditor.setFont (FontManager::getInstance()->getRegularFont (14.0f * scale, false));
    // Asks for a change message, so the listener has to be added first; processor is already used
    // here and must not be null.
    nameEditor.setText (processor->getInstanceName(), true);
    setSize (scaled (360.5f), scaled (140.5f));
}

EditInstanceNameOverlay::~EditInstanceNameOverlay()
{
    nameEditor.removeListener (this);
}

void EditInstanceNameOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    PresetDialogLayout::drawBody (g, *this, "Rename this specific plugin instance.");
    PresetDialogLayout::drawFieldLabel (g, *this, "Instance name:");
}

void EditInstanceNameOverlay::resized()
{
    WindowOverlay::resized();
    panelLookAndFeel.scale = scale;
    PresetDialogLayout::placeNameField (nameEditor, *this);
    PresetDialogLayout::placeWideButtons (confirmButton, cancelButton, *this);
}

void EditInstanceNameOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    nameEditor.setFont (FontManager::getInstance()->getRegularFont (14.0f * scale, false));
    // setFont applies to text added later; the text already in the field has to be converted
    // separately.
    nameEditor.applyFontToAllText (nameEditor.getFont());
    setSize (scaled (360.5f), scaled (140.5f));
}

void EditInstanceNameOverlay::textEditorTextChanged (juce::TextEditor&)
{
    // Checked as it will be applied: trimmed, and blanks alone are no name.
    const auto name = PresetNameRules::usableName (nameEditor.getText());
    confirmButton.setEnabled (name.isNotEmpty() && processor->isInstanceNameUnique (name));
}

void EditInstanceNameOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (PresetNameRules::usableName (nameEditor.getText()).isNotEmpty())
        changeName();
}

void EditInstanceNameOverlay::buttonClicked (juce::Button* b)
{
    WindowOverlay::buttonClicked (b);

    if (b == &confirmButton)
        changeName();
    else if (b == &cancelButton)
        sendChangeMessage();
}

void EditInstanceNameOverlay::changeName()
{
    const auto name = PresetNameRules::usableName (nameEditor.getText());
    if (name.isEmpty())
        return;

    // Set before either message goes out, so a receiver that asks the processor finds the new
    // name.
    processor->setInstanceName (name, false);
    sendActionMessage ("editInstanceNamerOverlay_rename");
    sendChangeMessage();
}

void EditInstanceNameOverlay::reset()
{
    confirmButton.setEnabled (false);
    // No change message is requested, so textEditorTextChanged does not run for this and the
    // button is disabled by hand above.
    nameEditor.setText ({}, false);
}
