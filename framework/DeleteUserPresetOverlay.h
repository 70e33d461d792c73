#pragma once

#include "WindowOverlay.h"

/**
    "DELETE USER PRESET": confirms deleting the selected user preset, named in
    the question; sends "deleteUserPresetOverlay_delete".
    Built by the editor and owned by its QBRDialog. Message thread only.
*/
class DeleteUserPresetOverlay : public WindowOverlay
{
public:
    explicit DeleteUserPresetOverlay (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void setScale (float s) override;
    /** The preset the question names. */
    void reset (int presetIndex, const juce::String& presetName);

    int presetIndex = -1;
    juce::String presetName;

    juce::TextButton confirmButton { "Yes, Delete" };
    juce::TextButton cancelButton { "Cancel" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteUserPresetOverlay)
};
