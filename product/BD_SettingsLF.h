#pragma once

#include "BD_SettingsTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The flat, dark look of the settings dialog's sections: thin rounded outlines
    in the dim colour that turn to the accent when hovered or on, a faint accent
    fill for buttons that are on, the brand's embedded faces, no bevels.

    Toggle buttons come in three styles: a radio circle (component property
    "bd_style" = "radio_circle"), a box button (member of a radio group) and a
    check box. Sizes are design values times `scale`.

    Owned by the settings frame; the sections point at it. Message thread only.
*/
class BD_SettingsLF : public juce::LookAndFeel_V4
{
public:
    BD_SettingsLF() = default;
    ~BD_SettingsLF() override = default;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Line thickness and outline inset: 1.5 x scale. */
    float inset() const noexcept { return 1.5f * scale; }

    float scale = 1.0f;
    BD_SettingsTheme theme;

private:
    void drawBoxButton (juce::Graphics&, juce::Component&, bool on, bool lit) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_SettingsLF)
};
