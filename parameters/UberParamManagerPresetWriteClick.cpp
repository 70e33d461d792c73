// UberParamManager: the first step of a preset write, at the click: under the
// front's lock, what is stored is taken now (values, name, the slot's entry),
// a new name goes on its way, and what the click decides for the live state
// (a revert's reset, a deletion's move to another preset) is done now, as the
// musician sees it. The file's work follows (ParamManager::performFileWrite),
// then the finish (UberParamManagerPresetWriteFinish.cpp).

#include "UberParamManager.h"

//==============================================================================
// The first step, at the click. Host values parked while the lock was busy
// count as what the user saw: the host shows them as the parameters' values.

UberParamManager::PresetWrite UberParamManager::prepareNewUserPreset (const juce::String& name)
{
    return prepareStoreAs (-1, name, true);
}

UberParamManager::PresetWrite UberParamManager::prepareUserPresetAt (int slot, const juce::String& name)
{
    return prepareStoreAs (slot, name, false);
}

UberParamManager::PresetWrite UberParamManager::prepareStoreAs (int slot, const juce::String& name, bool anyFreeSlot)
{
    PresetWrite write;
    write.action = WriteReport::Action::presetCreate;
    const juce::ScopedLock sl (lock);

    // The name is taken from now on: a second "Save As New" under it, asked
    // for before this one is written, would store it twice.
    write.heldName = PresetNamesOnTheirWay::tryHold (configFilePath(), name);

    if (!write.heldName.isHeld())
    {
        write.refusal = ConfigFileWriter::Fault::nameOnItsWay;
        return write;
    }

    applyParkedHostValuesLocked();
    write.file = param_manager->prepareStoreAs (config_file_name, slot, name, anyFreeSlot);
    write.kind = write.file.isEmpty() ? PresetWrite::Kind::none : PresetWrite::Kind::storeAs;
    return write;
}

UberParamManager::PresetWrite UberParamManager::prepareCurrentUserPreset (const juce::String* newName, int onlyIndex)
{
    PresetWrite write;
    write.action = WriteReport::Action::presetOverwrite;
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    // Only the preset the user was asked about: the host may have chosen
    // another one while the dialog was open, and these values are that one's.
    if (onlyIndex >= 0 && onlyIndex != pm.current_preset)
    {
        write.refusal = ConfigFileWriter::Fault::presetNotCurrent;
        return write;
    }

    // A factory preset's entry would be a stray user preset that nothing
    // loads, while the preset would show as saved. A detached live state is
    // not the preset its slot holds: nothing is stored over that one unnamed.
    if (!pm.isUserPreset (pm.current_preset) || pm.current_preset_detached)
        return write;

    const auto& current = pm.presets[(size_t) pm.current_preset];
    write.newName = newName != nullptr ? *newName : current.name;
    write.renaming = write.newName != current.name;

    // A new name is on its way as a new preset's is.
    if (write.renaming)
    {
        write.heldName = PresetNamesOnTheirWay::tryHold (configFilePath(), write.newName);

        if (!write.heldName.isHeld())
        {
            write.refusal = ConfigFileWriter::Fault::nameOnItsWay;
            return write;
        }
    }

    // Stored under the new name before the preset takes it: a preset that
    // could not be stored keeps the name (and the version) the file holds.
    applyParkedHostValuesLocked();
    write.file = pm.prepareStoreCurrent (config_file_name, write.newName);
    write.kind = PresetWrite::Kind::storeCurrent;
    return write;
}

UberParamManager::PresetWrite UberParamManager::prepareDefaultPreset()
{
    PresetWrite write;
    write.action = WriteReport::Action::defaultSave;
    const juce::ScopedLock sl (lock);
    applyParkedHostValuesLocked();
    write.file = param_manager->prepareStoreDefault (config_file_name);
    write.kind = write.file.isEmpty() ? PresetWrite::Kind::none : PresetWrite::Kind::storeDefault;
    return write;
}

UberParamManager::PresetWrite UberParamManager::prepareUserPresetDeletion (int index, const juce::String* name)
{
    return prepareUserPresetDeletion (index, name, true);
}

UberParamManager::PresetWrite UberParamManager::prepareUserPresetDeletion (int index, const juce::String* name,
                                                                           bool moveAtTheClick)
{
    PresetWrite write;
    write.action = WriteReport::Action::presetDelete;
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (index < 0)
        index = pm.current_preset;

    // Nothing stored there (deleted elsewhere, and seen), nothing to delete.
    if (!pm.isUserPreset (index) || pm.isEmptyUserPreset (index)
        || (name != nullptr && pm.presets[(size_t) index].name != *name))
        return write;

    // A detached live state is not the preset its slot holds.
    if (index == pm.current_preset && pm.current_preset_detached)
        return write;

    write.index = index;
    write.file = pm.prepareDelete (config_file_name, index);
    write.kind = PresetWrite::Kind::remove;

    // The musician leaves the preset now, for the one the history names
    // without it: what comes after the click (a knob, the host's automation
    // or program, an undo) is done there, and the finish leaves it alone.
    if (moveAtTheClick && index == pm.current_preset && !write.file.isEmpty())
    {
        const int target = undo_info.erradicatePresetFromHistory (index);
        undo_redo_changed = true;
        noteChoiceLocked();
        pm.setCurrentPreset (target, true);
        ab_equal = pm.isABEqual();
        changed_by_user = false;
        rememberStoredPresetLocked (false);
        setParamChangeFlags (SELECT_PRESET, -1);
        write.movedAtTheClick = true;
    }

    return write;
}

UberParamManager::PresetWrite UberParamManager::prepareDefaultRevert()
{
    return prepareDefaultRevert (true);
}

UberParamManager::PresetWrite UberParamManager::prepareDefaultRevert (bool moveAtTheClick)
{
    PresetWrite write;
    write.action = WriteReport::Action::defaultRevert;
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;
    write.file = pm.prepareDelete (config_file_name, 0);
    write.kind = PresetWrite::Kind::revertDefault;

    // "Default" at the factory's values now, as the musician sees it; what
    // comes after the click is done on it, and the finish leaves it alone.
    if (moveAtTheClick && !write.file.isEmpty())
    {
        write.defaultBefore.emplace (pm.presets[0]);
        revertDefaultLocked();
        ab_equal = pm.isABEqual();
        changed_by_user = false;
        write.movedAtTheClick = true;
    }

    return write;
}

void UberParamManager::revertDefaultLocked()
{
    auto& pm = *param_manager;

    if (undo_enabled)
        pushResetPresetStep();

    noteChoiceLocked();
    pm.setCurrentPreset (0, false);
    pm.resetCurrentPreset();
    rememberStoredPresetLocked (false);
}
