/*
 * Puts a UTF-8 check in front of the base editor's text insertion.
 */
#include "BetterTextEditor.h"

#include "OutsideText.h"

BetterTextEditor::BetterTextEditor (const juce::String& name) : juce::TextEditor (name, 0)
{
    setRepaintsOnMouseActivity (false);
}

void BetterTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}

void BetterTextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}

void BetterTextEditor::insertTextAtCaret (const juce::String& textToInsert)
{
    // Refused text is dropped whole, so the selection and caret stay as they were.
    if (OutsideText::isValid (textToInsert))
        juce::TextEditor::insertTextAtCaret (textToInsert);
}
