#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The toolbar's preset list. Carries the flags of its preset menu, which the
    editor's tick writes, and the interface scale it was laid out for. Owned by
    the editor; message thread only.
*/
class PresetComboBox : public juce::ComboBox
{
public:
    PresetComboBox() = default;

    /** Takes an interface scale; the owner lays the box out again afterwards. */
    void setScale (float newScale) { scale = newScale; }

    float scale = 1.0f;

    // Preset menu flags (written by the editor's tick).
    bool resetEnabled = false;
    bool deleteEnabled = false;
    bool userPresetsAvailable = false;
    bool revertDefaultEnabled = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
