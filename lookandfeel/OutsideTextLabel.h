#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A label whose editor takes in only UTF-8 text: the value box of a slider.

    A paste into a juce::TextEditor hands the clipboard's bytes to
    insertTextAtCaret as another program put them there, and JUCE's string
    walks read past the end of a cut sequence. The editor this label makes
    refuses, through the outside-text gate (OutsideText), any inserted text
    whose bytes are not UTF-8, before its input filter or anything else walks
    them. Typed keys are always text and pass.

    Made by the look-and-feels' createSliderTextBox and owned by the slider.
    Message thread only.
*/
class OutsideTextLabel : public juce::Label
{
public:
    OutsideTextLabel() = default;

    /** juce::Label's editor, with the gate as its input filter. */
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutsideTextLabel)
};
