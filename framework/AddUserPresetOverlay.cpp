/*
 * Collects a preset name and hands it to the owner through submittedName and two messages. Each
 * edit by the user sets the confirm button through accepts(), while that button and Return both
 * lead to confirm(). Cancelling sends the change message alone, so no name is submitted.
 */
#include "AddUserPresetOverlay.h"

#include "FontManager.h"
#include "PresetDialogLayout.h"
#include "PresetNameRules.h"
#include "UberParamManager.h"

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& t, UberParamManager* m)
    : WindowOverlay (t), manager (m)
{
    PresetDialogLayout::setUpNameField (nameEditor, *this);
    nameEditor.addListener (this);
    PresetDialogLayout::setUpButton (confirmButton, *this);
    PresetDialogLayout::setUpButton (cancelButton, *this);
    confirmButton.setEnabled (false);
    nameEditor.setFont (FontManager::getInstance()->getRegularFont (14.0f * scale, false));
    setSize (scaled (360.5f), scaled (140.5f));
}

AddUserPresetOverlay::~AddUserPresetOverlay()
{
    nameEditor.removeListener (this);
}

void AddUserPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    PresetDialogLayout::drawBody (g, *this, bodyText);
    PresetDialogLayout::drawFieldLabel (g, *this, "New preset name:");
}

void AddUserPresetOverlay::resized()
{
    WindowOverlay::resized();
    panelLookAndFeel.scale = scale;
    PresetDialogLayout::placeNameField (nameEditor, *this);
    PresetDialogLayout::placeWideButtons (confirmButton, cancelButton, *this);
}

void AddUserPresetOverlay::setScale (float s)
{
    // Must come first, as the font and size below are computed from the new scale.
    WindowOverlay::setScale (s);
    nameEditor.setFont (FontManager::getInstance()->getRegularFont (14.0f * scale, false));
    // setFont() covers only text added from now on; this restyles what the field already holds.
    nameEditor.applyFontToAllText (nameEditor.getFont());
    setSize (scaled (360.5f), scaled (140.5f));
}

bool AddUserPresetOverlay::accepts (const juce::String& text) const
{
    return PresetNameRules::canCreatePreset (text, *manager);
}

void AddUserPresetOverlay::textEditorTextChanged (juce::TextEditor&)
{
    confirmButton.setEnabled (accepts (nameEditor.getText()));
}

void AddUserPresetOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (PresetNameRules::usableName (nameEditor.getText()).isNotEmpty())
        confirm();
}

void AddUserPresetOverlay::buttonClicked (juce::Button* b)
{
    WindowOverlay::buttonClicked (b);

    if (b == &confirmButton)
        confirm();
    else if (b == &cancelButton)
        sendChangeMessage();
}

void AddUserPresetOverlay::confirm()
{
    // Stored before the messages go out. JUCE delivers them later from the message loop, so the
    // name must stay unchanged until the action has been handled.
    submittedName = PresetNameRules::usableName (nameEditor.getText());
    sendActionMessage (actionPrefix + "add");
    sendChangeMessage();
}

void AddUserPresetOverlay::reset()
{
    // Set by hand, because the silent setText() below does not reach textEditorTextChanged().
    confirmButton.setEnabled (false);
    submittedName = {};
    nameEditor.setText ({}, false);
}

void AddUserPresetOverlay::setSuggestedPresetName (const juce::String& name)
{
    // The confirm button keeps its present state until the user edits the text.
    nameEditor.setText (name, false);
}
