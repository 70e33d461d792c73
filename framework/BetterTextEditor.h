#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The text field of the framework's dialogs. Gaining the focus runs the same
    code as losing it, so the base editor's own focus-gained handling (which
    would select or move the caret) never runs for this field.

    A paste hands the clipboard's bytes to insertTextAtCaret as another
    program put them there: text whose bytes are not UTF-8 (OutsideText) is
    refused before the field's input restrictions or anything else walk it.
    Message thread only.
*/
class BetterTextEditor : public juce::TextEditor
{
public:
    explicit BetterTextEditor (const juce::String& name = {});

    void focusLost (FocusChangeType cause) override;
    void focusGained (FocusChangeType cause) override;
    void insertTextAtCaret (const juce::String& textToInsert) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterTextEditor)
};
