/*
 * Each check builds on the one before: form, then trimming, then whether the manager holds the
 * name.
 */
#include "PresetNameRules.h"

#include "UberParamManager.h"

bool PresetNameRules::isWellFormed (const juce::String& name)
{
    return name.length() <= maxLength && name.containsOnly (allowedCharacters);
}

juce::String PresetNameRules::usableName (const juce::String& text)
{
    // Length counts before trimming: 32 letters plus a blank give empty.
    return isWellFormed (text) ? text.trim() : juce::String();
}

bool PresetNameRules::canCreatePreset (const juce::String& name, const UberParamManager& manager)
{
    const auto usable = usableName (name);
    return usable.isNotEmpty() && !manager.isPresetNameTaken (usable, true);
}
