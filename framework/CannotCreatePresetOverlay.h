#pragma once

#include "WindowOverlay.h"

/**
    "ALL USER PRESET SLOTS IN USE": the notice shown instead of the name dialog
    when no user preset slot is free. "Ok" only closes it.
    Built by the editor and owned by its QBRDialog. Message thread only.
*/
class CannotCreatePresetOverlay : public WindowOverlay
{
public:
    explicit CannotCreatePresetOverlay (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void setScale (float s) override;

    juce::TextButton okButton { "Ok" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CannotCreatePresetOverlay)
};
