#pragma once

#include "BetterTextEditor.h"
#include "LfTextEditor.h"
#include "WindowOverlay.h"

/**
    The "Share State..." dialog: shows the share code of the live state, lets
    the user add an optional preset name to it, and copies it to the
    clipboard or hands it to the e-mail program in a prepared message.

    A named code carries `_preset_name` as the element's first attribute;
    changing the name replaces it and clearing the name removes it, so the
    code always holds at most one. The clipboard and the mail opener are the
    editor services', so tests can record them.

    Sends no action string: the dialog's close button or a click outside
    closes it. Built by the editor and owned by its QBRDialog. Message thread only.
*/
class SharePresetOverlay : public WindowOverlay, public juce::TextEditor::Listener
{
public:
    explicit SharePresetOverlay (const juce::String& title);
    ~SharePresetOverlay() override;

    /** Takes the share code to show; empties the name field without a notification. */
    void reset (const juce::String& code);

    /** The code with the name field's text as its `_preset_name` (none while the field is empty). */
    juce::String getPreset() const;

    /** The code with `name` as its only `_preset_name` (as typed, blanks
        kept), or without one when name is no preset name (PresetNameRules:
        empty or blanks only, or with characters a name cannot hold, none of
        which would need escaping in XML). */
    static juce::String withPresetName (const juce::String& code, const juce::String& name);

    /** The mailto link that carries the code (no address, a subject and a body). */
    static juce::URL createMailUrl (const juce::String& code);

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void buttonClicked (juce::Button* b) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setScale (float s) override;

    LfTextEditor codeLookAndFeel;
    juce::TextButton copyButton { "Copy to Clipboard" };
    juce::TextButton emailButton { "Share via e-mail" };
    juce::TextEditor codeField;
    BetterTextEditor nameField { "presetNameEditor" };
    juce::String code;

private:
    void applyScaleToFields();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharePresetOverlay)
};
