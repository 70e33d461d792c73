#include "SettingsOverlay.h"

SettingsOverlay::SettingsOverlay (const juce::String& t, juce::AudioProcessor::WrapperType, UberParamManager*,
                                  QuillonBraeLabsEditor* editor)
    : WindowOverlay (t), ownerEditor (editor)
{
    sensitivitySlider.setRange (1.0, 200.0, 1.0);
    framerateSlider.setRange (1.0, 100.0, 1.0);
    framerateSlider.setValue (100.0, juce::dontSendNotification);
    setSize (scaled (420.5f), scaled (300.5f));
}

void SettingsOverlay::reset (int sliderMode, int mouseSensitivity, int sliderIncrementMode, bool checkForUpdate, bool,
                             float uiScale, int, double, bool highestQualityRendering)
{
    linearToggle.setToggleState (sliderMode == 1, juce::dontSendNotification);
    velocityToggle.setToggleState (sliderMode != 1, juce::dontSendNotification);
    sensitivitySlider.setValue (mouseSensitivity, juce::dontSendNotification);
    invertToggle.setToggleState (sliderIncrementMode == 1, juce::dontSendNotification);
    mouseToggle.setToggleState (sliderIncrementMode != 1, juce::dontSendNotification);
    scale100Toggle.setToggleState (uiScale == 1.0f, juce::dontSendNotification);
    scale125Toggle.setToggleState (uiScale == 1.25f, juce::dontSendNotification);
    scale150Toggle.setToggleState (uiScale == 1.5f, juce::dontSendNotification);
    scale200Toggle.setToggleState (uiScale == 2.0f, juce::dontSendNotification);
    lookupsToggle.setToggleState (checkForUpdate, juce::dontSendNotification);
    highestQualityToggle.setToggleState (highestQualityRendering, juce::dontSendNotification);
}

void SettingsOverlay::reset (int sliderMode, int mouseSensitivity, bool checkForUpdate, bool showUpdateNotifications,
                             float uiScale, int latencySamples, double sampleRate, bool highestQualityRendering)
{
    reset (sliderMode, mouseSensitivity, 0, checkForUpdate, showUpdateNotifications, uiScale, latencySamples,
           sampleRate, highestQualityRendering);
}

int SettingsOverlay::getSelectedSliderMode() const
{
    return linearToggle.getToggleState() ? 1 : 0;
}

int SettingsOverlay::getSelectedSliderIncrementMode() const
{
    return mouseToggle.getToggleState() ? 1 : 0;
}

float SettingsOverlay::getSelectedScale() const
{
    if (scale125Toggle.getToggleState())
        return 1.25f;
    if (scale150Toggle.getToggleState())
        return 1.5f;
    if (scale200Toggle.getToggleState())
        return 2.0f;
    return 1.0f;
}

int SettingsOverlay::getSelectedMouseSensitivity() const
{
    return (int) sensitivitySlider.getValue();
}

void SettingsOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    setSize (scaled (420.5f), scaled (300.5f));
}
