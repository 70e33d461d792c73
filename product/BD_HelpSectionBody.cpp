/*
 * Offers one button for each usable address and stacks those under a title. The constructor
 * decides which buttons are set up for use, and resized() lays out only the visible ones.
 */
#include "BD_HelpSectionBody.h"

#include "BD_SettingsLinks.h"

BD_HelpSectionBody::BD_HelpSectionBody (BD_SettingsLF* settingsLookAndFeel, const juce::String& manualUrl,
                                        const juce::String& videoUrl, const juce::String& bugReportUrl,
                                        const juce::String& supportUrl)
    : BD_SettingsSectionBody (settingsLookAndFeel)
{
    addStyled (titleLabel);

    const juce::String texts[4]{"User manual", "Official video tutorial", "Report a bug", "Support"};
    const juce::String urls[4]{manualUrl, videoUrl, bugReportUrl, supportUrl};
    for (int i = 0; i < 4; ++i)
    {
        auto& button = buttons[i];
        const bool usable = BD_SettingsLinks::isOpenable (urls[i]);
        addStyled (button, usable);
        if (!usable)
            continue;
        button.setButtonText (texts[i]);
        // The address is captured by value because the local array is gone by the time the button
        // is clicked.
        button.onClick = [url = urls[i]] { BD_SettingsLinks::open (url); };
    }
}

void BD_HelpSectionBody::resized()
{
    auto area = getLocalBounds();
    titleLabel.setBounds (area.removeFromTop (scaled (22)));
    area.removeFromTop (scaled (6));
    bool first = true;
    for (auto& button : buttons)
    {
        if (!button.isVisible())
            continue;
        // The gap goes before each shown button but the first, so hidden ones leave no double gap.
        if (!first)
            area.removeFromTop (scaled (6));
        first = false;
        button.setBounds (area.removeFromTop (scaled (22)));
    }
}
