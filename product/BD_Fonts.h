#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The brand's embedded Open Sans faces for the settings dialog: regular,
    semibold (the "bold" of these sections) and italic.

    Each face is made once per process on first use (thread-safe static
    initialisation) and released at process exit. A block that FreeType cannot
    open gives JUCE's default sans-serif face, so the getters never fail.
    Fonts are values; call from the message thread.
*/
class BD_Fonts
{
public:
    static juce::Font getRegular (float height);
    static juce::Font getBold (float height);
    static juce::Font getItalic (float height);

private:
    BD_Fonts() = delete;
};
