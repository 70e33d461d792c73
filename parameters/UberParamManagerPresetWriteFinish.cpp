// UberParamManager: the third step of a preset write, the finish: under the
// front's lock again, the file's outcome into the preset table and the write
// report. No live value is written: what the musician or the host did after
// the click stays.

#include "UberParamManager.h"

//==============================================================================
// The third step: the outcome into the table.

bool UberParamManager::finishPresetWrite (PresetWrite& write)
{
    const juce::ScopedLock sl (lock);
    bool stored = false;

    if (write.refusal != ConfigFileWriter::Fault::none)
    {
        stored = getWriteReport().record ({write.refusal, juce::File (configFilePath())}, write.action);
    }
    else
    {
        switch (write.kind)
        {
            case PresetWrite::Kind::none:          break;
            case PresetWrite::Kind::storeAs:       stored = finishStoreAs (write); break;
            case PresetWrite::Kind::storeCurrent:  stored = finishStoreCurrent (write); break;
            case PresetWrite::Kind::storeDefault:  stored = finishStoreDefault (write); break;
            case PresetWrite::Kind::remove:        stored = finishRemove (write); break;
            case PresetWrite::Kind::revertDefault: stored = finishRevertDefault (write); break;
        }

        // Taken in as the file holds it, and told for what it is: in the
        // file, but not known to be on the disk.
        if (stored && write.file.getOutcome().notOnDisk)
            stored = getWriteReport().record (write.file.getOutcome(), write.action);
    }

    // The name is no longer on its way: the table lists it now, or it was
    // not stored. Let go under the lock, so that a look at the names taken
    // sees it in one place or the other.
    write.heldName.release();
    return stored;
}

bool UberParamManager::finishStoreAs (PresetWrite& write)
{
    auto& pm = *param_manager;
    const auto listedBefore = savedFlags();
    const int stored = pm.finishStoreAs (write.file);

    // Every slot taken by now (by another instance, maybe) is told as well.
    if (stored < 0)
        return tellFailedPresetWrite (write.file, listedBefore, WriteReport::Action::presetCreate);

    if (stored == pm.current_preset && !pm.current_preset_detached)
        rememberWrittenPresetLocked (write.file.getStoredPreset());

    write.listChanged = true;
    return true;
}

bool UberParamManager::finishStoreCurrent (PresetWrite& write)
{
    auto& pm = *param_manager;
    const int slot = write.file.getSlot();
    const auto listedBefore = savedFlags();
    const auto nameBefore = pm.getPresetName (slot);

    if (!pm.finishStoreCurrent (write.file))
        return tellFailedPresetWrite (write.file, listedBefore, WriteReport::Action::presetOverwrite);

    // The live state went to another preset meanwhile (a program change of
    // the host's): the slot took what was stored, its name included, and
    // the live state stays as it is.
    if (slot != pm.current_preset || pm.current_preset_detached)
    {
        write.listChanged = pm.getPresetName (slot) != nameBefore;
        return true;
    }

    if (write.renaming && write.newName != pm.presets[(size_t) slot].name)
    {
        renamePresetLocked (slot, write.newName);
        write.listChanged = true;
    }

    rememberWrittenPresetLocked (write.file.getStoredPreset());
    return true;
}

bool UberParamManager::finishStoreDefault (PresetWrite& write)
{
    auto& pm = *param_manager;

    if (!pm.finishStoreDefault (write.file))
        return getWriteReport().record (write.file.getOutcome(), WriteReport::Action::defaultSave);

    if (pm.current_preset == 0)
        rememberWrittenPresetLocked (write.file.getStoredPreset());

    return true;
}

bool UberParamManager::finishRemove (PresetWrite& write)
{
    auto& pm = *param_manager;
    const int index = write.index;
    const auto listedBefore = savedFlags();

    // A preset the file still holds is not shown as gone; the live state
    // stays where the musician went on from the click.
    if (!pm.finishDelete (write.file))
        return tellFailedPresetWrite (write.file, listedBefore, WriteReport::Action::presetDelete);

    write.valuesChanged = !write.movedAtTheClick;
    write.listChanged = true;

    // Chosen again after the click (the host's program, say): the live
    // state stays, its preset gone from the file as after a deletion seen
    // elsewhere, so it goes on unsaved under its name.
    if (write.movedAtTheClick && index == pm.current_preset && !pm.current_preset_detached)
    {
        pm.presets[(size_t)index].saved = false;
        pm.preset_list_changed = true;
        return true;
    }

    if (index == pm.current_preset && !pm.current_preset_detached)
    {
        // The slot is reloaded as the write left the file: it finds no live
        // entry and ends empty; then the history names the preset to return to.
        resetCurrentPresetLocked (&write.file);

        const int target = undo_info.erradicatePresetFromHistory (index);
        pm.setCurrentPreset (target, true);
        ab_equal = pm.isABEqual();
        rememberStoredPresetLocked (false);
        return true;
    }

    auto& emptied = pm.presets[(size_t) index];
    emptied = pm.pristine_presets[(size_t) index];
    emptied.modified = false;
    emptied.saved = false;
    pm.preset_list_changed = true;
    undo_info.erradicatePresetFromHistory (index, pm.current_preset);
    undo_redo_changed = true;
    return true;
}

bool UberParamManager::finishRevertDefault (PresetWrite& write)
{
    auto& pm = *param_manager;

    if (write.movedAtTheClick)
    {
        auto& preset = pm.presets[0];

        if (!pm.finishDelete (write.file))
        {
            // The file still holds the stored default: "Default" is that
            // again, and the live state, where the musician went on from
            // the click, an edit of it while it is current.
            const bool listed = preset.saved;
            preset = *write.defaultBefore;

            if (listed != preset.saved)
                pm.preset_list_changed = true;

            if (pm.current_preset == 0 && !pm.current_preset_detached)
            {
                rememberRestoredPresetLocked (preset);
                changed_by_user = stored_preset.index != 0 || !isLiveStateLocked (stored_preset.state);
            }

            return getWriteReport().record (write.file.getOutcome(), WriteReport::Action::defaultRevert);
        }

        // No default of the user's in the file: "Default" is the factory's.
        if (preset.saved)
        {
            preset = pm.pristine_presets[0];
            preset.modified = false;
            preset.saved = false;
            pm.preset_list_changed = true;
        }

        return true;
    }

    // The stored default goes first: while the file still holds it, "Default"
    // must not show its factory values, nor the history a step that did not happen.
    if (!pm.finishDelete (write.file))
        return getWriteReport().record (write.file.getOutcome(), WriteReport::Action::defaultRevert);

    revertDefaultLocked();
    write.valuesChanged = true;
    return true;
}

bool UberParamManager::tellFailedPresetWrite (const ParamManager::PresetFileWrite& write,
                                              const std::vector<bool>& listedBefore, WriteReport::Action action)
{
    // Refused because the slot no longer holds what this instance saw there:
    // the table has taken what the file holds (see ParamManager::takeRefusal).
    // The preset as stored stays as it was noted: the slot's entry, changed
    // now, tells the live state from what the file holds.
    if (ParamManager::isPresetChanged (write.getOutcome()))
    {
        pruneGonePresetsLocked (listedBefore);
        refreshCached();
    }

    return getWriteReport().record (write.getOutcome(), action);
}

void UberParamManager::rememberWrittenPresetLocked (const ParamManager::Preset& written)
{
    rememberStoredPresetLocked (true);

    // What the file holds is what was written, not the live state now: a
    // change taken while the file was written is an edit of that preset.
    stored_preset.state = written;

    ParamManager::Preset live (getNumParameters());
    param_manager->copyStateToPreset (live);
    changed_by_user = live.values != written.values || live.string_values != written.string_values;
}
