// UberParamManager: undo and redo, the inverse of an entry, applying an
// entry, and the texts of the undo and redo tooltips.

#include "UberParamManager.h"

namespace
{
const juce::String quote ("\"");

// The space comes with the label, so a text of "3.0" with label "dB" gives "3.0 dB", and without a
// label it stays "3.0".
juce::String labelPart (const Parameter& p)
{
    const auto label = p.getLabel();
    return label.isNotEmpty() ? " " + label : juce::String();
}

juce::String valueWithLabel (const Parameter& p, float normalized)
{
    return p.normalizedToText (normalized) + labelPart (p);
}
} // namespace

//==============================================================================
bool UberParamManager::undo()
{
    const juce::ScopedLock sl (lock);
    UndoEntry e;

    if (!undo_enabled || !undo_info.peekUndoEntry (e))
        return false;

    // The inverse has to be taken before the entry is applied, because it is read from the live
    // state that loadStateFromUndoEntry overwrites. applyUndo then puts it in the slot the entry
    // came from, where redo finds it. If a parameter goes from 0.8 back to 0.3, the slot changes
    // from holding 0.3 to holding 0.8.
    UndoEntry inverse;
    saveStateToUndoEntry (inverse, e);
    loadStateFromUndoEntry (e);
    undo_info.applyUndo (inverse);

    refreshCached();
    undo_redo_changed = true;
    setParamChangeFlags (UNDO_FROM_UI, -1);
    return true;
}

// Mirror of undo(): the entry at the position is applied and its slot receives the state it
// replaced, so the same two helpers serve both directions and no new entry is pushed.
bool UberParamManager::redo()
{
    const juce::ScopedLock sl (lock);
    UndoEntry e;

    if (!undo_enabled || !undo_info.peekRedoEntry (e))
        return false;

    UndoEntry inverse;
    saveStateToUndoEntry (inverse, e);
    loadStateFromUndoEntry (e);
    undo_info.applyRedo (inverse);

    refreshCached();
    undo_redo_changed = true;
    setParamChangeFlags (REDO_FROM_UI, -1);
    return true;
}

// With reset, reading and clearing are one atomic exchange; a change flagged between a separate
// load and store would be lost.
bool UberParamManager::isUndoRedoChanged (bool reset)
{
    return reset ? undo_redo_changed.exchange (false) : undo_redo_changed.load();
}

juce::String UberParamManager::getUndoItemText (int i) const
{
    const juce::ScopedLock sl (lock);

    // getUndoItem answers an index out of range with item 0, so without this test a bad index
    // would show the text of the newest step. getRedoItem does the same, hence the test in
    // getRedoItemText.
    if (i < 0 || i >= undo_info.getUndoItemsCount())
        return {};

    return undoEntryToText (undo_info.getUndoItem (i), true);
}

juce::String UberParamManager::getRedoItemText (int i) const
{
    const juce::ScopedLock sl (lock);

    if (i < 0 || i >= undo_info.getRedoItemsCount())
        return {};

    return undoEntryToText (undo_info.getRedoItem (i), false);
}

//==============================================================================
juce::String UberParamManager::undoEntryToText (const UndoEntry& e, bool) const
{
    switch (e.op)
    {
    case UndoInfo::opChangeParameter:
    {
        const auto& p = param (e.param_index);
        return "Change " + quote + p.getName() + quote + " parameter value back to " +
               valueWithLabel (p, e.param_value);
    }

    case UndoInfo::opChangePreset:
        // A stored entry may name a preset that does not exist: no name then.
        return "Change the current preset back to " + quote + param_manager->getPresetName (e.preset_index) + quote;

    case UndoInfo::opResetPreset:
        return "Restore " + quote + e.name + quote + " preset values";

    case UndoInfo::opSetAB:
        return juce::String ("Restore A/B back to ") + (e.is_b ? "B" : "A");

    // A linked entry holds no values, only the fact that the sides were linked, hence the text
    // that mentions no overwritten values.
    case UndoInfo::opCopyAB:
        return e.ab_linked ? "Revert A>B to initial state" : "Restore overwritten values by copy A>B operation";

    case UndoInfo::opCopyBA:
        return e.ab_linked ? "Revert B>A to initial state" : "Restore overwritten values by copy B>A operation";

    case UndoInfo::opRenamePreset:
        return "Restore the preset name back to " + quote + e.name + quote;

    case UndoInfo::opChangeParameters:
    {
        juce::String text;
        int written = 0;

        // The first item opens the sentence and later ones are joined to it, as in: Change "Gain"
        // to 3.0 dB and "Pan" to 0.0.
        for (const auto& [index, value] : e.param_values)
        {
            const auto& p = param (index);
            text << (written == 0 ? "Change " : " and ") << quote << p.getName() << quote << " to "
                 << valueWithLabel (p, value);

            if (++written == 6)
            {
                text << " <...>";
                break;
            }
        }

        return text;
    }

    case UndoInfo::opChangeStringParameters:
    {
        juce::String text;
        int written = 0;

        for (const auto& [name, value] : e.string_values)
        {
            // An empty text stands for a parameter without a value, so going back to it is worded
            // as a removal.
            if (value.isNotEmpty())
            {
                const auto shown = value.length() > 15 ? value.substring (0, 16) + "..." : value;
                text << (written == 0 ? "Set " : " and set ") << quote << name << quote << " parameter value back to "
                     << quote << shown << quote;
            }
            else
            {
                text << (written == 0 ? "Remove " : " and remove ") << quote << name << quote << " parameter value";
            }

            if (++written == 7)
            {
                text << " <...>";
                break;
            }
        }

        return text;
    }

    case UndoInfo::opRemoveDynamicBand:
        return "Remove dynamic band " + juce::String (e.preset_index + 1);

    case UndoInfo::opRestoreDynamicBand:
        return "Restore dynamic band " + juce::String (e.preset_index + 1);

    default:
        return {};
    }
}

//==============================================================================
void UberParamManager::saveStateToUndoEntry (UndoEntry& out, const UndoEntry& e) const
{
    // Fills out with what takes e back: apart from the band steps, the fields that e would set are
    // read from the present state. Nothing but out is changed.
    const auto& pm = *param_manager;
    const int n = getNumParameters();

    out = UndoEntry();
    out.op = e.op;

    auto snapshotInto = [&] (const ParamManager::Preset& snapshot)
    {
        out.ab_linked = pm.ab_linked;

        // For a linked entry loadStateFromUndoEntry stops after the link flag, so values are
        // stored only when the sides are unlinked.
        if (!pm.ab_linked)
        {
            out.values.resize ((size_t)n);

            for (int i = 0; i < n; ++i)
                out.values[(size_t)i] = snapshot.getValue (i);

            out.string_values = snapshot.string_values;
        }
    };

    switch (e.op)
    {
    case UndoInfo::opChangeParameter:
        out.param_index = e.param_index;
        // Normalized here but logical at opResetPreset: loadStateFromUndoEntry has to use the
        // setter of the same scale for each of them.
        out.param_value = param (e.param_index).getNormalizedValue();
        break;

    case UndoInfo::opChangePreset:
        out.preset_index = pm.current_preset;
        break;

    case UndoInfo::opResetPreset:
        out.values.resize ((size_t)n);

        for (int i = 0; i < n; ++i)
            out.values[(size_t)i] = param (i).getLogicalValue();

        out.name = pm.getPresetName (pm.current_preset);
        out.string_values = pm.getStringParameters();
        break;

    case UndoInfo::opSetAB:
        out.is_b = pm.b_active;
        break;

    case UndoInfo::opCopyAB:
        snapshotInto (pm.preset_b);
        break;

    case UndoInfo::opCopyBA:
        snapshotInto (pm.preset_a);
        break;

    case UndoInfo::opRenamePreset:
        out.name = pm.getPresetName (pm.current_preset);
        break;

    case UndoInfo::opChangeParameters:
        // Only the parameters named in e are read, so taking back a change of two parameters
        // stores two values and redo touches no others.
        for (const auto& [index, value] : e.param_values)
            out.param_values[index] = param (index).getNormalizedValue();

        break;

    case UndoInfo::opChangeStringParameters:
        for (const auto& [name, value] : e.string_values)
            out.string_values[name] = pm.getStringParameter (name);

        break;

    case UndoInfo::opRemoveDynamicBand:
    case UndoInfo::opRestoreDynamicBand:
        // Adding and removing are each other's inverse, so the kind is swapped. The values are
        // carried over from e instead of being read live, since before a restore the band is not
        // there to be read.
        out.op = e.op == UndoInfo::opRemoveDynamicBand ? UndoInfo::opRestoreDynamicBand : UndoInfo::opRemoveDynamicBand;
        out.preset_index = e.preset_index;
        out.param_values = e.param_values;
        break;

    default:
        break;
    }
}

// Applies e as it stands and records no inverse; undo() and redo() take that beforehand. An
// operation not listed here changes nothing.
void UberParamManager::loadStateFromUndoEntry (const UndoEntry& e)
{
    auto& pm = *param_manager;
    const int n = getNumParameters();

    // Entries read from a stored history may carry fewer values than there
    // are parameters: the parameters without a value are left alone.
    auto setLiveValues = [&]
    {
        for (int i = 0; i < n && i < (int)e.values.size(); ++i)
            param (i).setLogicalValue (e.values[(size_t)i], true);
    };

    auto renameCurrent = [&]
    {
        // At index 0 the rename goes ahead only when current_preset_set is true, and the validity
        // test guards the access into presets.
        if ((pm.current_preset != 0 || pm.current_preset_set) && pm.presetIndexValid (pm.current_preset))
        {
            auto& preset = pm.presets[(size_t)pm.current_preset];

            // Writing back the same name must not mark the preset as modified or the list as
            // changed.
            if (preset.name != e.name)
            {
                preset.name = e.name;
                preset.modified = true;
                pm.preset_list_changed = true;
            }
        }
    };

    // liveIsTarget tells whether the overwritten side is the active one: its values are then in
    // the parameters themselves, otherwise in the stored preset passed as target.
    auto restoreSnapshot = [&] (bool liveIsTarget, ParamManager::Preset& target)
    {
        pm.ab_linked = e.ab_linked;

        // A linked entry carries no values; going on would replace the strings of the target with
        // an empty map.
        if (e.ab_linked)
            return;

        if (liveIsTarget)
        {
            setLiveValues();
            pm.setStringParameters (e.string_values);
            return;
        }

        // A stored history is outside input: a snapshot only ever holds values in range.
        for (int i = 0; i < n && i < (int)e.values.size(); ++i)
            target.setLogicalValue (i, juce::jlimit (param (i).getMinValue(), param (i).getMaxValue(), e.values[(size_t)i]),
                                    true);

        target.string_values = e.string_values;
    };

    switch (e.op)
    {
    case UndoInfo::opChangeParameter:
        param (e.param_index).setNormalizedValue (e.param_value, true, Parameter::changedForAll);
        break;

    case UndoInfo::opChangePreset:
        noteChoiceLocked();
        pm.setCurrentPreset (e.preset_index, true);
        break;

    case UndoInfo::opResetPreset:
        setLiveValues();
        renameCurrent();
        pm.setStringParameters (e.string_values);
        break;

    case UndoInfo::opSetAB:
        pm.setAB (e.is_b);
        break;

    case UndoInfo::opCopyAB:
        // Copy A>B overwrote side B, so with B active the live parameters are restored, and with A
        // active preset_b is. The next case mirrors this with the sides swapped.
        restoreSnapshot (pm.b_active, pm.preset_b);
        break;

    case UndoInfo::opCopyBA:
        restoreSnapshot (!pm.b_active, pm.preset_a);
        break;

    case UndoInfo::opRenamePreset:
        renameCurrent();
        break;

    case UndoInfo::opChangeParameters:
        for (const auto& [index, value] : e.param_values)
            param (index).setNormalizedValue (value, true, Parameter::changedForAll);

        break;

    case UndoInfo::opChangeStringParameters:
        pm.setStringParameters (e.string_values);
        break;

    case UndoInfo::opRemoveDynamicBand:
        // The last band goes, whatever preset_index says; that number is not looked at here.
        pm.removeLastBand();
        break;

    case UndoInfo::opRestoreDynamicBand:
    {
        const int before = pm.getNumBands();
        pm.addDynamicBand();

        // At the band limit (a stored history can ask for more) nothing was
        // added, and the values have no band to go to.
        if (pm.getNumBands() != before)
            for (const auto& [index, value] : e.param_values)
                param (index).setNormalizedValue (value, true, Parameter::changedForAll);

        break;
    }

    default:
        break;
    }
}
