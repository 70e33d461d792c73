#pragma once

#include "BD_SettingsLF.h"
#include "BD_SettingsTheme.h"

/**
    What the settings dialog's section bodies share: the dialog's look-and-feel
    (whose scale sizes their fonts and rows), their own copy of the dialog
    theme, and the styling of their direct children by kind (title labels,
    read-only texts, text buttons, toggles, sliders).

    A body is handed to the settings frame as a custom component and lives as
    long as the frame. Message thread only.
*/
class BD_SettingsSectionBody : public juce::Component
{
public:
    explicit BD_SettingsSectionBody (BD_SettingsLF* settingsLookAndFeel);
    /** Releases every child's look-and-feel first. */
    ~BD_SettingsSectionBody() override;

    /** Copies the colours, restyles every child and repaints. */
    virtual void setTheme (const BD_SettingsTheme& newTheme);

    /** Styles every direct child from `theme` at the look-and-feel's scale. */
    virtual void restyle();

    /** The look-and-feel's scale, 1 without one. */
    float getScale() const noexcept { return lf != nullptr ? lf->scale : 1.0f; }

    /** int (v x scale). */
    int scaled (float v) const noexcept { return (int)(v * getScale()); }

    /** Adds a child that uses the dialog's look-and-feel. */
    void addStyled (juce::Component& child, bool visible = true);

    BD_SettingsLF* lf = nullptr;
    BD_SettingsTheme theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_SettingsSectionBody)
};
