#pragma once

#include "WindowOverlay.h"

/**
    The "Share State..." dialog: shows the share code of the live state. This
    build holds the code; the name field, the code view and the copy and
    e-mail buttons come with the share view itself.

    Built by the editor and owned by its QBRDialog. Message thread only.
*/
class SharePresetOverlay : public WindowOverlay
{
public:
    explicit SharePresetOverlay (const juce::String& title);

    /** Takes the share code to show. */
    void reset (const juce::String& code);
    /** The code as it would be copied or mailed. */
    juce::String getPreset() const { return code; }

    void setScale (float s) override;

private:
    juce::String code;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharePresetOverlay)
};
