#include "PresetNameRules.h"

#include "UberParamManager.h"

bool PresetNameRules::isWellFormed (const juce::String& name)
{
    return name.length() <= maxLength && name.containsOnly (allowedCharacters);
}

bool PresetNameRules::canCreatePreset (const juce::String& name, const UberParamManager& manager)
{
    const auto trimmed = name.trim();
    return isWellFormed (name) && trimmed.isNotEmpty() && !manager.isPresetNameTaken (trimmed, true);
}
