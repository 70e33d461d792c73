#pragma once

#include "BD_SettingsSectionBody.h"
#include "QuillonBraeLabsEditor.h"

/**
    The "Drawing" section: the user-interface scale, as four radio circles
    (100%, 125%, 150%, 200%). A choice goes to the editor's setScale, which
    stores it and rescales the editor and the open dialog; the dialog's rescale
    re-reads the scale into this body (syncFromEditor). Message thread only.
*/
class BD_DrawingSectionBody : public BD_SettingsSectionBody
{
public:
    BD_DrawingSectionBody (BD_SettingsLF* settingsLookAndFeel, QuillonBraeLabsEditor* editor, float scale);

    void resized() override;

    /** Takes the editor's current scale and selects its toggle. */
    void syncFromEditor();

    /** Selects the toggle that stands for scale s (without notification). */
    void selectScale (float s);

    QuillonBraeLabsEditor* editor = nullptr;
    float uiScale = 1.0f;

    juce::Label titleLabel{{}, "User Interface Scale"};
    juce::ToggleButton scaleToggles[4]{juce::ToggleButton ("100%"), juce::ToggleButton ("125%"),
                                       juce::ToggleButton ("150%"), juce::ToggleButton ("200%")};
    static constexpr float scales[4]{1.0f, 1.25f, 1.5f, 2.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_DrawingSectionBody)
};
