/*
 * Makes a JUCE text editor display-only through settings applied once at construction.
 */
#include "BD_StaticTextEditor.h"

BD_StaticTextEditor::BD_StaticTextEditor() : juce::TextEditor (juce::String(), 0)
{
    setReadOnly (true);
    setCaretVisible (false);
    setSelectAllWhenFocused (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
