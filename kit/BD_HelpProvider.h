#pragma once

#include <juce_core/juce_core.h>

/** The help record of a control: what the help overlay shows for it (title and
    description) and the key-assignment names whose keys it lists. The overlay
    shows nothing for a control whose title is empty. A plain base of the brand
    button and slider; message thread only. */
class BD_HelpProvider
{
public:
    virtual ~BD_HelpProvider() = default;

    juce::String title;
    juce::String description;
    juce::String shortcutId;
    juce::String shortcutId2;
};
