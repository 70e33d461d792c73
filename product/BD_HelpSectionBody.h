#pragma once

#include "BD_SettingsSectionBody.h"

/**
    The "Help" section: buttons that open the manual, the video tutorial, the
    bug-report form and the support page. A button whose address is empty, or
    is not an https or mailto address, stays hidden and takes no room.
    Message thread only.
*/
class BD_HelpSectionBody : public BD_SettingsSectionBody
{
public:
    BD_HelpSectionBody (BD_SettingsLF* settingsLookAndFeel, const juce::String& manualUrl, const juce::String& videoUrl,
                        const juce::String& bugReportUrl, const juce::String& supportUrl);

    void resized() override;

    juce::Label titleLabel{{}, "Documentation and Support"};
    juce::TextButton buttons[4];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_HelpSectionBody)
};
