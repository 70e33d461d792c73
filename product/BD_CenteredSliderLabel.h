#pragma once

#include "OutsideTextLabel.h"

/** The value box of the settings dialog's sliders: its editor is centred like
    the label and, like every value box, takes in only UTF-8 text. Made and
    owned by the slider (BD_SettingsLF::createSliderTextBox). */
class BD_CenteredSliderLabel : public OutsideTextLabel
{
public:
    BD_CenteredSliderLabel() = default;

    void editorShown (juce::TextEditor* textEditor) override
    {
        OutsideTextLabel::editorShown (textEditor);
        if (textEditor != nullptr)
            textEditor->setJustification (juce::Justification::centred);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_CenteredSliderLabel)
};
