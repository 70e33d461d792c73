#pragma once

#include "BD_SettingsSectionBody.h"

/**
    The "Local Data" section of the settings dialog (export, import, reveal and
    deletion of the maker's shared data folder). For now only its title: the
    section's slot in the dialog, its design height (312) and its styling are
    in place, and the body's content is added here.
*/
class BD_LocalDataSectionBody : public BD_SettingsSectionBody
{
public:
    explicit BD_LocalDataSectionBody (BD_SettingsLF* settingsLookAndFeel);

    void resized() override;

    juce::Label titleLabel{{}, "Local Data Management"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_LocalDataSectionBody)
};
