#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The value box of the settings dialog's sliders: its editor is centred like
    the label. Made and owned by the slider (BD_SettingsLF::createSliderTextBox). */
class BD_CenteredSliderLabel : public juce::Label
{
public:
    BD_CenteredSliderLabel() = default;

    void editorShown (juce::TextEditor* textEditor) override
    {
        juce::Label::editorShown (textEditor);
        if (textEditor != nullptr)
            textEditor->setJustification (juce::Justification::centred);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_CenteredSliderLabel)
};
