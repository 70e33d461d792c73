#pragma once

#include "WindowOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QuillonBraeLabsEditor;
class UberParamManager;

/**
    The framework's own settings dialog (shown by an editor that shows the
    framework's settings button). This build holds the settings the editor
    reads when the dialog reports a change; the pages and navigation that show
    them come with the framework's settings views.

    Built by the editor and owned by its QBRDialog. Message thread only.
*/
class SettingsOverlay : public WindowOverlay
{
public:
    SettingsOverlay (const juce::String& title, juce::AudioProcessor::WrapperType wrapperType,
                     UberParamManager* manager, QuillonBraeLabsEditor* editor);

    /** Loads every control from the current settings. */
    void reset (int sliderMode, int mouseSensitivity, int sliderIncrementMode, bool checkForUpdate,
                bool showUpdateNotifications, float scale, int latencySamples, double sampleRate,
                bool highestQualityRendering);
    /** The same with slider increment mode 0. */
    void reset (int sliderMode, int mouseSensitivity, bool checkForUpdate, bool showUpdateNotifications, float scale,
                int latencySamples, double sampleRate, bool highestQualityRendering);

    /** 1 linear, 0 velocity. */
    int getSelectedSliderMode() const;
    int getSelectedSliderIncrementMode() const;
    float getSelectedScale() const;
    int getSelectedMouseSensitivity() const;

    void setScale (float s) override;

    QuillonBraeLabsEditor* ownerEditor;
    juce::ToggleButton linearToggle { "Linear" }, velocityToggle { "Velocity" };
    juce::Slider sensitivitySlider;
    juce::ToggleButton mouseToggle, invertToggle { "Invert Left/Right Buttons" };
    juce::ToggleButton scale100Toggle { "100%" }, scale125Toggle { "125%" }, scale150Toggle { "150%" },
        scale200Toggle { "200%" };
    juce::Slider framerateSlider;
    juce::ToggleButton highestQualityToggle { "Highest quality rendering" };
    juce::ToggleButton lookupsToggle { "Check for updates (once per day)" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
