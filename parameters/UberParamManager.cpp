// UberParamManager: construction, value changes from the host, the editor
// and the signal path, string values, state, copy and paste, configuration.
// Undo and redo are in UberParamManagerUndo.cpp, the preset and A/B actions
// in UberParamManagerPresets.cpp (the preset writes' first and last steps in
// UberParamManagerPresetWriteClick.cpp and UberParamManagerPresetWriteFinish.cpp).

#include "UberParamManager.h"

#include "ExternalXml.h"
#include "OutsideText.h"

#include <cmath>
#include <cstring>

namespace
{
// The change-source words are plain members of Parameter, written under
// the front's lock and read by the editor's timer without it: access them
// atomically (relaxed, as nothing else is ordered by them).
void orFlags (Parameter& p, unsigned flags) noexcept
{
    // An atomic OR rather than a load and a store, so that bits raised by two threads at once both
    // survive.
    __atomic_fetch_or (&p.paramChangeFlags, flags, __ATOMIC_RELAXED);
}

unsigned loadFlags (const Parameter& p) noexcept
{
    return __atomic_load_n (&p.paramChangeFlags, __ATOMIC_RELAXED);
}

void storeFlags (Parameter& p, unsigned flags) noexcept
{
    __atomic_store_n (&p.paramChangeFlags, flags, __ATOMIC_RELAXED);
}
} // namespace

// References to the store's own locks, not further locks: whoever takes one under this class's
// name also keeps out code that takes it through ConfigStore.
juce::CriticalSection& UberParamManager::config_root_guard = ConfigStore::config_root_guard;
juce::CriticalSection& UberParamManager::file_guard = ConfigStore::file_guard;

//==============================================================================
UberParamManager::UberParamManager (ParamManager* manager, const juce::String& configFileName)
    : param_manager (manager), undo_info (manager->getNumParameters(), UNDO_SLOTS), config_file_name (configFileName),
      config_store (*manager, configFileName), smoother (manager->getNumParameters(), 0.1)
{
    undo_info.setNumPresets (manager->getNumPresets());
    setParamChangeFlags (PLUGIN_LOAD, -1);

    // Atomics can be neither copied nor moved, so the vector is built at its full size and its
    // buffer taken over whole. A zero word would read as a parked 0.0 with write count 0, hence
    // the explicit empty mark in each slot below.
    parked_host_values = std::vector<std::atomic<std::uint64_t>> ((size_t)getNumParameters());
    for (auto& slot : parked_host_values)
        slot.store (noParkedValue);

    // Should two parameters share an internal name, the later index replaces the earlier one.
    for (int i = 0; i < getNumParameters(); ++i)
        index_by_name[param (i).getInternalName()] = i;

    // A new instance holds the current preset as it comes.
    rememberStoredPresetLocked (false);
}

// Nothing waits here for the file write queue: the preset writes that reach
// into this front go through its processor's writes, which end before the
// processor's members go (QuillonBraeLabsAudioProcessor::endQueuedWork), and
// the store waits for its own settings as it goes.
UberParamManager::~UberParamManager() = default;

//==============================================================================
double UberParamManager::getValue (int index) const
{
    return param (index).getValue();
}

// An unknown name answers 0, which is also the first parameter's index. A caller that must tell
// the two apart looks in index_by_name itself, as setStateFromPasteText does.
int UberParamManager::indexByName (const juce::String& name) const
{
    const auto it = index_by_name.find (name);
    return it != index_by_name.end() ? it->second : 0;
}

// Tries the host parameters first, without the lock, and returns at the first hit; the lock is
// taken only when none of them has changed and the product has band parameters.
bool UberParamManager::isChangedAny (unsigned mask) const
{
    for (int i = 0; i < getNumParameters(); ++i)
        if (param (i).isChanged (mask))
            return true;

    if (!param_manager->hasBandParameters())
        return false;

    // Bands come and go under the lock; only products with bands pay for it.
    const juce::ScopedLock sl (lock);
    // The callback cannot end the iteration, so after the first hit it only skips the remaining
    // tests.
    bool changed = false;
    param_manager->forEachDynamicBandParam ([&] (int, const Parameter& p) { changed = changed || p.isChanged (mask); });
    return changed;
}

// Index -1 stands for all host parameters. Dynamic band parameters lie outside that loop and get a
// flag only when their own index is given.
void UberParamManager::setParamChangeFlags (unsigned flags, int index)
{
    if (index != -1)
    {
        orFlags (param (index), flags);
        return;
    }

    for (int i = 0; i < getNumParameters(); ++i)
        orFlags (param (i), flags);
}

unsigned UberParamManager::getParamChangeFlags (int index) const
{
    if (index != -1)
        return loadFlags (param (index));

    unsigned all = 0;

    for (int i = 0; i < getNumParameters(); ++i)
        all |= loadFlags (param (i));

    return all;
}

void UberParamManager::resetParamChangeFlags (int index)
{
    if (index != -1)
    {
        storeFlags (param (index), 0);
        return;
    }

    for (int i = 0; i < getNumParameters(); ++i)
        storeFlags (param (i), 0);
}

// Recomputes both cached answers after a change of the whole state, where either may come out true
// or false. Single edits skip the comparison and simply write false and true. The caller holds the
// lock.
void UberParamManager::refreshCached()
{
    ab_equal = param_manager->isABEqual();
    changed_by_user = param_manager->isChangedByUser();
}

//==============================================================================
void UberParamManager::setParameterFromHost (int index, float value)
{
    const juce::ScopedLock sl (lock);
    // Needed even though a newer write makes a parked value void: with 0.3 parked and a new value
    // equal to the current 0.5, applyHostValueLocked returns without writing, the write count
    // stays the same, and the old 0.3 would be applied at the next delivery.
    applyParkedHostValuesLocked(); // older than this one
    applyHostValueLocked (index, value);
}

bool UberParamManager::setParameterFromHostWithoutWaiting (int index, float value) noexcept
{
    // Read before trying the lock: a write that ends after this value arrived
    // (even one by the thread holding the lock now) is newer than it.
    const bool parkable = index >= 0 && index < (int)parked_host_values.size() && std::isfinite (value);
    // The index is used only after parkable has checked its range; the 0 of the other case is
    // never stored.
    const unsigned writes = parkable ? param (index).getValueWriteCount() : 0u;

    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
    {
        if (parkable)
        {
            // The slot is filled before the flag is raised. The other way round,
            // applyParkedHostValuesLocked could clear the flag, find the slot still empty, and
            // leave the value lying there until something else is parked. A second value for the
            // same parameter replaces the first, so only the latest is kept.
            parked_host_values[(size_t)index].store (packParked (value, writes));
            host_values_parked.store (true);
        }
        return false;
    }

    applyParkedHostValuesLocked();
    applyHostValueLocked (index, value);
    return true;
}

// Reads the slot without the lock and without emptying it. The value argument may have been
// overwritten even when the answer is false, since the word is unpacked before its write count is
// compared, so callers must go by the result.
bool UberParamManager::getParkedHostValue (int index, float& value) const noexcept
{
    if (index < 0 || index >= (int)parked_host_values.size())
        return false;

    const auto word = parked_host_values[(size_t)index].load();
    if (word == noParkedValue)
        return false;

    unsigned writes = 0;
    unpackParked (word, value, writes);
    return param (index).getValueWriteCount() == writes;
}

// Costs a single atomic exchange when nothing is parked, which matters because every delivery from
// the audio thread comes through here.
void UberParamManager::applyParkedHostValuesLocked() noexcept
{
    // Cleared before the slots are read: a value parked during the loop raises the flag again and
    // is found by the next call at the latest.
    if (! host_values_parked.exchange (false))
        return;

    for (size_t i = 0; i < parked_host_values.size(); ++i)
    {
        // Taken and emptied in one step, so that a value parked between a separate read and reset
        // could not be wiped out unseen.
        const auto word = parked_host_values[i].exchange (noParkedValue);
        if (word == noParkedValue)
            continue;

        float value = 0.0f;
        unsigned writes = 0;
        unpackParked (word, value, writes);

        // Anything written since the value arrived is newer and stands.
        if (param ((int)i).getValueWriteCount() == writes)
            applyHostValueLocked ((int)i, value);
    }
}

// Value and write count share one atomic word, so a reader never pairs the value of one arrival
// with the count of another. For example 1.0 (bits 0x3f800000) with count 5 becomes
// 0x3f80000000000005. The all-ones word noParkedValue cannot arise here, because its upper half is
// a NaN and only finite values are parked.
std::uint64_t UberParamManager::packParked (float value, unsigned writeCount) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return ((std::uint64_t)bits << 32) | (std::uint64_t)writeCount;
}

void UberParamManager::unpackParked (std::uint64_t word, float& value, unsigned& writeCount) noexcept
{
    const auto bits = (std::uint32_t)(word >> 32);
    std::memcpy (&value, &bits, sizeof (value));
    writeCount = (unsigned)(word & 0xffffffffu);
}

// Shared by the waiting, non-waiting and parked paths. A value equal to the current one returns
// early and leaves the flags alone, so a host that repeats a value does not make the state look
// edited.
void UberParamManager::applyHostValueLocked (int index, float value)
{
    auto& p = param (index);

    if (p.getNormalizedValue() == value)
        return;

    // The mask holds the low 16 bits except 0x4. Bit 0x1 (changedForDsp) is among them, so the
    // next delivery hands the value to the signal path.
    p.setNormalizedValue (value, false, 0xfffb);
    ab_equal = false;
    changed_by_user = true;
    orFlags (p, FROM_HOST);
}

void UberParamManager::setParameterFromDSP (int index, float value)
{
    const juce::ScopedLock sl (lock);
    auto& p = param (index);

    if (p.getNormalizedValue() == value)
        return;

    // The mask leaves out bit 0x1, the one deliverChangedLocked looks for: the value came from the
    // signal path and is not sent back to it.
    p.setNormalizedValue (value, false, 0xfffe);
    ab_equal = false;
    changed_by_user = true;
    orFlags (p, FROM_DSP);
}

// Opens an editor gesture. The value from before it is pushed once here, and while touched is set
// changeParameterFromUI records nothing, so a drag from 0.2 to 0.7 through many steps leaves one
// undo entry holding 0.2. releaseParameterFromUI must follow, or later single changes of this
// parameter would go unrecorded.
void UberParamManager::touchParameterFromUI (int index)
{
    const juce::ScopedLock sl (lock);
    auto& p = param (index);

    if (undo_enabled && (p.getFlags() & Parameter::notInUndo) == 0)
    {
        undo_info.pushChangeParameter (index, p.getNormalizedValue());
        undo_redo_changed = true;
    }

    touched[index] = true;
}

bool UberParamManager::changeParameterFromUI (int index, float value)
{
    const juce::ScopedLock sl (lock);
    auto& p = param (index);
    const bool held = touched[index];
    const float current = p.getNormalizedValue();

    // Recorded before the value is set, and only outside a gesture, whose entry
    // touchParameterFromUI has already pushed.
    if (!held && undo_enabled && (p.getFlags() & Parameter::notInUndo) == 0 && current != value)
        recordParameterChange (index, current, value);

    p.setNormalizedValue (value, true, Parameter::changedForAll);
    ab_equal = false;
    changed_by_user = true;
    orFlags (p, FROM_UI);
    return held;
}

void UberParamManager::releaseParameterFromUI (int index)
{
    const juce::ScopedLock sl (lock);
    auto& p = param (index);

    if (undo_enabled && undo_info.canUndo())
    {
        const auto& newest = undo_info.newestUndoEntry();

        // The gesture ended on the value it started from, so its entry would undo nothing and is
        // dropped. The comparison is exact: a value that differs at all keeps the entry.
        if (newest.op == UndoInfo::opChangeParameter && newest.param_index == index &&
            newest.param_value == p.getNormalizedValue() && (p.getFlags() & Parameter::notInUndo) == 0)
        {
            // The reference newest points at the entry removed here and must not be used after
            // this line.
            undo_info.popUndoEntry();
            // Each change during the gesture set the flag to false; with the old value back, A and
            // B may be equal again, so they are compared anew.
            ab_equal = param_manager->isABEqual();
            undo_redo_changed = true;
        }
    }

    touched[index] = false;
}

// Decides whether an editor change gets its own undo entry or joins the newest one. Within 49 ms
// it joins whatever the parameter, within 999 ms only if the newest entry already covers this
// parameter, and otherwise it is pushed. The lock is held and the parameter still has its old
// value.
void UberParamManager::recordParameterChange (int index, float currentValue, float newValue)
{
    auto push = [&]
    {
        undo_info.pushChangeParameter (index, currentValue);
        undo_redo_changed = true;
    };

    if (!undo_info.canUndo())
    {
        push();
        return;
    }

    const auto& newest = undo_info.newestUndoEntry();
    // Unsigned arithmetic keeps the difference right when the 32-bit clock wraps: a timestamp of
    // 0xfffffff0 and a clock of 0x10 give 32 ms.
    const juce::uint32 elapsed = UndoInfo::now() - newest.timestamp;

    switch (newest.op)
    {
    case UndoInfo::opChangeParameter:
    case UndoInfo::opChangeParameters:
    {
        // Changes this close together count as one action, even on different parameters. This is
        // what turns the runs of orderGroup, setFlatGain and bulkParameterChange into one undo
        // step when they finish quickly.
        if (elapsed <= 49)
        {
            undo_info.glueChangeParameter (index, currentValue);
            return;
        }

        // A single-parameter entry names its parameter in param_index, a glued one in the keys of
        // param_values.
        const bool sameParameter = newest.op == UndoInfo::opChangeParameter ? newest.param_index == index
                                                                            : newest.param_values.count (index) != 0;

        // No new entry is made, so the newest one keeps the value from before the run. Wheel steps
        // 0.50, 0.51, 0.52 at 300 ms intervals leave one entry with 0.50, and one undo goes back
        // past them all.
        if (sameParameter && elapsed <= 999)
            undo_info.touchUndoEntry();
        else
            push();

        return;
    }

    // This kind of entry comes from addNewDynamicBand, and undoing it takes the band away. Values
    // set within 49 ms of the adding join that step; here the new value is handed over, not the
    // old one as in the cases above.
    case UndoInfo::opRemoveDynamicBand:
        if (elapsed <= 49)
            undo_info.glueChangeParameter (index, newValue);
        else
            push();

        return;

    default:
        push();
        return;
    }
}

// The lock is re-entrant, so the calls below may take it again while this holding keeps other
// threads from changing anything between two items of the list.
void UberParamManager::bulkParameterChange (const std::vector<std::pair<int, float>>& changes, bool fromUI)
{
    const juce::ScopedLock sl (lock);

    for (const auto& [index, value] : changes)
    {
        if (fromUI)
            changeParameterFromUI (index, value);
        else
            setParameterFromDSP (index, value);
    }
}

void UberParamManager::setFlatGain()
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& p = param (i);

        // The default is a logical value while the change path takes normalized ones, hence the
        // conversion.
        if ((p.getFlags() & Parameter::flatGain) != 0)
            changeParameterFromUI (i, p.logicalToNormalized (p.getDefaultValue()));
    }
}

// Sets several texts as one step. Only the old texts of names that really change go into the undo
// entry, and when none changes the call leaves no trace: no entry, no flags, no edited mark.
void UberParamManager::setStringValuesList (const StringMap& values, bool recordUndo)
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;
    StringMap previous;

    for (const auto& [name, text] : values)
    {
        // A reference to the live text, so the old text has to be copied into previous before
        // setStringParameters replaces it.
        const auto& current = pm.getStringParameter (name);

        if (current != text)
            previous[name] = current;
    }

    if (previous.empty())
        return;

    pm.setStringParameters (values);

    // recordUndo also decides the source reported to the editor: a change that is not recorded
    // counts as coming from the host.
    if (recordUndo)
    {
        if (undo_enabled)
        {
            // Texts glue only to a text entry at most 49 ms old; a parameter change in between
            // starts a new entry.
            const bool glue = undo_info.canUndo() &&
                              undo_info.newestUndoEntry().op == UndoInfo::opChangeStringParameters &&
                              UndoInfo::now() - undo_info.newestUndoEntry().timestamp <= 49;

            if (glue)
            {
                undo_info.glueChangeStringParameters (previous);
            }
            else
            {
                undo_info.pushChangeStringParameters (previous);
                undo_redo_changed = true;
            }
        }

        setParamChangeFlags (FROM_UI, -1);
    }
    else
    {
        setParamChangeFlags (FROM_HOST, -1);
    }

    ab_equal = false;
    changed_by_user = true;
}

void UberParamManager::setStringValue (const juce::String& name, const juce::String& value, bool recordUndo)
{
    setStringValuesList ({{name, value}}, recordUndo);
}

void UberParamManager::setNewVisualRange (int index, double min, double max, double defaultValue, int precision)
{
    const juce::ScopedLock sl (lock);
    param (index).setNewVisualRange (min, max, defaultValue, precision);

    int band = 0, p = 0;

    // A parameter of band 0 also hands its range to setBaseBandParamNewVisualRange; for other
    // bands, and for parameters outside the bands, only the parameter itself changes.
    if (param_manager->decodeBandParameter (index, band, p) && band == 0)
        param_manager->setBaseBandParamNewVisualRange (p, min, max, defaultValue, precision);
}

//==============================================================================
bool UberParamManager::addNewDynamicBand (int& band)
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;
    const int before = pm.getNumBands();

    if (before >= BandsParamList::MAX_BANDS)
        return false;

    pm.addDynamicBand();

    // Nothing registered: there is no band to add.
    if (pm.getNumBands() == before)
        return false;

    // Bands count from 0: with three bands before the call there are four now, and the new one is
    // number 3.
    band = pm.getNumBands() - 1;

    if (undo_enabled)
    {
        UndoEntry e;
        // An entry names the operation that undoes the step, so adding a band records a removal,
        // and removeLastDynamicBand records a restoration.
        e.op = UndoInfo::opRemoveDynamicBand;
        e.preset_index = band;
        undo_info.pushUndoEntry (e);
        undo_redo_changed = true;
    }

    ab_equal = pm.isABEqual();
    changed_by_user = true;
    setParamChangeFlags (ADD_DYNAMIC_BAND, -1);
    return true;
}

bool UberParamManager::removeLastDynamicBand()
{
    const juce::ScopedLock sl (lock);
    auto& pm = *param_manager;
    const int bands = pm.getNumBands();

    // With four static bands, a count of 4 is refused (3 < 4) and a count of 5 lets band 4 go.
    if (bands == 0 || bands - 1 < pm.static_band_count)
        return false;

    UndoEntry e;
    e.op = UndoInfo::opRestoreDynamicBand;
    e.preset_index = bands - 1;

    // The values are gathered before removeLastBand, after which they could no longer be read.
    // Parameters that are not dynamic in this band are left out.
    for (const auto& [p, registered] : pm.band_params)
    {
        const int code = ParamManager::bandIndex (e.preset_index, p);

        if (int listIndex = -1; pm.isDynamicBandParam (p, e.preset_index, listIndex))
            e.param_values[code] = param (code).getNormalizedValue();
    }

    if (undo_enabled)
    {
        undo_info.pushUndoEntry (e);
        undo_redo_changed = true;
    }

    pm.removeLastBand();
    ab_equal = pm.isABEqual();
    changed_by_user = true;
    setParamChangeFlags (DEL_DYNAMIC_BAND, -1);
    return true;
}

void UberParamManager::orderGroup (const std::vector<int>& indices, int from, int to)
{
    // Read and applied under one holding of the lock, so that nothing
    // changes the group between reading its values and writing them back.
    const juce::ScopedLock sl (lock);

    // The moves are computed once, from the values before the first write; each is then an
    // ordinary editor change, glued by the rule in recordParameterChange.
    for (const auto& [index, value] : param_manager->orderGroupHelper (indices, from, to))
        changeParameterFromUI (index, value);
}

void UberParamManager::setSampleRate (double rate)
{
    // Taken although the host prepares from one thread: the changed bits it
    // sets are shared with the editor's actions.
    const juce::ScopedLock sl (lock);

    // The stored rate starts at 0.0, so the first real rate passes; a repeated prepare at the same
    // rate leaves the parameters and the smoother untouched.
    if (rate == sample_rate.load())
        return;

    param_manager->setSampleRate (rate);
    smoother.setSampleRate (rate);
    sample_rate = rate;
}

//==============================================================================
void UberParamManager::setDAWTranslationTable (const std::vector<int>& table)
{
    const int n = getNumParameters();
    daw_table.resize (n);
    daw_inverse_table.resize (n);

    // Builds the table and its inverse together. For the table 2, 0, 1 the inverse is 1, 2, 0:
    // parameter 0 is found at position 1, parameter 1 at 2, parameter 2 at 0. An index absent from
    // the table keeps what its slot held, 0 in a fresh array.
    for (int i = 0; i < n; ++i)
    {
        const auto found = std::find (table.begin(), table.end(), i);

        if (found != table.end())
            daw_inverse_table.set (i, (int)(found - table.begin()));

        if (i < (int)table.size())
            daw_table.set (i, table[(size_t)i]);
    }

    daw_table_set = true;
}

float UberParamManager::translateNormalizedValueFromDAW (int index, float value) const
{
    const auto it = daw_value_factors.find (index);
    return it != daw_value_factors.end() ? value * it->second : value;
}

// The inverse of the function above, clamped because the division can leave the range: with a
// factor of 0.5, a value of 0.4 becomes 0.8, but 0.7 would give 1.4 and is returned as 1.0. An
// index without a factor passes through unclamped.
float UberParamManager::translateNormalizedValueToDAW (int index, float value) const
{
    const auto it = daw_value_factors.find (index);
    return it != daw_value_factors.end() ? juce::jlimit (0.0f, 1.0f, value / it->second) : value;
}

//==============================================================================
void UberParamManager::saveState (juce::XmlElement& state)
{
    const juce::ScopedLock sl (lock);
    applyParkedHostValuesLocked(); // the host's latest automation belongs in its state
    param_manager->saveState (state);
    undo_info.saveToXml (state);
}

void UberParamManager::loadState (const juce::XmlElement& state)
{
    const juce::ScopedLock sl (lock);
    // A copy, because the load below may replace preset 0, and rememberRestoredPresetLocked needs
    // it as it was before. An empty table gives an empty preset.
    const auto defaultBefore = param_manager->presets.empty() ? ParamManager::Preset() : param_manager->presets[0];
    noteChoiceLocked();
    param_manager->loadState (state);
    rememberRestoredPresetLocked (defaultBefore);

    if (undo_enabled)
    {
        // A parameter is accepted in the stored history under its internal name, its display name
        // or its legacy name, so the set holds all of them.
        std::set<juce::String> names;

        for (int i = 0; i < getNumParameters(); ++i)
        {
            const auto& p = param (i);
            names.insert ({p.getInternalName(), p.getName()});

            if (p.hasLegacyInternalName())
                names.insert (p.getLegacyInternalName());
        }

        // The band permission and the names are given before loadFromXml, which reads the history
        // from the state.
        undo_info.setBandsAllowed (param_manager->hasBandParameters());
        undo_info.setParameterNames (std::move (names));
        undo_info.loadFromXml (state);
        undo_redo_changed = true;
    }

    refreshCached();
    // Comes after the load, since it notes the live values the restore left; selectPresetFromHost
    // later compares against them.
    noteRestoreLocked();
    setParamChangeFlags (LOAD_STATE, -1);
}

void UberParamManager::loadStateFromBlock (const void* data, int sizeInBytes, const juce::String& rootName)
{
    // The block comes from a project file: it passes the outside-XML gate
    // before JUCE's parser sees it, and anything refused is unreadable.
    const auto xml = ExternalXml::parseBinaryBlock (data, sizeInBytes);

    if (xml != nullptr && ExternalXml::hasName (*xml, rootName))
    {
        loadState (*xml);
        return;
    }

    // Only this fallback takes the lock here; loadState above takes its own.
    const juce::ScopedLock sl (lock);
    noteChoiceLocked();
    param_manager->resetToFactoryDefaults();
    rememberStoredPresetLocked (false); // the default as shipped
    noteRestoreLocked();
    setParamChangeFlags (FACTORY_DEFAULTS, -1);
}

void UberParamManager::getStateForCopy (juce::XmlElement& element) const
{
    const juce::ScopedLock sl (lock);
    ParamManager::Preset scratch (getNumParameters());
    param_manager->copyStateToPreset (scratch);
    param_manager->savePresetValuesToXml (scratch, element, false);

    // A display text coarser than the value (Freq above 2500 Hz shows 0.1 kHz
    // steps) would paste back as another value: such values are written as
    // plain numbers at the parameter's precision instead.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& p = param (i);
        const auto name = p.getInternalName();

        // Also skips a parameter the preset writer gave no attribute, so that this pass corrects
        // texts but adds none.
        if ((p.getFlags() & Parameter::notSaved) != 0 || !element.hasAttribute (name))
            continue;

        const double exact = p.roundToPrecision (scratch.getValue (i));
        double read = 0.0;

        // The text is read back as a paste would read it. At whole-hertz precision, 2549 Hz shown
        // in 0.1 kHz steps would come back as 2500, so the attribute becomes the number 2549; a
        // text that reads back exactly stays as it is.
        if (!p.textToLogical (element.getStringAttribute (name), read) || read != exact)
            element.setAttribute (name, juce::String (exact));
    }
}

void UberParamManager::setStateFromPaste (const juce::XmlElement& element, bool resetMissing)
{
    const juce::ScopedLock sl (lock);

    if (undo_enabled)
    {
        // Pushed before the values are loaded, because the entry holds the live state that undo
        // returns to.
        pushResetPresetStep();
        undo_redo_changed = true;
    }

    param_manager->loadActiveValues (element, resetMissing);
    refreshCached();
    setParamChangeFlags (PASTE_STATE, -1);
}

bool UberParamManager::setStateFromPasteText (const juce::String& code, const juce::String& elementName,
                                              bool resetMissing, juce::String* presetName)
{
    // Clipboard text is outside text: its bytes pass the UTF-8 gate before
    // anything walks them (JUCE's clipboard hands them over as they came),
    // then the XML gate like any state; text that is no share code of this
    // product changes nothing.
    if (!OutsideText::isValid (code))
        return false;

    const auto text = code.trim();

    // Measured in UTF-8 bytes rather than characters, after trimming, so surrounding blanks do not
    // count.
    if (text.getNumBytesAsUTF8() > (size_t)maxPasteBytes)
        return false;

    // Only an XML declaration may come before the element; after it nothing
    // that declares entities or instructs the parser, and room for one flat
    // element only (its start tag, and at most one end tag).
    auto body = text;
    // The copy in body serves only the checks below; the parser gets the whole text, declaration
    // included.
    if (body.startsWith ("<?xml"))
    {
        const int end = body.indexOf ("?>");
        if (end < 0)
            return false;
        body = body.substring (end + 2);
    }

    // Counting "<" limits the structure before any parsing: an element closed in its own tag has
    // one, an element with an end tag two, and a child element would add at least a third.
    if (body.contains ("<!") || body.contains ("<?") || body.retainCharacters ("<").length() > 2)
        return false;

    const auto element = ExternalXml::parse (text);

    if (element == nullptr || !ExternalXml::hasName (*element, elementName) || element->getNumChildElements() != 0
        || element->getNumAttributes() > maxPasteAttributes)
        return false;

    // The whole set is read before anything changes.
    juce::XmlElement accepted (element->getTagName());
    juce::String name;
    const auto strings = param_manager->getStringParameters();
    int taken = 0;

    for (int a = 0; a < element->getNumAttributes(); ++a)
    {
        const auto attribute = element->getAttributeName (a);
        const auto value = element->getAttributeValue (a);

        // The name is set aside and not counted as taken, so a code that carries nothing but a
        // name is refused further down.
        if (attribute == "_preset_name")
        {
            name = value;
            continue;
        }

        // Registered texts are looked up before parameters, so a name known as both is treated as
        // a text. One that is too long refuses the whole code.
        if (strings.count (attribute) > 0)
        {
            if (value.length() > maxPasteValueLength)
                return false;
            accepted.setAttribute (attribute, value);
            ++taken;
            continue;
        }

        // indexByName answers 0 for an unknown name: look the name up here.
        const auto known = index_by_name.find (attribute);
        if (known == index_by_name.end())
            continue;

        const int index = known->second;
        if (index < 0 || index >= getNumParameters() || (param (index).getFlags() & Parameter::notSaved) != 0)
            continue;

        // The number serves only as a check; the text itself goes into accepted and is converted
        // again when the values are loaded.
        double logical = 0.0;
        if (value.length() > maxPasteValueLength || !param (index).textToLogical (value, logical)
            || !std::isfinite (logical))
            return false;

        accepted.setAttribute (attribute, value);
        ++taken;
    }

    // Without this test, a code of unknown attributes alone would still push an undo step, and
    // with resetMissing it would be applied as a set in which everything is missing.
    if (taken == 0)
        return false;

    setStateFromPaste (accepted, resetMissing);

    // Written only on success; after a refusal the caller's string is unchanged.
    if (presetName != nullptr)
        *presetName = name;

    return true;
}

// Records logical values, unlike the change entries, which hold normalized ones, together with the
// texts and the current preset's name. It reads the live state, so it has to run before the change
// it makes undoable.
void UberParamManager::pushResetPresetStep()
{
    auto& pm = *param_manager;
    std::vector<double> values ((size_t)getNumParameters());

    for (int i = 0; i < getNumParameters(); ++i)
        values[(size_t)i] = param (i).getLogicalValue();

    undo_info.pushResetPreset (pm.getPresetName (pm.current_preset), values.data(), pm.getStringParameters());
}

//==============================================================================
bool UberParamManager::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    // Passed on without the front's lock, as the store may wait for the file's lock and the disk,
    // and holding ours meanwhile would block deliveries to the signal path.
    return config_store.setConfigValue (section, key, value);
}

bool UberParamManager::getConfigValue (const juce::String& section, const juce::String& key,
                                       const juce::String& alternativeKey, juce::String& out)
{
    return config_store.getConfigValue (section, key, alternativeKey, out);
}

bool UberParamManager::getConfigValue (const juce::String& section, const juce::String& key, juce::String& out)
{
    return config_store.getConfigValue (section, key, out);
}

bool UberParamManager::getConfigValueByHash (int sectionHash, int keyHash, juce::String& out)
{
    return config_store.getConfigValueByHash (sectionHash, keyHash, out);
}

void UberParamManager::syncConfigValues()
{
    config_store.syncConfigValues();
}

bool UberParamManager::isConfigModified (bool reset, bool quick)
{
    return config_store.isConfigModified (reset, quick);
}

void UberParamManager::cleanupLastInstance()
{
    config_store.cleanupLastInstance();
}

void UberParamManager::setSnapValues (int index, const juce::String& snapList, bool fromConfiguration)
{
    // Unlike the settings calls above, this one holds the front's lock: the index names a
    // parameter of this instance. The interpolation maps and dumpSnapValues below do the same.
    const juce::ScopedLock sl (lock);
    config_store.setSnapValues (index, snapList, fromConfiguration);
}

void UberParamManager::setInterpolationMap (int index, const juce::String& list, bool withSnap)
{
    const juce::ScopedLock sl (lock);
    config_store.setInterpolationMap (index, list, withSnap);
}

void UberParamManager::setInterpolationMap (int index, const juce::String& list1, const juce::String& list2,
                                            bool withSnap)
{
    const juce::ScopedLock sl (lock);
    config_store.setInterpolationMap (index, list1, list2, withSnap);
}

void UberParamManager::dumpSnapValues (bool overwrite)
{
    const juce::ScopedLock sl (lock);
    config_store.dumpSnapValues (overwrite);
}
