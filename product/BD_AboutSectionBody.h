#pragma once

#include "BD_InstructionsText.h"
#include "BD_SettingsSectionBody.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The "About" section: the brand logo, the product name, buttons to the
    maker's website and social page, and the release stage, version, build
    date, plug-in format and credits. It sizes itself to its text (setScale),
    so the frame adds it with a design height of 0. Message thread only.
*/
class BD_AboutSectionBody : public BD_SettingsSectionBody
{
public:
    BD_AboutSectionBody (BD_SettingsLF* settingsLookAndFeel, const juce::String& productName, const void* logoSvg,
                         size_t logoSize, const juce::String& websiteUrl, const juce::String& socialUrl,
                         const juce::String& credits, juce::AudioProcessor::WrapperType wrapperType);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void restyle() override;

    /** Builds the stage, version, build-date and format lines and appends the credits. */
    void setInfoText (const juce::String& credits);

    /** Restyles and sizes the body to its content at dialog scale s. */
    void setScale (float s);

    /** " VST3" and the like; empty for a wrapper without a plug-in format name. */
    static juce::String formatName (juce::AudioProcessor::WrapperType wrapperType);

    /** The laid-out height of the info text at a width, rounded up; 0 when
        there is nothing to lay out. */
    int infoTextHeight (int width) const;

    /** The credits the product ships with. */
    static juce::String defaultCredits();

    juce::String info;
    std::unique_ptr<juce::Drawable> logo;
    juce::AudioProcessor::WrapperType wrapperType;

    juce::Label titleLabel;
    juce::TextButton websiteButton, socialButton;
    BD_InstructionsText infoText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_AboutSectionBody)
};
