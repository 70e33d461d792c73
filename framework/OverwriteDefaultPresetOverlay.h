#pragma once

#include "WindowOverlay.h"

/**
    "OVERWRITE DEFAULT PRESET": confirms saving the live state as the default
    state (preset 0); sends "overwriteDefaultPresetOverlay_overwrite".
    Built by the editor and owned by its QBRDialog. Message thread only.
*/
class OverwriteDefaultPresetOverlay : public WindowOverlay, public juce::ChangeListener
{
public:
    explicit OverwriteDefaultPresetOverlay (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void setScale (float s) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    /** Confirm disabled. */
    void reset();

    juce::TextButton confirmButton { "Yes, overwrite" };
    juce::TextButton cancelButton { "Cancel" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverwriteDefaultPresetOverlay)
};
