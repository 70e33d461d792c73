/*
 * Shows the reported latency and sample rate and edits the quality flag. The constructor reads the
 * flag into the toggle without firing a notification, and from then on a click writes it both to
 * the processor and to the product configuration. refreshText has to run again after a rescale,
 * because it applies the scaled font size to the text itself.
 */
#include "BD_ProcessingSectionBody.h"

BD_ProcessingSectionBody::BD_ProcessingSectionBody (BD_SettingsLF* settingsLookAndFeel,
                                                    QuillonBraeLabsAudioProcessor* p)
    : BD_SettingsSectionBody (settingsLookAndFeel), processor (p)
{
    infoText.setMultiLine (true, true);
    infoText.setScrollbarsShown (false);
    infoText.setIndents (0, 0);
    infoText.setBorder ({});
    addStyled (titleLabel);
    addStyled (infoText);
    addStyled (qualityToggle);

    qualityToggle.setToggleState (processor != nullptr && processor->getAlwaysHighestQuality(),
                                  juce::dontSendNotification);
    qualityToggle.onClick = [this]
    {
        if (processor == nullptr)
            return;
        const bool on = qualityToggle.getToggleState();
        processor->setAlwaysHighestQuality (on);
        processor->getUberParamManager().setConfigValue ("rendering", "always_highest_quality", on ? "yes" : "no");
    };
    refreshText();
}

juce::String BD_ProcessingSectionBody::latencyText (int latencySamples, double sampleRate)
{
    // A rate of 0 or less gives 0 ms instead of a division by zero. For example, 512 samples at
    // 48000 Hz give 512 * 1000 / 48000 = 10.667 ms.
    const double ms = sampleRate > 0.0 ? latencySamples * 1000.0 / sampleRate : 0.0;
    // A whole rate goes through an integer, so it prints as 44100 without decimals.
    const auto rate =
        sampleRate == std::floor (sampleRate) ? juce::String ((juce::int64)sampleRate) : juce::String (sampleRate);
    return "Plugin Latency: " + juce::String (latencySamples) + " samples (" + juce::String (ms, 3) + " ms)\n" +
           "I/O Sample-Rate: " + rate + " Hz";
}

void BD_ProcessingSectionBody::refreshText()
{
    if (processor == nullptr)
        return;
    infoText.setText (latencyText (processor->getLatencySamples(), processor->getStoredSampleRate()), false);
    infoText.applyFontToAllText (juce::Font (13.0f * getScale()), true);
}

void BD_ProcessingSectionBody::resized()
{
    auto area = getLocalBounds();
    const int halfGap = scaled (8) / 2;
    titleLabel.setBounds (area.removeFromTop (scaled (22)));
    area.removeFromTop (halfGap);
    infoText.setBounds (area.removeFromTop (scaled (36)));
    area.removeFromTop (halfGap);
    qualityToggle.setBounds (area.removeFromTop (scaled (22)));
}
