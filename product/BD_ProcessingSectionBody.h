#pragma once

#include "BD_SettingsSectionBody.h"
#include "BD_StaticTextEditor.h"
#include "QuillonBraeLabsProcessor.h"

/**
    The "Processing" section: the latency the plug-in reports and the sample
    rate it was prepared at (refreshed when the section is built or rescaled),
    and "Highest quality rendering" (the processor's flag, read on the audio
    side, and "rendering"/"always_highest_quality" in the product
    configuration). Message thread only.
*/
class BD_ProcessingSectionBody : public BD_SettingsSectionBody
{
public:
    BD_ProcessingSectionBody (BD_SettingsLF* settingsLookAndFeel, QuillonBraeLabsAudioProcessor* processor);

    void resized() override;

    /** Rewrites the latency and sample-rate lines. */
    void refreshText();

    /** "Plugin Latency: N samples (x.xxx ms)\nI/O Sample-Rate: R Hz". */
    static juce::String latencyText (int latencySamples, double sampleRate);

    QuillonBraeLabsAudioProcessor* processor = nullptr;

    juce::Label titleLabel{{}, "Processing"};
    BD_StaticTextEditor infoText;
    juce::ToggleButton qualityToggle{"Highest quality rendering"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_ProcessingSectionBody)
};
