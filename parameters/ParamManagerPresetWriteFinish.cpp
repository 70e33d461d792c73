// ParamManager: the third step of a preset write, the finish: the outcome
// brought into the table under the caller's lock again (see PresetFileWrite).
// No live value is written here: what the live state became after the click
// stays.

#include "ParamManager.h"

#include "ExternalXml.h"
#include "PresetEntries.h"

using namespace PresetEntries;

//==============================================================================
// The third step: the outcome into the table, under the caller's lock again.

void ParamManager::takeRefusal (PresetFileWrite& write)
{
    const auto* document = write.getDocument();

    if (document == nullptr)
        return;

    // The live state was this slot's preset. Where the slot holds another
    // preset now, the live state goes on unsaved under its name, and nothing
    // is stored over that one or deleted from it in its name. Where it still
    // holds the same preset, renamed or stored again elsewhere, the live state
    // stays that preset's edit: once the table has taken what the file holds,
    // this instance has seen it, and the same write tried again goes ahead.
    // Where it holds none, the slot is the live state's, unsaved, as after a
    // deletion seen elsewhere.
    const int slot = write.getSlot();

    if (slot == current_preset && slot == write.basis.current && !current_preset_detached)
    {
        const auto* section = ExternalXml::findChild (*document, presetsTag);
        const auto* live = findLiveEntry (section, presetIndexToAttribute (slot));

        if (live != nullptr && !isSamePreset (*live, write.result.known))
            detachLiveState (getPresetName (current_preset), liveStateIdentity());
    }

    // What the file holds, as the write found it under the lock.
    refreshUserPresetsFrom (document, write.plan.file, write.result.stamp);
}

bool ParamManager::takeOutcome (PresetFileWrite& write)
{
    if (!write.result.performed)
        return false;

    if (!write.result.outcome.isInFile())
    {
        if (isPresetChanged (write.result.outcome))
            takeRefusal (write);

        return false;
    }

    return true;
}

bool ParamManager::finishStoreCurrent (PresetFileWrite& write)
{
    if (!takeOutcome (write))
        return false;

    const int slot = write.getSlot();
    rememberStoredEntry (slot, write.result.written.get());
    auto& preset = presets[(size_t)slot];

    if (slot == current_preset && !current_preset_detached)
    {
        if (!preset.saved)
        {
            preset.saved = true;
            preset_list_changed = true;
        }

        return true;
    }

    // The live state went to another preset meanwhile: the slot holds what
    // the file does.
    const bool listed = preset.saved;
    const auto nameBefore = preset.name;
    preset = write.plan.stored;
    preset.saved = true;
    preset.modified = false;

    if (!listed || nameBefore != preset.name)
        preset_list_changed = true;

    return true;
}

int ParamManager::finishStoreAs (PresetFileWrite& write)
{
    if (!takeOutcome (write))
        return -1;

    const int slot = write.getSlot();
    const auto& stored = write.plan.stored;

    if (!isUserPreset (slot))
        return -1;

    rememberStoredEntry (slot, write.result.written.get());
    auto& target = presets[(size_t)slot];

    // The live state taken to another preset meanwhile (a choice of the
    // musician's or the host's, one back to the same preset too, a restored
    // state) stays there: the new preset is only listed.
    if (!isStillTheBasis (write))
    {
        target = stored;
        target.saved = true;
        target.modified = false;
        preset_list_changed = true;
        return slot;
    }

    target = stored;

    // The preset that was current drops its unsaved edits. When it is the slot
    // being stored (an unsaved slot that is current, e.g. after a state load),
    // there is nothing to drop: reloading it would throw the live state away.
    if (slot != current_preset)
        takeStoredVersionOf (current_preset, write.result.document.get());

    // The live values stay as they are: a change they took while the file
    // was written is an edit of the preset stored.
    goOnAsPreset (slot);
    target.saved = true;
    preset_list_changed = true;
    return slot;
}

bool ParamManager::finishStoreDefault (PresetFileWrite& write)
{
    if (!takeOutcome (write))
        return false;

    presets[0] = write.plan.stored;

    // "Default" becomes the current preset, with the live values as they are
    // (an edit of it where they changed since the click), unless the live
    // state was taken elsewhere meanwhile. The preset left keeps the live
    // state as its edit, as leaving it does.
    if (isStillTheBasis (write) && !(current_preset == 0 && current_preset_set))
    {
        syncPresetFromParameters (false);
        goOnAsPreset (0);
    }

    if (!presets[0].saved)
    {
        presets[0].saved = true;
        preset_list_changed = true;
    }

    return true;
}

bool ParamManager::finishDelete (PresetFileWrite& write)
{
    if (!takeOutcome (write))
        return false;

    rememberStoredEntry (write.getSlot(), nullptr);
    return true;
}

bool ParamManager::isStillTheBasis (const PresetFileWrite& write) const
{
    return current_preset == write.basis.current && current_preset_detached == write.basis.detached
           && preset_choices == write.basis.choices;
}

//==============================================================================
void ParamManager::goOnAsPreset (int index)
{
    if (!presetIndexValid (index))
        return;

    // As choosing it makes them, but no value is written: a host value that
    // waits for the front's lock meanwhile is not overtaken by this.
    for (int i = 0; i < getNumParameters(); ++i)
        (*this)[i]->setDefaultValueLogical (presets[(size_t)index].getDefault (i));

    if (current_preset != index)
    {
        current_preset = index;
        current_preset_changed = true;
    }

    endDetachedState();
    current_preset_set = true;
    syncPresetFromParameters (false);
}

void ParamManager::takeStoredVersionOf (int index, const juce::XmlElement* document)
{
    if (!presetIndexValid (index) || document == nullptr)
        return;

    auto& preset = presets[(size_t)index];
    const bool stored = isUserPreset (index) || (index == 0 && preset.saved);
    const bool nameChanged = preset.name != pristine_presets[(size_t)index].name;
    preset = pristine_presets[(size_t)index];

    if (nameChanged)
        preset_list_changed = true;

    if (index == 0 || index >= num_factory_presets)
    {
        preset.modified = false;
        preset.saved = false;
    }

    if (stored)
        takeStoredEntryFrom (index, *document);
}
