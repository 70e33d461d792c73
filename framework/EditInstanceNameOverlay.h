#pragma once

#include "BetterTextEditor.h"
#include "WindowOverlay.h"

class QuillonBraeLabsAudioProcessor;

/**
    "RENAME INSTANCE": renames this plug-in instance itself (the one dialog
    that acts without the editor). The confirm button is enabled only for a
    name no live instance has, this one included. Sends
    "editInstanceNamerOverlay_rename", which the editor ignores, and asks to be
    closed. Message thread only.
*/
class EditInstanceNameOverlay : public WindowOverlay, public juce::ChangeListener, public juce::TextEditor::Listener
{
public:
    EditInstanceNameOverlay (const juce::String& title, QuillonBraeLabsAudioProcessor* processor);
    ~EditInstanceNameOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void setScale (float s) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** Confirm disabled, field emptied. */
    void reset();
    /** Applies the field's name (trimmed) to the instance, then reports and closes. */
    void changeName();

    BetterTextEditor nameEditor;
    juce::TextButton confirmButton { "Rename Instance" };
    juce::TextButton cancelButton { "Cancel" };

private:
    QuillonBraeLabsAudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditInstanceNameOverlay)
};
