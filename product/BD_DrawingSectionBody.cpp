/*
 * Offers four mutually exclusive scale toggles: a click sends its value to the editor, while
 * selecting one from code is silent, so the editor's scale can be read back without starting
 * another rescale.
 */
#include "BD_DrawingSectionBody.h"

BD_DrawingSectionBody::BD_DrawingSectionBody (BD_SettingsLF* settingsLookAndFeel, QuillonBraeLabsEditor* e, float s)
    : BD_SettingsSectionBody (settingsLookAndFeel), editor (e), uiScale (s)
{
    addStyled (titleLabel);
    for (int i = 0; i < 4; ++i)
    {
        auto& toggle = scaleToggles[i];
        toggle.setRadioGroupId (22);
        toggle.getProperties().set ("bd_style", "radio_circle");
        addStyled (toggle);
        const float value = scales[i];
        // Switching the group also notifies the toggle going off: only the one
        // that is now on applies its scale, so the editor is rescaled once.
        toggle.onClick = [this, &toggle, value]
        {
            if (editor != nullptr && toggle.getToggleState())
                editor->setScale (value);
        };
    }
    selectScale (uiScale);
}

void BD_DrawingSectionBody::selectScale (float s)
{
    // The cut-offs lie between the offered values, so an in-between scale still picks a toggle:
    // 1.3 gives index 1, and 1.8 or more gives 3.
    const int index = s < 1.2f ? 0 : s < 1.4f ? 1 : s < 1.8f ? 2 : 3;
    scaleToggles[index].setToggleState (true, juce::dontSendNotification);
}

void BD_DrawingSectionBody::syncFromEditor()
{
    // Without an editor the last known scale stays selected.
    if (editor != nullptr)
        uiScale = editor->scale;
    selectScale (uiScale);
}

// Stacks the rows from the top; in design units they need 22 + 8 + 4 x 22 + 3 x 4 = 130 of height.
void BD_DrawingSectionBody::resized()
{
    auto area = getLocalBounds();
    titleLabel.setBounds (area.removeFromTop (scaled (22)));
    area.removeFromTop (scaled (8));
    const int halfGap = scaled (8) / 2;
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            area.removeFromTop (halfGap);
        scaleToggles[i].setBounds (area.removeFromTop (scaled (22)));
    }
}
