#pragma once

#include "BD_SettingsSectionBody.h"
#include "QuillonBraeLabsEditor.h"

/**
    The "Sliders" section: how every knob reacts to the mouse. Velocity or
    linear dragging and the drag sensitivity are shared preferences of all the
    maker's plug-ins (saved to the shared file at once); swapping continuous
    and stepped buttons is a product setting ("sliderIncrement"/"mode").

    Without processor or editor the controls show their defaults and do
    nothing. Message thread only.
*/
class BD_SlidersSectionBody : public BD_SettingsSectionBody
{
public:
    BD_SlidersSectionBody (BD_SettingsLF* settingsLookAndFeel, QuillonBraeLabsAudioProcessor* processor,
                           QuillonBraeLabsEditor* editor);

    void resized() override;
    void restyle() override;

    QuillonBraeLabsAudioProcessor* processor = nullptr;
    QuillonBraeLabsEditor* editor = nullptr;

    juce::Label titleLabel{{}, "Continuous Drag"};
    juce::ToggleButton velocityToggle{"Velocity"};
    juce::ToggleButton linearToggle{"Linear"};
    juce::Label sensitivityLabel{{}, "Drag Sensitivity"};
    juce::Slider sensitivitySlider;
    juce::Label mouseLabel{{}, "Mouse Configuration"};
    juce::Label descriptionLabel;
    juce::ToggleButton swapToggle{"Swap continuous / stepped buttons"};

private:
    void modeClicked();
    void sensitivityChanged();
    void swapClicked();

    /** The stored swap setting: 1 swapped, 0 normal. */
    int storedIncrementMode() const;
    /** Sets a shared preference so that every reader sees a change. */
    void setPreference (int index, int value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_SlidersSectionBody)
};
