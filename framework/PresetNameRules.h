#pragma once

#include <juce_core/juce_core.h>

class UberParamManager;

/**
    What a user preset may be called: at most 32 characters, digits, ASCII
    letters, blanks and the signs ( ) - + , only. The name fields of the preset
    dialogs refuse anything else while typing; a name that arrives any other
    way (the `_preset_name` of a pasted share code) is checked with
    canCreatePreset, the same rule the create dialog's button follows.
*/
struct PresetNameRules
{
    static constexpr int maxLength = 32;
    static constexpr const char* allowedCharacters =
        "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";

    /** True when the name fits the length and characters that can be typed. */
    static bool isWellFormed (const juce::String& name);

    /** True when a new user preset may be created under name: well formed,
        not blank once trimmed, and no preset has the trimmed name (ignoring case). */
    static bool canCreatePreset (const juce::String& name, const UberParamManager& manager);
};
