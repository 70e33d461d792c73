// ParamManager: the first step of a preset write, at the click: what to
// write where, taken from the table and the live state under the caller's
// lock (see PresetFileWrite).

#include "ParamManager.h"

#include "PresetEntries.h"

using namespace PresetEntries;

//==============================================================================
// The first step: what to write where, under the caller's lock.

ParamManager::PresetFileWrite ParamManager::preparedWrite (const juce::String& fileName, int slot) const
{
    PresetFileWrite write;
    auto& plan = write.plan;
    plan.file = juce::File (getConfigFileFullPath (fileName));
    plan.slot = presetIndexValid (slot) ? slot : -1;
    plan.known = knownEntry (slot);
    plan.own = own_writes;
    plan.ownMark = own_writes->count();
    plan.firstUserSlot = num_factory_presets;
    plan.numPresets = getNumPresets();
    write.basis = {current_preset, current_preset_detached, preset_choices};
    return write;
}

ParamManager::PresetFileWrite ParamManager::preparedStore (const juce::String& fileName, int slot, const Preset& preset,
                                                           PresetFileWrite::Check check, bool newIdentity) const
{
    auto write = preparedWrite (fileName, slot);
    auto& plan = write.plan;
    plan.check = check;
    plan.newIdentity = newIdentity;
    plan.stored = preset;
    plan.stored.num_values = preset.num_values;
    plan.stored.partial = preset.partial;
    plan.values = std::make_unique<juce::XmlElement> (presetTag);
    savePresetValuesToXml (plan.stored, *plan.values, true);
    return write;
}

ParamManager::PresetFileWrite ParamManager::prepareStoreCurrent (const juce::String& fileName,
                                                                 const juce::String& name)
{
    if (!presetIndexValid (current_preset))
        return preparedWrite (fileName, -1);

    syncPresetFromParameters (false);

    Preset stored (presets[(size_t)current_preset]);
    stored.setName (name);
    return preparedStore (
        fileName, current_preset, stored,
        isUserPreset (current_preset) ? PresetFileWrite::Check::knownPreset : PresetFileWrite::Check::none, false);
}

ParamManager::PresetFileWrite ParamManager::prepareStoreAs (const juce::String& fileName, int slot,
                                                            const juce::String& name, bool anyFreeSlot)
{
    const int at = anyFreeSlot ? num_factory_presets : slot;

    if (!isUserPreset (at))
        return preparedWrite (fileName, -1);

    Preset stored (presets[(size_t)at]);
    copyStateToPreset (stored);
    stored.setName (name);

    // Stored over the current preset it is that preset, saved again; in any
    // other slot it is a new preset, which replaces nothing another instance
    // stored there since this one looked.
    const bool samePreset =
        !anyFreeSlot && slot == current_preset && presets[(size_t)slot].saved && !current_preset_detached;
    const auto check = anyFreeSlot ? PresetFileWrite::Check::none
                                   : (samePreset ? PresetFileWrite::Check::knownPreset
                                                 : PresetFileWrite::Check::knownOrEmpty);
    auto write = preparedStore (fileName, at, stored, check, !samePreset);
    write.plan.anyFreeSlot = anyFreeSlot;
    return write;
}

ParamManager::PresetFileWrite ParamManager::prepareStoreDefault (const juce::String& fileName)
{
    if (presets.empty())
        return preparedWrite (fileName, -1);

    Preset stored (presets[0]);
    copyStateToPreset (stored);
    return preparedStore (fileName, 0, stored, PresetFileWrite::Check::none, false);
}

ParamManager::PresetFileWrite ParamManager::prepareDelete (const juce::String& fileName, int index)
{
    auto write = preparedWrite (fileName, index);
    write.plan.remove = true;

    // Only the preset this model knows there: another one in the slot stays,
    // and one gone already was changed elsewhere as much as a renamed one.
    if (isUserPreset (index))
        write.plan.check = PresetFileWrite::Check::knownPreset;

    return write;
}
