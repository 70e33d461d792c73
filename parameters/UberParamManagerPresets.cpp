// UberParamManager: the preset and A/B actions of the editor and the host.
// Each runs under the front's lock, which the audio thread tries every block:
// nothing here waits under it for a lock that a file's writer may hold for
// long. The ones that read the user preset file take no file_guard, and need
// no lock of the file's: the file is replaced whole, by a rename. The ones
// that write it hold the front's lock only to prepare the write and to take
// its outcome, never while the file's lock or the disk is waited for
// (ParamManager::PresetFileWrite, PresetWrite); the editor's are prepared at
// the click and finished on the file write queue's thread.

#include "UberParamManager.h"

#include "ExternalXml.h"

#include <optional>

//==============================================================================
void UberParamManager::selectPresetFromUI (int index)
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        undo_info.pushChangePreset (pm.current_preset);
        undo_redo_changed = true;
    }

    noteChoiceLocked();
    pm.setCurrentPreset (index, true);
    refreshCached();
    rememberStoredPresetLocked (false);
    setParamChangeFlags (SELECT_PRESET, -1);
}

void UberParamManager::selectPresetFromHost (int index)
{
    const juce::ScopedLock sl (lock);
    const auto& pm = *param_manager;

    // Programs of empty user slots are not selectable from the host.
    if (index >= pm.num_factory_presets && pm.isEmptyUserPreset (index))
        return;

    // A host sets the current program in its burst of calls around a
    // restore, before the state or after it (as an automatable value set
    // after the chunk, or an echo of what the plug-in told it): that is part
    // of the restore, and the restored values stay.
    if (index == pm.current_preset && isWithinRestoreBurstLocked())
        return;

    // The current program chosen again brings the preset back as stored, as
    // the editor's reset does, over an edit the host's list does not show;
    // while the live state is that preset as stored, nothing changes. A
    // detached live state is not the preset of its slot: choosing the slot
    // applies that preset like any other.
    if (index == pm.current_preset && pm.current_preset_set && !pm.current_preset_detached)
    {
        // A choice all the same: a write's finish leaves the live state here.
        noteChoiceLocked();

        if (!isLiveStateTheStoredPreset())
            resetCurrentPresetFromUI();

        return;
    }

    selectPresetFromUI (index);
}

bool UberParamManager::prevPresetFromUI()
{
    return stepPresetFromUI (false);
}

bool UberParamManager::nextPresetFromUI()
{
    return stepPresetFromUI (true);
}

bool UberParamManager::stepPresetFromUI (bool forward)
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        undo_info.pushChangePreset (pm.current_preset);
        undo_redo_changed = true;
    }

    const int found = forward ? pm.getNextPreset() : pm.getPrevPreset();

    if (found >= 0)
    {
        noteChoiceLocked();
        pm.setCurrentPreset (found, true);
    }
    else if (undo_enabled)
        undo_info.popUndoEntry();

    refreshCached();
    setParamChangeFlags (SELECT_PRESET, -1);
    return found >= 0;
}

//==============================================================================
void UberParamManager::resetCurrentPresetFromUI()
{
    const juce::ScopedLock sl (lock);
    noteChoiceLocked();
    resetCurrentPresetLocked (nullptr);
}

void UberParamManager::resetCurrentPresetLocked (const ParamManager::PresetFileWrite* write)
{
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        pushResetPresetStep();
        undo_redo_changed = true;
    }

    const bool stored =
        pm.isUserPreset (pm.current_preset) || (pm.current_preset == 0 && !pm.presets.empty() && pm.presets[0].saved);

    if (stored && write == nullptr)
    {
        pm.loadCurrentPreset (config_file_name);
    }
    else if (stored && write->getDocument() != nullptr)
    {
        // As the write just left the file: nothing is read under the front's lock.
        pm.loadCurrentPresetFrom (*write->getDocument());
    }
    else
    {
        pm.resetCurrentPreset();
    }

    ab_equal = pm.isABEqual();
    changed_by_user = false;
    rememberStoredPresetLocked (false);
    setParamChangeFlags (SELECT_PRESET, -1);
}

void UberParamManager::resetCurrentPresetFromUIPartially (int first, int last)
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        UndoEntry e;
        e.op = UndoInfo::opChangeParameters;

        for (int i = first; i <= last; ++i)
            e.param_values[i] = param (i).getNormalizedValue();

        undo_info.pushUndoEntry (e);
        undo_redo_changed = true;
    }

    pm.resetCurrentPresetPartially (first, last);
    ab_equal = pm.isABEqual();
    changed_by_user = true;

    for (int i = first; i <= last; ++i)
        setParamChangeFlags (RESET_PRESET_FROM_UI, i);
}

void UberParamManager::setStateFromPreset (const ParamManager::Preset& preset)
{
    const juce::ScopedLock sl (lock);

    if (undo_enabled)
    {
        pushResetPresetStep();
        undo_redo_changed = true;
    }

    param_manager->setStateFromPreset (preset);
    refreshCached();
    setParamChangeFlags (INTERNAL_COPY, -1);
}

void UberParamManager::copyStateToPreset (ParamManager::Preset& preset) const
{
    const juce::ScopedLock sl (lock);
    param_manager->copyStateToPreset (preset);
}

//==============================================================================
// The writers. Each is prepared under the front's lock, with what the user
// saw at the click; its file's work runs without any lock of ours (on the
// file write queue, for the editor's); the outcome is taken under the lock
// again. The synchronous ones below run the three steps in a row.

bool UberParamManager::revertDefaultPresetFromUI()
{
    const juce::ScopedLock writing (preset_write_guard);
    return writeNow (prepareDefaultRevert (false));
}

bool UberParamManager::saveCurrentUserPresetFromUI()
{
    const juce::ScopedLock writing (preset_write_guard);
    return writeNow (prepareCurrentUserPreset (nullptr, -1));
}

bool UberParamManager::overwriteCurrentUserPresetFromUI (const juce::String& name, int onlyIndex, bool* renamed)
{
    if (renamed != nullptr)
        *renamed = false;

    const juce::ScopedLock writing (preset_write_guard);
    auto write = prepareCurrentUserPreset (&name, onlyIndex);
    write.performFileWork();
    const bool stored = finishPresetWrite (write);

    if (renamed != nullptr)
        *renamed = stored && write.changedPresetList();

    return stored;
}

bool UberParamManager::saveCurrentPresetAsDefaultFromUI()
{
    const juce::ScopedLock writing (preset_write_guard);
    return writeNow (prepareDefaultPreset());
}

bool UberParamManager::saveCurrentFactoryPresetAsUserFromUI (int slot, const juce::String& name)
{
    const juce::ScopedLock writing (preset_write_guard);
    return writeNow (prepareUserPresetAt (slot, name));
}

bool UberParamManager::saveCurrentPresetAsNewUserFromUI (const juce::String& name)
{
    const juce::ScopedLock writing (preset_write_guard);
    return writeNow (prepareNewUserPreset (name));
}

bool UberParamManager::deleteCurrentUserPreset()
{
    const juce::ScopedLock writing (preset_write_guard);
    return writeNow (prepareUserPresetDeletion (-1, nullptr, false));
}

bool UberParamManager::deleteUserPresetFromUI (int index, const juce::String& name)
{
    const juce::ScopedLock writing (preset_write_guard);
    return writeNow (prepareUserPresetDeletion (index, &name, false));
}

bool UberParamManager::writeNow (PresetWrite write)
{
    write.performFileWork();
    return finishPresetWrite (write);
}

void UberParamManager::PresetWrite::performFileWork()
{
    if (hasFileWork())
        ParamManager::performFileWrite (file);
}

juce::String UberParamManager::configFilePath() const
{
    return ParamList::getConfigFileFullPath (config_file_name);
}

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

std::vector<bool> UberParamManager::savedFlags() const
{
    std::vector<bool> saved;

    for (const auto& preset : param_manager->presets)
        saved.push_back (preset.saved);

    return saved;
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

void UberParamManager::rememberStoredPresetLocked (bool justStored)
{
    // What this model knows of the file is the front's, under its lock, and
    // the file is not read here: no file_guard, which is the configuration
    // store's, held around its loads and lookups; a setting's write holds
    // neither it nor config_root_guard while it waits for the file's lock.
    const auto& pm = *param_manager;
    const int current = pm.current_preset;

    // A preset chosen again applies what the table holds for it: for a user
    // preset or the default, an edit kept since it was left (modified) is
    // not the preset as stored. The other factory presets come as shipped.
    const bool asShipped = current > 0 && current < pm.num_factory_presets;
    const bool asStored = pm.presetIndexValid (current) && !pm.current_preset_detached
                          && (justStored || asShipped || !pm.presets[(size_t)current].modified);
    stored_preset.index = asStored ? current : -1;
    stored_preset.state = ParamManager::Preset (getNumParameters());
    pm.copyStateToPreset (stored_preset.state);
    stored_preset.entry = pm.getStoredEntryWithoutName (pm.current_preset);
}

void UberParamManager::rememberRestoredPresetLocked (const ParamManager::Preset& defaultBefore)
{
    // The model's own copy of the slot's entry, under the front's lock: no
    // file_guard, and no read of the file (see the top of this file).
    const auto& pm = *param_manager;
    const int current = pm.current_preset;

    // What choosing the current preset as stored applies: the other factory
    // presets as shipped; the default as this instance holds it, when it
    // holds no edit of it (as the factory's when not stored); a user preset
    // as the file holds it in its slot, when the restored state names it
    // there (not detached from it, nor an unsaved slot).
    const auto source = [&]() -> std::optional<ParamManager::Preset>
    {
        if (!pm.presetIndexValid (current) || pm.current_preset_detached)
            return std::nullopt;

        if (current > 0 && current < pm.num_factory_presets)
            return pm.pristine_presets[(size_t)current];

        if (current == 0)
        {
            if (!defaultBefore.saved)
                return pm.pristine_presets[0];

            return defaultBefore.modified ? std::nullopt : std::optional (defaultBefore);
        }

        if (!pm.presets[(size_t)current].saved)
            return std::nullopt;

        // Our own line, written from an entry that was read through the gate.
        const auto entry = juce::parseXML (pm.getStoredEntryWithoutName (current));

        if (entry == nullptr)
            return std::nullopt;

        const auto* values = ExternalXml::findChild (*entry, ParamManager::XML_ROOT_TAG);
        auto stored = pm.pristine_presets[(size_t)current];
        pm.loadPresetValuesFromXml (stored, values != nullptr ? *values : *entry);
        return stored;
    }();

    stored_preset.state = ParamManager::Preset (getNumParameters());
    pm.copyStateToPreset (stored_preset.state);
    stored_preset.index = source.has_value() ? current : -1;
    stored_preset.entry = pm.getStoredEntryWithoutName (current);

    if (!source.has_value())
        return;

    // Applied as a preset chosen applies it: parameters kept out of presets,
    // and those a partial preset does not carry, keep their live values.
    auto& state = stored_preset.state;

    for (int i = 0; i < getNumParameters(); ++i)
        if ((param (i).getFlags() & Parameter::notInPresets) == 0 && (!source->partial || source->isPresent (i)))
            state.setLogicalValue (i, source->getValue (i), true);

    if (!source->partial)
        state.string_values = source->string_values;
    else
        for (const auto& [name, text] : source->string_values)
            state.string_values[name] = text;
}

bool UberParamManager::isLiveStateTheStoredPreset() const
{
    const juce::ScopedLock sl (lock);
    const auto& pm = *param_manager;
    const int current = pm.current_preset;

    if (current != stored_preset.index || pm.current_preset_detached
        || (pm.isUserPreset (current) && !pm.presets[(size_t)current].saved)
        || pm.getStoredEntryWithoutName (current) != stored_preset.entry)
        return false;

    return isLiveStateLocked (stored_preset.state);
}

bool UberParamManager::isLiveStateLocked (const ParamManager::Preset& state) const
{
    // Alike as heard and shown: at each parameter's precision. A value set
    // back through its normalized form (an undo, the host) comes back within
    // a float's reach of the stored one, not always to the bit.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& p = param (i);

        if (p.roundToPrecision (p.getLogicalValue()) != p.roundToPrecision (state.getValue (i)))
            return false;
    }

    return param_manager->getStringParameters() == state.string_values;
}

void UberParamManager::noteHostRestore()
{
    const juce::ScopedLock sl (lock);
    noteRestoreLocked();
}

void UberParamManager::noteRestoreLocked()
{
    restore_mark.noted = true;
    restore_mark.time = UndoInfo::now();
    restore_mark.preset = param_manager->current_preset;
    restore_mark.state = ParamManager::Preset (getNumParameters());
    param_manager->copyStateToPreset (restore_mark.state);
}

bool UberParamManager::isWithinRestoreBurstLocked() const
{
    // The clock wraps around after 49 days: the difference still counts.
    return restore_mark.noted && UndoInfo::now() - restore_mark.time <= restoreBurstMs
           && param_manager->current_preset == restore_mark.preset && isLiveStateLocked (restore_mark.state);
}

bool UberParamManager::refreshUserPresetsFromFile()
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    std::vector<bool> savedBefore;

    for (const auto& preset : pm.presets)
        savedBefore.push_back (preset.saved);

    if (!pm.refreshUserPresets (config_file_name))
        return false;

    pruneGonePresetsLocked (savedBefore);
    refreshCached();
    return true;
}

void UberParamManager::pruneGonePresetsLocked (const std::vector<bool>& savedBefore)
{
    auto& pm = *param_manager;

    // A preset deleted elsewhere is pruned from the history as one deleted
    // here is, so that undo never lands on a slot that is gone.
    for (int index = pm.num_factory_presets; index < pm.getNumPresets() && index < (int)savedBefore.size(); ++index)
    {
        if (index != pm.current_preset && savedBefore[(size_t)index] && !pm.presets[(size_t)index].saved)
        {
            undo_info.erradicatePresetFromHistory (index, pm.current_preset);
            undo_redo_changed = true;
        }
    }
}

//==============================================================================
void UberParamManager::renameCurrentPresetFromUI (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    renamePresetLocked (param_manager->current_preset, name);
}

void UberParamManager::renamePresetFromHost (int index, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    renamePresetLocked (index, name);
}

void UberParamManager::renamePresetLocked (int index, const juce::String& name)
{
    auto& pm = *param_manager;

    if (!pm.presetIndexValid (index))
        return;

    auto& preset = pm.presets[(size_t)index];
    const bool renamable = (index != 0 || pm.current_preset_set) && preset.name != name;

    if (index == pm.current_preset)
    {
        if (undo_enabled)
        {
            undo_info.pushRenamePreset (preset.name);
            undo_redo_changed = true;
        }

        if (!renamable)
        {
            if (undo_enabled)
                undo_info.popUndoEntry();

            return;
        }
    }
    else if (!renamable)
    {
        return;
    }

    preset.name = name;
    preset.modified = true;
    pm.preset_list_changed = true;
    changed_by_user = true;
}

juce::String UberParamManager::getPresetName (int index) const
{
    const juce::ScopedLock sl (lock);
    const auto name = param_manager->getPresetName (index);
    return name.isNotEmpty() ? name : juce::String ("N/A");
}

juce::String UberParamManager::getCurrentPresetName() const
{
    const juce::ScopedLock sl (lock);
    return param_manager->getCurrentPresetName();
}

bool UberParamManager::isPresetNameTaken (const juce::String& name, bool ignoreCase) const
{
    const juce::ScopedLock sl (lock);
    const auto& pm = *param_manager;

    // A user slot that is not stored goes by its placeholder (the name the
    // host lists for it, USER001 ...), whatever name it keeps: an empty one,
    // or the one a live state stays in after its preset was deleted
    // elsewhere (or could not be stored over), whose name then belongs to
    // nobody, as it does in every other instance.
    for (int index = 0; index < pm.getNumPresets(); ++index)
    {
        const auto& listed = pm.isEmptyUserPreset (index) && (size_t) index < pm.pristine_presets.size()
                                 ? pm.pristine_presets[(size_t) index].name
                                 : pm.presets[(size_t) index].name;

        if (ignoreCase ? listed.equalsIgnoreCase (name) : listed == name)
            return true;
    }

    // Asked for and not yet written, here or in another instance: it will
    // be listed once written.
    return PresetNamesOnTheirWay::isHeld (configFilePath(), name, ignoreCase);
}

UberParamManager::PresetView UberParamManager::takePresetView (bool takeChanges, bool withList)
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;
    const int current = pm.current_preset;

    PresetView view;
    view.current = current;
    view.currentName = pm.getCurrentPresetName();
    view.deletable = pm.isUserPreset (current) && !pm.isEmptyUserPreset (current) && !pm.current_preset_detached;
    view.defaultStored = !pm.presets.empty() && pm.presets[0].saved;
    view.canPrev = pm.canPrevPreset();
    view.canNext = pm.canNextPreset();
    view.bActive = pm.b_active;
    view.abLinked = pm.ab_linked;
    view.hasUserSlots = pm.num_user_presets > 0;

    if (takeChanges)
    {
        view.listChanged = pm.isPresetListChanged (true);
        view.currentChanged = pm.isCurrentPresetChanged (true);
    }

    if (withList || view.listChanged)
    {
        for (int index = 0; index < pm.getNumPresets(); ++index)
        {
            if (pm.isEmptyUserPreset (index))
                continue;

            const auto& name = pm.presets[(size_t) index].name;
            view.listed.emplace_back (index, name.isNotEmpty() ? name : juce::String ("N/A"));
        }
    }

    return view;
}

//==============================================================================
void UberParamManager::setAFromUI()
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        undo_info.pushSetAB (pm.b_active);
        undo_redo_changed = true;
    }

    pm.setAB (false);
    changed_by_user = pm.isChangedByUser();
    setParamChangeFlags (SET_AB_FROM_UI, -1);
}

void UberParamManager::setBFromUI()
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        undo_info.pushSetAB (pm.b_active);
        undo_redo_changed = true;
    }

    pm.setAB (true);
    changed_by_user = pm.isChangedByUser();
    setParamChangeFlags (SET_AB_FROM_UI, -1);
}

void UberParamManager::copyABFromUI()
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        std::vector<double> values ((size_t)getNumParameters());

        for (int i = 0; i < getNumParameters(); ++i)
            values[(size_t)i] = pm.preset_b.getValue (i);

        undo_info.pushCopyAB (values.data(), pm.preset_b.string_values, pm.ab_linked);
        undo_redo_changed = true;
    }

    pm.copyAB();
    ab_equal = true;
}

void UberParamManager::copyBAFromUI()
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;

    if (undo_enabled)
    {
        std::vector<double> values ((size_t)getNumParameters());

        for (int i = 0; i < getNumParameters(); ++i)
            values[(size_t)i] = pm.preset_a.getValue (i);

        undo_info.pushCopyBA (values.data(), pm.preset_a.string_values, pm.ab_linked);
        undo_redo_changed = true;
    }

    pm.copyBA();
    ab_equal = true;
}
