#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The blue dot with a white exclamation mark that the framework settings
    overlay shows beside its "Updates" entry while an update is available.
    Message thread only.
*/
class MenuMarker : public juce::Component
{
public:
    MenuMarker() = default;

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuMarker)
};
