// UberParamManager: the preset and A/B actions of the editor and the host.
// Each runs under the front's lock, which the audio thread tries every block:
// nothing here waits under it for a lock that a file's writer may hold for
// long. The ones that read the user preset file take no file_guard, and need
// no lock of the file's: the file is replaced whole, by a rename. The ones
// that write it hold the front's lock only to prepare the write and to take
// its outcome, never while the file's lock or the disk is waited for
// (ParamManager::PresetFileWrite, PresetWrite); the editor's are prepared at
// the click (UberParamManagerPresetWriteClick.cpp) and finished on the file
// write queue's thread (UberParamManagerPresetWriteFinish.cpp).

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
// The current preset as stored, as the front remembers it: what choosing it
// again applies, and whether the live state is still that.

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
    const auto savedBefore = savedFlags();

    if (!pm.refreshUserPresets (config_file_name))
        return false;

    pruneGonePresetsLocked (savedBefore);
    refreshCached();
    return true;
}

std::vector<bool> UberParamManager::savedFlags() const
{
    std::vector<bool> saved;

    for (const auto& preset : param_manager->presets)
        saved.push_back (preset.saved);

    return saved;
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
