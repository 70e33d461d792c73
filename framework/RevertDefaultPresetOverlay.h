#pragma once

#include "WindowOverlay.h"

/**
    "REVERT DEFAULT PRESET": confirms dropping the saved default state;
    sends "revertDefaultPresetOverlay_revert".
    Built by the editor and owned by its QBRDialog. Message thread only.
*/
class RevertDefaultPresetOverlay : public WindowOverlay
{
public:
    explicit RevertDefaultPresetOverlay (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void setScale (float s) override;
    /** Nothing to clear. */
    void reset() {}

    juce::TextButton confirmButton { "Yes, Delete" };
    juce::TextButton cancelButton { "Cancel" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RevertDefaultPresetOverlay)
};
