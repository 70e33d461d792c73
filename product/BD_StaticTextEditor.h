#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A read-only text field for the settings sections' status and info texts:
    no caret, normal arrow cursor, and the mouse can neither select its text
    nor give it focus. Message thread only. */
class BD_StaticTextEditor : public juce::TextEditor
{
public:
    BD_StaticTextEditor();

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_StaticTextEditor)
};
