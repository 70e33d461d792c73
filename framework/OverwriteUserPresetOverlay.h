#pragma once

#include "AddUserPresetOverlay.h"

/**
    "OVERWRITE USER PRESET": saves the selected user preset, renamed when the
    field holds another name. The current name stays acceptable; the name of
    any other preset the box lists (ignoring case) disables the confirm
    button. Sends "overwriteUserPresetOverlay_add". Message thread only.
*/
class OverwriteUserPresetOverlay : public AddUserPresetOverlay
{
public:
    OverwriteUserPresetOverlay (const juce::String& title, UberParamManager* manager);

    /** Shows the current preset's name, confirm enabled. */
    void reset (const juce::String& currentName);
    using AddUserPresetOverlay::reset;

    /** The preset the dialog was opened for (set by the editor); the editor
        overwrites only that preset, and only while it is still current. */
    int presetIndex = -1;

protected:
    bool accepts (const juce::String& text) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverwriteUserPresetOverlay)
};
