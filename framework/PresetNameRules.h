#pragma once

#include <juce_core/juce_core.h>

class UberParamManager;

/**
    What a user preset or a plug-in instance may be called: at most 32
    characters, digits, ASCII letters, blanks and the signs ( ) - + , only.
    The name fields of the preset and instance dialogs refuse anything else
    while typing; a name that arrives any other way (the `_preset_name` of a
    pasted share code) goes through the same checks. Blanks at either end do
    not count: a name is taken trimmed, and one made only of blanks is no name.
*/
struct PresetNameRules
{
    static constexpr int maxLength = 32;
    static constexpr const char* allowedCharacters =
        "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";

    /** True when the name fits the length and characters that can be typed. */
    static bool isWellFormed (const juce::String& name);

    /** The name a text stands for: trimmed when it is well formed, else empty.
        Empty means there is no name to use. */
    static juce::String usableName (const juce::String& text);

    /** True when a new user preset may be created under name: it has a usable
        name, and no preset the preset box lists, nor one on its way to the
        file, has that name (ignoring case). */
    static bool canCreatePreset (const juce::String& name, const UberParamManager& manager);
};
