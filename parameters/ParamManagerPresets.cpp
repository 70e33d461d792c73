// ParamManager: the preset table, the preset documents, A/B snapshots and the
// host state element. The user preset file is in ParamManagerUserPresets.cpp
// (its writes in ParamManagerPresetWriteClick.cpp, ParamManagerPresetFileWork.cpp
// and ParamManagerPresetWriteFinish.cpp), the list and configuration functions
// in ParamManager.cpp.

#include "ParamManager.h"

#include "ExternalXml.h"
#include "XmlNumbers.h"

namespace
{
// Moves parameter values between the live parameters, the preset table, the snapshots preset_a and
// preset_b, and XML. User edits land in the live parameters; syncPresetFromParameters writes them
// back to the current user slot and the active snapshot, so setCurrentPreset, setAB, the A/B
// copies and saveState call it first. pristine_presets keeps the copy that resets and comparisons
// use, and commit has to fill it before they run. While the live state is detached it belongs to
// no slot, and its name and identity are held apart until endDetachedState.
constexpr const char* presetsTag = "presets";
constexpr const char* presetTag = "preset";
constexpr const char* activeAttribute = "active";
constexpr const char* logicalTag = "logical";

bool sameStrings (const std::map<juce::String, juce::String>& a, const std::map<juce::String, juce::String>& b)
{
    return a == b;
}
} // namespace

//==============================================================================
ParamManager::Preset::Preset (int numValues)
    : values ((size_t)juce::jmax (0, numValues), 0.0), present ((size_t)juce::jmax (0, numValues), false),
      defaults ((size_t)juce::jmax (0, numValues), 0.0), num_values (juce::jmax (0, numValues))
{
}

// The target keeps its own partial flag and num_values. Code that empties a slot which may have
// held a partial preset clears that flag itself, as refreshUserPresetsFrom does.
ParamManager::Preset& ParamManager::Preset::operator= (const Preset& other)
{
    if (this != &other)
    {
        values = other.values;
        present = other.present;
        defaults = other.defaults;
        name = other.name;
        modified = other.modified;
        saved = other.saved;
        string_values = other.string_values;
    }

    return *this;
}

// The modified mark makes saveState write the slot, so commit and adoptLoadedPresets clear it
// after naming slots. Giving a preset the name it already has returns false and marks nothing.
bool ParamManager::Preset::setName (const juce::String& newName)
{
    if (newName == name)
        return false;

    name = newName;
    modified = true;
    return true;
}

// An index outside the table is ignored. Values are compared exactly, so writing back an unchanged
// value leaves modified alone and copyStateToPreset can run often without marking untouched
// presets. The present flag is updated even when the value stays the same.
void ParamManager::Preset::setLogicalValue (int index, double value, bool isPresent)
{
    if (index < 0 || index >= (int)values.size())
        return;

    if (values[(size_t)index] != value)
    {
        values[(size_t)index] = value;
        modified = true;
    }

    if (index < (int)present.size())
        present[(size_t)index] = isPresent;
}

double ParamManager::Preset::getValue (int index) const noexcept
{
    return index >= 0 && index < (int)values.size() ? values[(size_t)index] : 0.0;
}

double ParamManager::Preset::getDefault (int index) const noexcept
{
    return index >= 0 && index < (int)defaults.size() ? defaults[(size_t)index] : 0.0;
}

bool ParamManager::Preset::isPresent (int index) const noexcept
{
    return index >= 0 && index < (int)present.size() && present[(size_t)index];
}

//==============================================================================
void ParamManager::commit()
{
    ParamList::commit();

    for (const auto& [name, text] : string_parameters)
        registered_parameters.insert (name);

    factory_defaults = string_parameters;

    // With 10 factory presets, index 0 becomes "Default", index 3 "PRST003", and index 10, the
    // first user slot, "USER001" (10 - 10 + 1). The slots start out with the live values.
    for (int i = 0; i < (int)presets.size(); ++i)
    {
        juce::String presetName;

        if (i == 0)
            presetName = "Default";
        else if (i < num_factory_presets)
            presetName = juce::String::formatted ("PRST%03d", i);
        else
            presetName = juce::String::formatted ("USER%03d", i - num_factory_presets + 1);

        presets[(size_t)i].setName (presetName);
        copyStateToPreset (presets[(size_t)i]);
    }

    // Naming and filling the slots has marked them modified, which would make saveState write
    // them. The marks are cleared and the defaults set before pristine_presets is copied, so a
    // later reset brings back unmarked slots with matching defaults.
    for (auto& preset : presets)
    {
        preset.modified = false;
        preset.defaults = preset.values;
    }

    pristine_presets = presets;

    if (!presets.empty())
        preset_a = preset_b = presets[0];
}

void ParamManager::setFactoryDefaults (const juce::XmlElement& presetsRoot)
{
    loadPresetsFromXml (presetsRoot, false);

    // Reading a preset marks it saved; for a factory preset "saved" means a
    // stored override in the configuration file (what "Revert Default State"
    // and reset look for), which the factory list itself is not.
    for (int i = 0; i < num_factory_presets && i < (int)presets.size(); ++i)
        presets[(size_t)i].saved = false;

    // Has to follow the loop above: this call copies the table into pristine_presets, and a reset
    // would otherwise bring the saved flags back.
    adoptLoadedPresets (true);
}

// With asPristine the loaded table also becomes what resets return to. loadGlobalPresets passes
// false, so that presets read from the configuration file do not replace the factory state.
void ParamManager::adoptLoadedPresets (bool asPristine)
{
    for (auto& preset : presets)
    {
        preset.modified = false;
        preset.defaults = preset.values;
    }

    if (asPristine)
        pristine_presets = presets;

    if (!presetIndexValid (current_preset))
        return;

    copyParamsFromPreset (presets[(size_t)current_preset], false, true);
    preset_a = preset_b = presets[(size_t)current_preset];

    // copyParamsFromPreset has just given the parameters the current preset's defaults. This
    // replaces them with those of preset 0, so the order of the two steps decides which defaults
    // hold.
    for (int i = 0; i < getNumParameters(); ++i)
        (*this)[i]->setDefaultValueLogical (presets[0].getDefault (i));
}

void ParamManager::resetToFactoryDefaults()
{
    // The factory presets come back as shipped. The user slots are the
    // file's, not a state's: a state that cannot be read takes nothing stored
    // out of the list.
    for (int i = 0; i < num_factory_presets && presetIndexValid (i); ++i)
        presets[(size_t)i] = pristine_presets[(size_t)i];

    // Nothing is synced before these assignments: the live values are being dropped and must not
    // reach a slot or a snapshot on the way out.
    b_active = false;
    current_preset = 0;
    endDetachedState();

    if (presets.empty())
        return;

    copyParamsFromPreset (presets[0], false, true);
    preset_a = preset_b = presets[0];
    ab_linked = true;
}

// Documents number factory presets from 1 and user presets from 1000, so a stored user number
// stays the same if the count of factory presets changes. With 10 factory presets, index 0 gives
// 1, index 9 gives 10 and index 12 gives 12 - 10 + 1000 = 1002.
int ParamManager::presetIndexToAttribute (int index) const noexcept
{
    return index < num_factory_presets ? index + 1 : index - num_factory_presets + 1000;
}

// The way back: with 10 factory presets, 1002 gives 1002 + 10 - 1000 = 12. A number of 0 gives -1,
// so callers check or clamp the result before using it as an index.
int ParamManager::presetAttributeToIndex (int number) const noexcept
{
    // Numbers come from documents; XmlNumbers clamps them far below overflow.
    return number >= 1000 ? number + num_factory_presets - 1000 : number - 1;
}

juce::String ParamManager::getPresetName (int index) const
{
    return presetIndexValid (index) ? presets[(size_t)index].name : juce::String();
}

juce::String ParamManager::getCurrentPresetName() const
{
    return current_preset_detached ? detached_name : getPresetName (current_preset);
}

// Preset 0 refuses a new name until current_preset_set is true, which setCurrentPreset and
// loadState bring about. False means either a refusal or a name that was already in place.
bool ParamManager::setPresetName (int index, const juce::String& newName)
{
    if (!presetIndexValid (index) || (index == 0 && !current_preset_set))
        return false;

    if (!presets[(size_t)index].setName (newName))
        return false;

    preset_list_changed = true;
    return true;
}

//==============================================================================
void ParamManager::copyStateToPreset (Preset& preset) const
{
    for (int i = 0; i < getNumParameters(); ++i)
        preset.setLogicalValue (i, (*this)[i]->getLogicalValue(), true);

    preset.string_values = getStringParameters();
}

void ParamManager::copyParamsToPreset (Preset& preset)
{
    copyStateToPreset (preset);
}

// Without respectFlags the preset is taken whole, whatever its partial, present and notInPresets
// marks say; resets and A/B switches need this to restore a complete state. With it, parameters
// marked notInPresets and those a partial preset does not hold keep their live value and default.
void ParamManager::copyParamsFromPreset (const Preset& preset, bool respectFlags, bool force)
{
    if (!respectFlags)
    {
        for (int i = 0; i < getNumParameters(); ++i)
        {
            auto* p = (*this)[i];
            p->setLogicalValue (preset.getValue (i), force);
            p->setDefaultValueLogical (preset.getDefault (i));
        }

        overwriteStringParameters (preset.string_values);
        return;
    }

    for (int i = 0; i < getNumParameters(); ++i)
    {
        auto* p = (*this)[i];

        if ((p->getFlags() & Parameter::notInPresets) != 0)
            continue;

        if (preset.partial && !preset.isPresent (i))
            continue;

        p->setLogicalValue (preset.getValue (i), force);
        p->setDefaultValueLogical (preset.getDefault (i));
    }

    // The string map of a loaded partial preset starts empty and holds just what its document
    // named, so it must not go through the overwriting call meant for a complete map.
    if (preset.partial)
        setStringParameters (preset.string_values);
    else
        overwriteStringParameters (preset.string_values);
}

// Unlike copyParamsFromPreset, this leaves the parameters' default values alone and ignores
// notInPresets: it restores a saved state instead of applying a preset.
void ParamManager::setStateFromPreset (const Preset& preset)
{
    for (int i = 0; i < getNumParameters(); ++i)
        if (!preset.partial || preset.isPresent (i))
            (*this)[i]->setLogicalValue (preset.getValue (i), true);

    if (preset.partial)
        setStringParameters (preset.string_values);
    else
        overwriteStringParameters (preset.string_values);
}

// Without includeFactory a factory slot is left as it is and edits made on it live on in the
// snapshots. loadState passes true, because the values of the current preset reach its slot by
// this route.
void ParamManager::syncPresetFromParameters (bool includeFactory)
{
    // A detached live state is not the slot's preset: the slot keeps the file's.
    if ((includeFactory || current_preset >= num_factory_presets) && presetIndexValid (current_preset) &&
        !current_preset_detached)
        copyStateToPreset (presets[(size_t)current_preset]);

    // While linked, both snapshots follow the live values. Once they are separate, just the side
    // named by b_active does, so b_active must still name the old side when a switch calls this.
    if (ab_linked)
    {
        copyStateToPreset (preset_a);
        copyStateToPreset (preset_b);
    }
    else
    {
        copyStateToPreset (b_active ? preset_b : preset_a);
    }
}

void ParamManager::setCurrentPreset (int index, bool respectFlags)
{
    // A detached live state is not the preset of its slot: choosing that
    // preset applies it like any other.
    if (!presetIndexValid (index) || (index == current_preset && current_preset_set && !current_preset_detached))
        return;

    // Keeps the edits of the user preset being left. It has to run while current_preset and the
    // detached flag still describe the old state, or the old values would be written into the
    // wrong slot.
    syncPresetFromParameters (false);

    // Factory presets other than preset 0 are applied as shipped, even if their slot has changed.
    // With 10 factory presets that means indices 1 to 9; preset 0 and the user slots come from the
    // table with their kept edits.
    const bool pristineSource = index > 0 && index < num_factory_presets;
    copyParamsFromPreset (pristineSource ? pristine_presets[(size_t)index] : presets[(size_t)index], respectFlags,
                          true);

    if (index != current_preset)
    {
        current_preset = index;
        current_preset_changed = true;
    }

    endDetachedState();
    current_preset_set = true;
}

// Signals a changed current preset even though the index may stay the same, because
// getCurrentPresetName now answers with the slot's name instead of detached_name.
void ParamManager::endDetachedState()
{
    if (!current_preset_detached)
        return;

    current_preset_detached = false;
    detached_name = {};
    detached_id = {};
    current_preset_changed = true;
}

//==============================================================================
int ParamManager::getNextPreset() const
{
    // User slots with nothing saved are stepped over. The search does not wrap round: past the
    // last usable preset it gives -1.
    for (int i = current_preset + 1; i < (int)presets.size(); ++i)
        if (i < num_factory_presets || presets[(size_t)i].saved)
            return i;

    return -1;
}

int ParamManager::getPrevPreset() const
{
    // The jmin keeps the first index inside the table if current_preset lies beyond it: with 20
    // presets and current_preset at 25, the search starts at 19.
    for (int i = juce::jmin (current_preset, (int)presets.size()) - 1; i >= 0; --i)
        if (i < num_factory_presets || presets[(size_t)i].saved)
            return i;

    return -1;
}

bool ParamManager::canNextPreset() const
{
    return getNextPreset() >= 0;
}
bool ParamManager::canPrevPreset() const
{
    return getPrevPreset() >= 0;
}

bool ParamManager::nextPreset()
{
    const int next = getNextPreset();

    if (next < 0)
        return false;

    setCurrentPreset (next, true);
    return true;
}

bool ParamManager::prevPreset()
{
    const int prev = getPrevPreset();

    if (prev < 0)
        return false;

    setCurrentPreset (prev, true);
    return true;
}

// A user index past the end of the table also counts as empty, while a factory index does not.
bool ParamManager::isEmptyUserPreset (int index) const
{
    if (index < num_factory_presets)
        return false;

    return !presetIndexValid (index) || !presets[(size_t)index].saved;
}

//==============================================================================
// Resetting a user slot or preset 0 answers true (and empties a user slot in
// memory); any other factory preset answers whether its name changed back.
bool ParamManager::resetCurrentPreset()
{
    if (!presetIndexValid (current_preset))
        return false;

    auto& preset = presets[(size_t)current_preset];
    // Compared before the slot is overwritten below; afterwards the two names would be equal.
    const bool nameChanged = preset.name != pristine_presets[(size_t)current_preset].name;

    endDetachedState();
    preset = pristine_presets[(size_t)current_preset];

    if (nameChanged)
        preset_list_changed = true;

    copyParamsFromPreset (preset, false, true);

    if (current_preset == 0 || current_preset >= num_factory_presets)
    {
        preset.modified = false;
        preset.saved = false;
        return true;
    }

    return nameChanged;
}

// Both ends are included and must be indices of existing parameters. The preset's name and string
// parameters stay as they are.
void ParamManager::resetCurrentPresetPartially (int first, int last)
{
    if (first > last || !presetIndexValid (current_preset))
        return;

    auto& preset = presets[(size_t)current_preset];
    const auto& pristine = pristine_presets[(size_t)current_preset];

    for (int i = first; i <= last; ++i)
        preset.setLogicalValue (i, pristine.getValue (i), true);

    // The slot has taken back the whole range, but live parameters marked notInPresets keep their
    // values.
    for (int i = first; i <= last; ++i)
    {
        auto* p = (*this)[i];

        if ((p->getFlags() & Parameter::notInPresets) == 0)
            p->setLogicalValue (preset.getValue (i), true);
    }
}

// Compares the live values, not those in the slot, because the slot may lag behind until the next
// sync. Numbers must match exactly; the name is the slot's.
bool ParamManager::isChangedByUser() const
{
    if (!presetIndexValid (current_preset))
        return false;

    const auto& pristine = pristine_presets[(size_t)current_preset];

    if (presets[(size_t)current_preset].name != pristine.name)
        return true;

    for (int i = 0; i < getNumParameters(); ++i)
        if ((*this)[i]->getLogicalValue() != pristine.getValue (i))
            return true;

    return !sameStrings (getStringParameters(), pristine.string_values);
}

// With reset the flag is cleared as it is read, so one change is reported to a single resetting
// caller. isCurrentPresetChanged works the same way.
bool ParamManager::isPresetListChanged (bool reset)
{
    const bool changed = preset_list_changed;

    if (reset)
        preset_list_changed = false;

    return changed;
}

bool ParamManager::isCurrentPresetChanged (bool reset)
{
    const bool changed = current_preset_changed;

    if (reset)
        current_preset_changed = false;

    return changed;
}

//==============================================================================
void ParamManager::savePresetValuesToXml (const Preset& preset, juce::XmlElement& element, bool withLogical) const
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* p = (*this)[i];

        if ((p->getFlags() & Parameter::notSaved) == 0)
            element.setAttribute (p->getInternalName(), p->logicalToText (preset.getValue (i)));
    }

    // Written on the same element as the parameter texts, so a string parameter that shared a
    // parameter's internal name would replace its text.
    for (const auto& [name, text] : preset.string_values)
        element.setAttribute (name, text);

    if (!withLogical)
        return;

    auto* logical = ExternalXml::findChild (element, logicalTag);

    if (logical == nullptr)
        logical = element.createNewChildElement (logicalTag);

    // The texts above can be coarser than the values. These numbers let loadPresetValuesFromXml
    // restore the exact value. An existing child is reused, so saving twice into one element does
    // not add a second.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* p = (*this)[i];

        if ((p->getFlags() & Parameter::notSaved) == 0)
            XmlNumbers::setDouble (*logical, p->getInternalName(), preset.getValue (i));
    }
}

// Parameters the element does not mention keep the value the preset already had, so the caller
// chooses the fallback by what it puts in first: a pristine copy, range defaults or the live
// values.
void ParamManager::loadPresetValuesFromXml (Preset& preset, const juce::XmlElement& element) const
{
    const auto* logical = ExternalXml::findChild (element, logicalTag);
    preset.partial = element.getBoolAttribute (PRESET_PARTIAL_ATTRIBUTE, false);

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* p = (*this)[i];
        const auto internalName = p->getInternalName();

        // Whatever a document says is brought into the parameter's range as
        // soon as it is read: the texts and everything derived from a preset
        // take its values as they are.
        auto inRange = [p] (double x) { return juce::jlimit (p->getMinValue(), p->getMaxValue(), x); };

        double v = preset.getValue (i);
        bool found = false;
        bool exact = false;

        if (logical != nullptr && XmlNumbers::getDouble (*logical, internalName, v))
        {
            v = inRange (v);
            found = exact = true;
        }

        if (element.hasAttribute (internalName))
        {
            const auto text = element.getStringAttribute (internalName);
            double t = v;

            if (p->textToLogical (text, t))
            {
                found = true;
                t = inRange (t);

                // The stored exact value stands when the text shows it. Comparing
                // the text itself (not only whole-unit rounding) matters wherever a
                // text is coarser than the precision, e.g. Freq above 2500 Hz,
                // where 3150 reads "3200" and must not become 3200 on a reload.
                // Without an exact value in the element the text's value holds:
                // pasting "3200" onto an instance at 3150 Hz means 3200.
                const bool textShowsExact = exact && p->logicalToText (v) == text;

                // An edited text wins over the exact value: with 3150 stored and the text changed
                // to "4000", t is 4000, which neither matches the rounded 3150 nor is how 3150
                // reads, so v becomes 4000. With a precision of one unit, an exact 2.4 beside the
                // text "2" stays 2.4.
                if (!exact || (t != p->roundToPrecision (v) && !textShowsExact))
                    v = t;
            }
            else
            {
                // A text that cannot be read opens the way to the legacy name below. Meanwhile v
                // still holds the exact value if there was one, or else the preset's earlier
                // value.
                found = false;
            }
        }

        if (!found && p->hasLegacyInternalName())
        {
            const auto legacyName = p->getLegacyInternalName();

            if (element.hasAttribute (legacyName))
            {
                double t = v;
                found = p->textToLogical (element.getStringAttribute (legacyName), t);

                if (found)
                    v = inRange (t);
            }

            if (!found && logical != nullptr && XmlNumbers::getDouble (*logical, legacyName, v))
            {
                v = inRange (v);
                found = true;
            }
        }

        // In a complete preset a parameter missing from the document still counts as present, with
        // its fallback value. In a partial one it is marked absent, so applying the preset leaves
        // the live parameter alone.
        preset.setLogicalValue (i, v, found || !preset.partial);
    }

    if (preset.partial)
        preset.string_values.clear();
    else
        preset.string_values = getFactoryDefaultsStringParameters();

    // The band count comes from the document and decides how many names are looked up below, so it
    // is held between 0 and MAX_BANDS.
    const int bands = juce::jlimit (0, BandsParamList::MAX_BANDS, XmlNumbers::getInt (element, bands_key, 0));

    // Attributes outside the registered names are ignored, so a document cannot add string
    // parameters of its own.
    for (const auto& name : getRegisteredStringParameters (bands))
        if (element.hasAttribute (name))
            preset.string_values[name] = element.getStringAttribute (name);

    // Set for whatever preset is read. A caller for whom the document is not a stored preset
    // clears it afterwards, as setFactoryDefaults does.
    preset.saved = true;
}

void ParamManager::loadPresetsFromXml (const juce::XmlElement& presetsElement, bool skipActive,
                                       const std::function<bool (int index, const juce::XmlElement& entry)>& accept)
{
    const int activeIndex = presetAttributeToIndex (XmlNumbers::getInt (presetsElement, activeAttribute, 1));
    int running = 1;

    for (const auto* child : presetsElement.getChildIterator())
    {
        if (!ExternalXml::hasName (*child, presetTag) || child->getBoolAttribute (PRESET_DELETED_ATTRIBUTE, false))
            continue;

        // Entries without a number are counted from 1: the first goes to index 0, the second to
        // index 1. The count moves on just when an entry's values have been read, so deleted or
        // refused entries take up no number.
        const int number = child->hasAttribute (PRESET_NUMBER_ATTRIBUTE)
                               ? XmlNumbers::getInt (*child, PRESET_NUMBER_ATTRIBUTE, 0)
                               : running;
        const int index = presetAttributeToIndex (number);

        if (!presetIndexValid (index))
            continue;

        const auto name = child->getStringAttribute (PRESET_NAME_ATTRIBUTE);

        // Asked before the slot is touched, so a refused entry changes neither its name nor its
        // values.
        if (accept != nullptr && !accept (index, *child))
            continue;

        auto& preset = presets[(size_t)index];

        if (preset.setName (name))
            preset_list_changed = true;

        // The active preset takes its name from the entry but no values: in a host state these
        // stand on the state element itself and have been loaded already.
        if (skipActive && index == activeIndex)
            continue;

        // The values may stand in a nested XML_ROOT_TAG element or directly on the entry; both
        // forms are read.
        const auto* valuesElement = ExternalXml::findChild (*child, XML_ROOT_TAG);
        loadPresetValuesFromXml (preset, valuesElement != nullptr ? *valuesElement : *child);
        ++running;
    }
}

//==============================================================================
void ParamManager::setAB (bool toB)
{
    // Stores the live values on the side being left, so b_active may change only after this. The
    // other order would overwrite the snapshot about to be shown.
    syncPresetFromParameters (false);
    copyParamsFromPreset (toB ? preset_b : preset_a, false, false);
    b_active = toB;
}

// Measures the live values against the inactive snapshot, as the active one may be out of date
// until the next sync.
bool ParamManager::isABEqual() const
{
    const auto& inactive = b_active ? preset_a : preset_b;

    for (int i = 0; i < getNumParameters(); ++i)
        if (!((*this)[i]->getLogicalValue() == inactive.getValue (i)))
            return false;

    return sameStrings (getStringParameters(), inactive.string_values);
}

// The sync brings A up to date if it is the active side. If B is active, its live values have just
// been replaced and must be applied to the parameters. From here on the sides are no longer linked
// and edits go to the active one alone. copyBA mirrors this.
void ParamManager::copyAB()
{
    syncPresetFromParameters (false);
    preset_b = preset_a;

    if (b_active)
        copyParamsFromPreset (preset_b, false, true);

    ab_linked = false;
}

void ParamManager::copyBA()
{
    syncPresetFromParameters (false);
    preset_a = preset_b;

    if (!b_active)
        copyParamsFromPreset (preset_a, false, true);

    ab_linked = false;
}

//==============================================================================
void ParamManager::saveState (juce::XmlElement& element)
{
    syncPresetFromParameters (false);

    Preset live (getNumParameters());
    copyStateToPreset (live);
    savePresetValuesToXml (live, element, true);

    auto* presetsElement = element.createNewChildElement (presetsTag);
    presetsElement->setAttribute (activeAttribute, presetIndexToAttribute (current_preset));

    for (int i = 0; i < (int)presets.size(); ++i)
    {
        const auto& preset = presets[(size_t)i];
        const bool current = i == current_preset;

        // The current user preset always goes with its name and identity: a
        // restore tells by them whether the file still holds that preset in
        // its slot.
        if (!preset.modified && !(current && isUserPreset (i)))
            continue;

        auto* presetElement = presetsElement->createNewChildElement (presetTag);
        presetElement->setAttribute (PRESET_NUMBER_ATTRIBUTE, presetIndexToAttribute (i));
        // The current preset goes by the name the user sees, so a detached live state is saved
        // under its own name and not that of the preset now in its slot.
        presetElement->setAttribute (PRESET_NAME_ATTRIBUTE, current ? getCurrentPresetName() : preset.name);

        if (current && isUserPreset (i))
            if (const auto id = liveStateIdentity(); id.isNotEmpty())
                presetElement->setAttribute (PRESET_ID_ATTRIBUTE, id);

        // The current preset's values are the live ones already written on the state element,
        // which is why loadState reads the list with skipActive.
        if (i != current_preset)
            savePresetValuesToXml (preset, *presetElement, true);
    }

    // The active side stores just its flag, since its values are the live ones. A linked inactive
    // side stores a mark instead of a second copy of the same values.
    auto writeSnapshot = [this, &element] (const char* tag, const Preset& snapshot, bool active)
    {
        auto* child = element.createNewChildElement (tag);
        child->setAttribute (AB_ACTIVE_ATTRIBUTE, active ? 1 : 0);

        if (active)
            return;

        if (ab_linked)
            child->setAttribute (AB_LINKED_ATTRIBUTE, 1);
        else
            savePresetValuesToXml (snapshot, *child, true);
    };

    writeSnapshot ("A", preset_a, !b_active);
    writeSnapshot ("B", preset_b, b_active);
}

// The order matters: the live values come first, then the preset list and the current index, then
// the snapshots. The closing sync fills in what was saved without values.
void ParamManager::loadState (const juce::XmlElement& element)
{
    loadActiveValues (element, true);

    if (const auto* presetsElement = ExternalXml::findChild (element, presetsTag))
    {
        // A number outside the table is clamped to the nearest slot: 0 gives index -1 and becomes
        // 0, and one too large becomes the last slot.
        const int index =
            juce::jlimit (0, juce::jmax (0, (int)presets.size() - 1),
                          presetAttributeToIndex (XmlNumbers::getInt (*presetsElement, activeAttribute, 1)));

        // The user presets a state names are those of the instance that saved
        // it; the file may hold others in those slots by now, and it is what
        // the list shows. A user preset of the state is taken only onto the
        // same preset of the file; the current one is placed below.
        bool named = false;
        juce::String restoredName, restoredId;

        loadPresetsFromXml (*presetsElement, true,
                            [&] (int i, const juce::XmlElement& entry)
                            {
                                if (!isUserPreset (i))
                                    return true;

                                const auto name = entry.getStringAttribute (PRESET_NAME_ATTRIBUTE);

                                if (i != index)
                                    return storesPresetNamed (i, name);

                                // Should the document hold several entries for the current slot,
                                // the first one gives the name and identity.
                                if (!named)
                                {
                                    restoredName = name;
                                    restoredId = entry.getStringAttribute (PRESET_ID_ATTRIBUTE);
                                }

                                named = true;
                                return false;
                            });

        if (index != current_preset && presetIndexValid (index))
        {
            current_preset = index;
            current_preset_changed = true;

            for (int i = 0; i < getNumParameters(); ++i)
                (*this)[i]->setDefaultValueLogical (presets[(size_t)index].getDefault (i));
        }

        // Ends the detachment from before this restore. It has to precede placeRestoredPreset,
        // which may detach the live state anew under the restored name.
        endDetachedState();

        if (named && isUserPreset (index))
            placeRestoredPreset (index, restoredName, restoredId);
    }

    // Just the inactive side carries values or the linked mark, so ab_linked is read from
    // whichever element is not active. If A and B disagree about which is active, B is read last
    // and decides.
    if (const auto* a = ExternalXml::findChild (element, "A"))
    {
        const bool active = a->getBoolAttribute (AB_ACTIVE_ATTRIBUTE, false);

        if (!active)
        {
            ab_linked = a->getBoolAttribute (AB_LINKED_ATTRIBUTE, false);

            if (!ab_linked)
                loadPresetValuesFromXml (preset_a, *a);
        }

        b_active = !active;
    }

    if (const auto* b = ExternalXml::findChild (element, "B"))
    {
        const bool active = b->getBoolAttribute (AB_ACTIVE_ATTRIBUTE, false);

        if (!active)
        {
            ab_linked = b->getBoolAttribute (AB_LINKED_ATTRIBUTE, false);

            if (!ab_linked)
                loadPresetValuesFromXml (preset_b, *b);
        }

        b_active = active;
    }

    // Copies the live values to the current slot, whose values were skipped above, and to the
    // active snapshot. It needs the final b_active and ab_linked, and it leaves the slot alone if
    // the live state is detached.
    syncPresetFromParameters (true);
    current_preset_set = true;
}

void ParamManager::saveActiveValues (juce::XmlElement& element, bool withLogical) const
{
    Preset live (getNumParameters());
    copyStateToPreset (live);
    savePresetValuesToXml (live, element, withLogical);
}

// The temporary preset is filled with fallbacks before the element is read. With resetMissing, a
// parameter missing from a complete document goes to its range default; in a partial document it
// keeps its live value.
void ParamManager::loadActiveValues (const juce::XmlElement& element, bool resetMissing)
{
    const bool partial = element.getBoolAttribute (PRESET_PARTIAL_ATTRIBUTE, false);
    Preset temp (getNumParameters());

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* p = (*this)[i];
        // Parameters marked notSaved are left out of saved documents, so their absence says
        // nothing and they keep their live value.
        const bool reset = resetMissing && !partial && (p->getFlags() & Parameter::notSaved) == 0;
        temp.setLogicalValue (i, reset ? p->getRangeDefaultValue() : p->getLogicalValue(), true);
    }

    loadPresetValuesFromXml (temp, element);
    setStateFromPreset (temp);
}

//==============================================================================
void ParamManager::setSampleRate (double rate)
{
    ParamList::setSampleRate (rate);

    // The dynamic band parameters are notified separately, after the base list has been given the
    // new rate; just those marked sampleRateDependent are flagged as changed.
    forEachDynamicBandParam (
        [] (int, Parameter& p)
        {
            if ((p.getFlags() & Parameter::sampleRateDependent) != 0)
                p.forceChanged (Parameter::changedForAll);
        });
}

void ParamManager::forceChanged (unsigned bits)
{
    ParamList::forceChanged (bits);
    forEachDynamicBandParam ([bits] (int, Parameter& p) { p.forceChanged (bits); });
}
