#pragma once

#include "BetterTextEditor.h"
#include "WindowOverlay.h"

class UberParamManager;

/**
    "CREATE USER PRESET": asks for the name of a new global user preset. The
    confirm button is enabled only for a name no preset in the preset box has,
    nor one on its way to the file (ignoring case; see
    UberParamManager::isPresetNameTaken); Return accepts any name that is not
    blank, and the editor refuses one on its way, told. A confirm stores the trimmed name as the
    submitted name, sends "<prefix>add" and then asks to be closed; the
    editor reads submittedName while it handles the action.

    Built by the editor and owned by its QBRDialog. Message thread only.
*/
class AddUserPresetOverlay : public WindowOverlay, public juce::ChangeListener, public juce::TextEditor::Listener
{
public:
    AddUserPresetOverlay (const juce::String& title, UberParamManager* manager);
    ~AddUserPresetOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void setScale (float s) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** Confirm disabled, submitted name and field emptied. */
    void reset();
    /** Puts a name into the field without a change notification. */
    void setSuggestedPresetName (const juce::String& name);

    BetterTextEditor nameEditor { "presetNameEditor" };
    juce::TextButton confirmButton { "Create preset" };
    juce::TextButton cancelButton { "Cancel" };
    juce::String submittedName;
    juce::String actionPrefix { "addUserPresetOverlay_" };

protected:
    /** Whether the confirm button accepts the field's text. */
    virtual bool accepts (const juce::String& text) const;

    UberParamManager* manager;
    juce::String bodyText { "You are about to create a new global user preset." };

private:
    void confirm();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddUserPresetOverlay)
};
