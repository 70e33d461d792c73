#include "BD_LocalDataSectionBody.h"

BD_LocalDataSectionBody::BD_LocalDataSectionBody (BD_SettingsLF* settingsLookAndFeel)
    : BD_SettingsSectionBody (settingsLookAndFeel)
{
    addStyled (titleLabel);
}

void BD_LocalDataSectionBody::resized()
{
    titleLabel.setBounds (getLocalBounds().removeFromTop (scaled (22)));
}
