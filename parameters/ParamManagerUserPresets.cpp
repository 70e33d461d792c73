// ParamManager: user presets in the presets section of the product's
// configuration file. Every change reads the whole file and writes it back
// as a whole, under the file's lock (ConfigFileLock) that every process
// takes, so only the entry changed here differs from what the file held;
// callers hold UberParamManager::file_guard.

#include "ParamManager.h"

#include "ConfigFileLock.h"
#include "ConfigFileReader.h"
#include "ExternalXml.h"
#include "XmlNumbers.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <sys/stat.h>

namespace
{
constexpr const char* presetsTag = "presets";
constexpr const char* presetTag = "preset";

struct PresetDocument
{
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    ConfigFileWriter::Outcome refusal; ///< why what stands at the file's name cannot be used (fault none otherwise)
    ConfigFileReader::Stamp stamp;     ///< of what was read
};

/** The file and its root; root stays null when nothing is there (also an
    empty folder, which a write replaces) or it cannot be used (refusal says why). */
PresetDocument readDocument (const juce::String& fileName)
{
    PresetDocument doc;
    doc.file = juce::File (ParamList::getConfigFileFullPath (fileName));

    auto reading = ConfigFileReader::read (doc.file);
    doc.root = std::move (reading.root);
    doc.refusal = reading.refusal;
    doc.stamp = reading.stamp;
    return doc;
}

int entryNumber (const juce::XmlElement& entry)
{
    return XmlNumbers::getInt (entry, ParamManager::PRESET_NUMBER_ATTRIBUTE, 0);
}

bool isDeleted (const juce::XmlElement& entry)
{
    return entry.getBoolAttribute (ParamManager::PRESET_DELETED_ATTRIBUTE, false);
}

bool isPresetEntry (const juce::XmlElement& element)
{
    return ExternalXml::hasName (element, presetTag);
}

/** The first entry with the given number that is not marked deleted, or null. */
const juce::XmlElement* findLiveEntry (const juce::XmlElement* section, int number)
{
    if (section != nullptr)
        for (const auto* child : section->getChildIterator())
            if (isPresetEntry (*child) && !isDeleted (*child) && entryNumber (*child) == number)
                return child;

    return nullptr;
}

/** Whether the file is surely not there: looking for it says so, rather
    than failing for a folder that cannot be searched. */
bool isSurelyAbsent (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOENT;
}

/** Whether a file that does not show is really not there: the data folder
    exists (made when missing, as a write would) and holds no such name. A
    folder that cannot be made, or a file that cannot be looked for, may still
    hold what the caller is about to count as gone. */
ConfigFileWriter::Outcome confirmAbsent (const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (!folder.isDirectory())
        folder.createDirectory();

    if (!folder.isDirectory())
        return ConfigFileWriter::folderUnavailable (file);

    struct stat info = {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOENT)
        return {ConfigFileWriter::Fault::none, file};

    return {ConfigFileWriter::Fault::fileUnreadable, file};
}

/** A new preset entry's identity: 64 random bits, 16 hex digits. Instances
    in other processes make theirs at the same time, so it is drawn from the
    system's source, not from a generator seeded by the clock. */
juce::String makePresetIdentity()
{
    std::random_device source;
    const auto bits = ((juce::uint64)source() << 32) | (juce::uint64)source();
    return juce::String::toHexString ((juce::int64)bits).paddedLeft ('0', 16);
}

/** Writes the document; the configuration store notices the new file by its
    stamp and reads it again before its next write. */
ConfigFileWriter::Outcome writeDocument (const juce::File& file, const juce::XmlElement& root)
{
    return ConfigFileWriter::write (root, file);
}
} // namespace

int ParamManager::firstFreeUserSlot (const juce::XmlElement* section) const
{
    const int firstUser = num_factory_presets;

    if (section == nullptr)
        return num_user_presets > 0 ? firstUser : -1;

    std::vector<bool> used ((size_t)getNumPresets(), false);

    for (const auto* child : section->getChildIterator())
    {
        if (!isPresetEntry (*child) || isDeleted (*child))
            continue;

        const int index = presetAttributeToIndex (entryNumber (*child));

        if (presetIndexValid (index))
            used[(size_t)index] = true;
    }

    for (int i = firstUser; i < getNumPresets(); ++i)
        if (!used[(size_t)i])
            return i;

    return -1;
}

//==============================================================================
bool ParamManager::writePresetEntries (const juce::String& fileName, const std::vector<PresetEntry>& entries,
                                       int* freeSlot)
{
    const juce::File folder (getConfigFileFullPath ({}));
    const juce::File target (getConfigFileFullPath (fileName));

    if (!folder.isDirectory())
        folder.createDirectory();

    if (!folder.isDirectory())
    {
        lastFileOutcome = ConfigFileWriter::folderUnavailable (target);
        return false;
    }

    // From the read to the rename: what another process stores meanwhile
    // waits, and is not written over.
    const ConfigFileLock lock (target);

    if (!lock.isHeld())
    {
        lastFileOutcome = lock.outcome();
        return false;
    }

    auto doc = readDocument (fileName);

    // Never overwrite what we cannot read. A root of another name is no file
    // of ours either: no reader would ever find the preset in it, so storing
    // it there would lose it while reporting success.
    if (!doc.refusal.ok())
    {
        lastFileOutcome = doc.refusal;
        return false;
    }

    if (doc.root == nullptr)
        doc.root = std::make_unique<juce::XmlElement> (XML_ROOT_TAG);

    auto* section = ExternalXml::findChild (*doc.root, presetsTag);

    if (section == nullptr)
        section = doc.root->createNewChildElement (presetsTag);

    std::vector<std::pair<int, const juce::XmlElement*>> written;

    // A new preset takes a slot that is free in the file as it is now, not
    // as it was when the user asked: another process may have taken that one.
    if (freeSlot != nullptr)
    {
        *freeSlot = firstFreeUserSlot (section);

        if (*freeSlot < 0)
        {
            lastFileOutcome = {ConfigFileWriter::Fault::none, doc.file};
            return false;
        }
    }

    for (const auto& [entryIndex, preset, newPreset] : entries)
    {
        const int index = freeSlot != nullptr ? *freeSlot : entryIndex;

        if (!presetIndexValid (index))
            continue;

        const int number = presetIndexToAttribute (index);

        // The identity tells another instance whether the preset it knew in
        // this slot was overwritten or renamed (kept) or replaced by a new one
        // (made afresh), as the file is read under its lock. An entry of an
        // older version carries none: it gets one now.
        juce::String identity;

        if (isUserPreset (index))
        {
            if (const auto* live = findLiveEntry (section, number); live != nullptr && !newPreset)
                identity = live->getStringAttribute (PRESET_ID_ATTRIBUTE);

            if (identity.isEmpty())
                identity = makePresetIdentity();
        }

        juce::XmlElement* entry = nullptr;

        for (auto* child : section->getChildIterator())
        {
            if (isPresetEntry (*child) && entryNumber (*child) == number)
            {
                entry = child;
                break;
            }
        }

        if (entry != nullptr)
        {
            if (isDeleted (*entry))
                entry->setAttribute (PRESET_DELETED_ATTRIBUTE, 0);
        }
        else
        {
            entry = section->createNewChildElement (presetTag);
            entry->setAttribute (PRESET_NUMBER_ATTRIBUTE, number);
        }

        entry->setAttribute (PRESET_NAME_ATTRIBUTE, preset.name);

        if (identity.isNotEmpty())
            entry->setAttribute (PRESET_ID_ATTRIBUTE, identity);

        savePresetValuesToXml (preset, *entry, true);
        written.emplace_back (index, entry);
    }

    lastFileOutcome = writeDocument (doc.file, *doc.root);

    if (!lastFileOutcome.ok())
        return false;

    for (const auto& [index, entry] : written)
        rememberStoredEntry (index, entry);

    return true;
}

bool ParamManager::saveCurrentPreset (const juce::String& fileName)
{
    if (!presetIndexValid (current_preset))
        return false;

    syncPresetFromParameters (false);

    auto& preset = presets[(size_t)current_preset];

    if (!writePresetEntries (fileName, {{current_preset, preset}}))
        return false;

    if (!preset.saved)
    {
        preset.saved = true;
        preset_list_changed = true;
    }

    return true;
}

bool ParamManager::writeCurrentPresetAs (const juce::String& fileName, const juce::String& name)
{
    if (!presetIndexValid (current_preset))
        return false;

    syncPresetFromParameters (false);

    Preset stored (presets[(size_t)current_preset]);
    stored.setName (name);
    return writePresetEntries (fileName, {{current_preset, stored}});
}

bool ParamManager::saveCurrentPresetAs (const juce::String& fileName, int slot, const juce::String& name)
{
    return isUserPreset (slot) && storeAsUserPreset (fileName, slot, name, false) >= 0;
}

int ParamManager::saveCurrentPresetAsNew (const juce::String& fileName, const juce::String& name)
{
    if (num_user_presets > 0)
        return storeAsUserPreset (fileName, num_factory_presets, name, true);

    lastFileOutcome = {};
    return -1;
}

int ParamManager::storeAsUserPreset (const juce::String& fileName, int slot, const juce::String& name, bool anyFreeSlot)
{
    // The file first, with what the slot will hold: a preset that could not
    // be stored leaves the table, the current preset and the live state alone.
    Preset stored (presets[(size_t)slot]);
    copyStateToPreset (stored);
    stored.setName (name);

    // Stored over the current preset it is that preset, saved again; in any
    // other slot it is a new preset, whatever the slot held.
    const bool samePreset =
        !anyFreeSlot && slot == current_preset && presets[(size_t)slot].saved && !current_preset_detached;

    if (!writePresetEntries (fileName, {{slot, stored, !samePreset}}, anyFreeSlot ? &slot : nullptr))
        return -1;

    auto& target = presets[(size_t)slot];
    copyStateToPreset (target);
    target.setName (name);

    // The preset that was current drops its unsaved edits. When it is the slot
    // being stored (an unsaved slot that is current, e.g. after a state load),
    // there is nothing to drop: reloading it would throw the live state away.
    if (slot != current_preset)
    {
        if (current_preset < num_factory_presets)
            resetCurrentPreset();
        else
            loadCurrentPreset (fileName);
    }

    setCurrentPreset (slot, false);
    syncPresetFromParameters (false);

    target.saved = true;
    preset_list_changed = true;
    return slot;
}

void ParamManager::makeDefaultPresetCurrent()
{
    if (current_preset == 0 && current_preset_set)
        return;

    syncPresetFromParameters (false);
    copyParamsFromPreset (presets[0], false, true);

    if (current_preset != 0)
    {
        current_preset = 0;
        current_preset_changed = true;
    }

    endDetachedState();
    current_preset_set = true;
}

bool ParamManager::saveCurrentPresetAsDefault (const juce::String& fileName)
{
    if (presets.empty())
        return false;

    // The file first: a default that could not be stored changes nothing here.
    Preset stored (presets[0]);
    copyStateToPreset (stored);

    if (!writePresetEntries (fileName, {{0, stored}}))
        return false;

    copyStateToPreset (presets[0]);
    makeDefaultPresetCurrent();

    if (!presets[0].saved)
    {
        presets[0].saved = true;
        preset_list_changed = true;
    }

    return true;
}

bool ParamManager::deleteUserPreset (const juce::String& fileName, int index)
{
    const juce::File target (getConfigFileFullPath (fileName));
    std::unique_ptr<ConfigFileLock> lock;

    // From the read to the rename, as for a store. Without a data folder
    // there is no file to change, and nothing to lock.
    if (target.getParentDirectory().isDirectory())
    {
        lock = std::make_unique<ConfigFileLock> (target);

        if (!lock->isHeld())
        {
            lastFileOutcome = lock->outcome();
            return false;
        }
    }

    auto doc = readDocument (fileName);
    lastFileOutcome = {ConfigFileWriter::Fault::none, doc.file};

    // What cannot be read may hold the entry. A document of another kind
    // holds nothing a reader would find, so nothing stored is lost there.
    if (!doc.refusal.ok())
    {
        if (doc.refusal.fault == ConfigFileWriter::Fault::foreignDocument)
        {
            rememberStoredEntry (index, nullptr);
            return true;
        }

        lastFileOutcome = doc.refusal;
        return false;
    }

    // No file (or an empty folder): nothing is stored that a reader would
    // find. But a file the store cannot see is not shown as gone.
    if (doc.root == nullptr)
    {
        lastFileOutcome = doc.file.isDirectory() ? lastFileOutcome : confirmAbsent (doc.file);

        if (lastFileOutcome.ok())
            rememberStoredEntry (index, nullptr);

        return lastFileOutcome.ok();
    }

    auto* section = ExternalXml::findChild (*doc.root, presetsTag);

    if (section == nullptr)
    {
        rememberStoredEntry (index, nullptr);
        return true;
    }

    const int number = presetIndexToAttribute (index);

    for (auto* child : section->getChildIterator())
    {
        if (isPresetEntry (*child) && entryNumber (*child) == number)
        {
            child->setAttribute (PRESET_DELETED_ATTRIBUTE, 1);
            break;
        }
    }

    lastFileOutcome = writeDocument (doc.file, *doc.root);

    if (lastFileOutcome.ok())
        rememberStoredEntry (index, nullptr);

    return lastFileOutcome.ok();
}

bool ParamManager::revertDefaultPresetFromUI (const juce::String& fileName)
{
    if (presets.empty())
        return false;

    // The stored default goes first: while the file still holds it, "Default"
    // stays as it is.
    if (!deleteUserPreset (fileName, 0))
        return false;

    makeDefaultPresetCurrent();
    return resetCurrentPreset();
}

int ParamManager::getFreeUserPreset (const juce::String& fileName) const
{
    const auto doc = readDocument (fileName);
    return firstFreeUserSlot (doc.root != nullptr ? ExternalXml::findChild (*doc.root, presetsTag) : nullptr);
}

void ParamManager::loadCurrentPreset (const juce::String& fileName)
{
    resetCurrentPreset();

    if (!presetIndexValid (current_preset))
        return;

    auto& preset = presets[(size_t)current_preset];
    const auto doc = readDocument (fileName);

    if (doc.root != nullptr && isConfigRoot (doc.root.get()))
    {
        const auto* section = ExternalXml::findChild (*doc.root, presetsTag);
        const auto* child = findLiveEntry (section, presetIndexToAttribute (current_preset));

        if (child != nullptr)
        {
            if (preset.setName (child->getStringAttribute (PRESET_NAME_ATTRIBUTE)))
                preset_list_changed = true;

            const auto* valuesElement = ExternalXml::findChild (*child, XML_ROOT_TAG);
            loadPresetValuesFromXml (preset, valuesElement != nullptr ? *valuesElement : *child);
            preset.modified = false;
        }

        rememberStoredEntry (current_preset, child);
    }
    else if (doc.root == nullptr && isSurelyAbsent (doc.file))
    {
        rememberStoredEntry (current_preset, nullptr);
    }

    copyParamsFromPreset (preset, false, true);
}

void ParamManager::rememberStoredEntry (int index, const juce::XmlElement* entry)
{
    if (!isUserPreset (index) || (size_t)(index - num_factory_presets) >= known_user_entries.size())
        return;

    known_user_entries[(size_t)(index - num_factory_presets)] =
        entry != nullptr ? entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                         : juce::String();
    known_user_names[(size_t)(index - num_factory_presets)] =
        entry != nullptr ? entry->getStringAttribute (PRESET_NAME_ATTRIBUTE) : juce::String();
    known_user_ids[(size_t)(index - num_factory_presets)] =
        entry != nullptr ? entry->getStringAttribute (PRESET_ID_ATTRIBUTE) : juce::String();
}

juce::String ParamManager::getStoredEntryWithoutName (int index) const
{
    if (!isUserPreset (index) || (size_t)(index - num_factory_presets) >= known_user_entries.size())
        return {};

    // Our own line, written from an entry that was read through the gate.
    auto entry = juce::parseXML (known_user_entries[(size_t)(index - num_factory_presets)]);

    if (entry == nullptr)
        return {};

    entry->removeAttribute (PRESET_NAME_ATTRIBUTE);
    return entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

bool ParamManager::storesPresetNamed (int index, const juce::String& name) const
{
    if (!isUserPreset (index) || (size_t)(index - num_factory_presets) >= known_user_entries.size())
        return false;

    const auto k = (size_t)(index - num_factory_presets);
    return known_user_entries[k].isNotEmpty() && known_user_names[k] == name;
}

void ParamManager::placeRestoredPreset (int index, const juce::String& name)
{
    auto& slot = presets[(size_t)index];

    // The state carries a preset's number, its name and the live values,
    // which may hold an edit: the name at that number is all that tells
    // the preset it was restored with from another one the file holds there.
    if (storesPresetNamed (index, name))
    {
        if (slot.setName (name) || !slot.saved)
            preset_list_changed = true;

        slot.saved = true;
        return;
    }

    if (known_user_entries[(size_t)(index - num_factory_presets)].isEmpty())
    {
        // Nothing stored there: the slot is the live state's, unsaved, as a
        // current preset that was deleted elsewhere.
        const bool listed = slot.saved;

        if (slot.setName (name) || listed)
            preset_list_changed = true;

        slot.saved = false;
        return;
    }

    current_preset_detached = true;
    detached_name = name;
    current_preset_changed = true;
}

/** Two texts alike: the same shared buffer (the usual case, as copies
    share theirs) is not compared character by character. */
static bool sameText (const juce::String& a, const juce::String& b)
{
    return a.getCharPointer().getAddress() == b.getCharPointer().getAddress() || a == b;
}

ParamManager::RefreshInputs ParamManager::refreshInputs (const juce::String& path,
                                                         const ConfigFileReader::Stamp& stamp) const
{
    RefreshInputs inputs{path, stamp, known_user_entries, {}, {}, true};

    for (int index = num_factory_presets; index < getNumPresets(); ++index)
    {
        inputs.names.push_back (presets[(size_t)index].name);
        inputs.saved.push_back (presets[(size_t)index].saved);
    }

    return inputs;
}

bool ParamManager::refreshUserPresets (const juce::String& fileName)
{
    // The file as last read, over the slots as that read left them: reading
    // it again would change nothing. One look at its entry, no parse: the
    // editor asks each time the preset box opens.
    const auto path = getConfigFileFullPath (fileName);
    const auto now = refreshInputs (path, ConfigFileReader::stampOf (juce::File (path)));
    const auto& last = last_refresh;
    const auto alike = [] (const std::vector<juce::String>& a, const std::vector<juce::String>& b)
    { return std::equal (a.begin(), a.end(), b.begin(), b.end(), sameText); };

    if (last.valid && now.path == last.path && now.stamp == last.stamp && now.saved == last.saved
        && alike (now.entries, last.entries) && alike (now.names, last.names))
        return false;

    const auto doc = readDocument (fileName);
    const auto remember = [this, &path, &doc] { last_refresh = refreshInputs (path, doc.stamp); };

    // What cannot be read says nothing about the presets: the list stays as
    // it is until the file reads again. Only a file that is surely gone
    // (the data folder deleted, say) has taken its presets with it.
    if (doc.root == nullptr ? !isSurelyAbsent (doc.file) : !isConfigRoot (doc.root.get()))
    {
        remember();
        return false;
    }

    const auto* section = doc.root != nullptr ? ExternalXml::findChild (*doc.root, presetsTag) : nullptr;
    bool listChanged = false;

    for (int index = num_factory_presets; index < getNumPresets(); ++index)
    {
        const auto* entry = findLiveEntry (section, presetIndexToAttribute (index));
        const auto known = known_user_entries[(size_t)(index - num_factory_presets)];
        const auto knownId = known_user_ids[(size_t)(index - num_factory_presets)];
        rememberStoredEntry (index, entry);

        // Unchanged since this model last read or wrote it: whatever the slot
        // holds beyond the file (an edit kept while another preset is
        // current, or brought back by a host state) stays.
        if (known_user_entries[(size_t)(index - num_factory_presets)] == known)
            continue;

        auto& slot = presets[(size_t)index];
        const auto nameBefore = slot.name;
        const bool savedBefore = slot.saved;

        // An unsaved live state (its preset deleted, or never stored) is not
        // the preset that another instance stores in its slot now, unless it
        // goes by the same name. Nor is a stored one whose slot now holds an
        // entry of another identity: deleted and replaced by a new preset,
        // steps not seen one by one here. Either way that preset is listed
        // beside the live state. A rename keeps the identity, and an entry
        // without one (an older file) counts as renamed: both are followed.
        const auto storedName = entry != nullptr ? entry->getStringAttribute (PRESET_NAME_ATTRIBUTE) : juce::String();
        const auto storedId = entry != nullptr ? entry->getStringAttribute (PRESET_ID_ATTRIBUTE) : juce::String();
        const bool replaced = slot.saved && knownId.isNotEmpty() && storedId.isNotEmpty() && storedId != knownId;

        if (index == current_preset && !current_preset_detached && entry != nullptr &&
            (slot.saved ? replaced : storedName != slot.name))
        {
            current_preset_detached = true;
            detached_name = slot.name;
            current_preset_changed = true;
        }

        if (index == current_preset && !current_preset_detached)
        {
            // The live values are the user's: another instance's version of
            // this preset is what "Reset to Original State" brings back.
            if (entry != nullptr)
                slot.setName (storedName);

            slot.saved = entry != nullptr;
        }
        else if (entry != nullptr)
        {
            slot = pristine_presets[(size_t)index];
            slot.setName (storedName);
            const auto* valuesElement = ExternalXml::findChild (*entry, XML_ROOT_TAG);
            loadPresetValuesFromXml (slot, valuesElement != nullptr ? *valuesElement : *entry);
            slot.modified = false;
        }
        else
        {
            slot = pristine_presets[(size_t)index];
            slot.modified = false;
            slot.saved = false;
            slot.partial = false;
        }

        listChanged = listChanged || slot.name != nameBefore || slot.saved != savedBefore;
    }

    if (listChanged)
        preset_list_changed = true;

    remember();
    return listChanged;
}

//==============================================================================
bool ParamManager::hasGlobalPresets (const juce::String& fileName) const
{
    const auto doc = readDocument (fileName);
    return doc.root != nullptr && isConfigRoot (doc.root.get()) &&
           ExternalXml::findChild (*doc.root, presetsTag) != nullptr;
}

bool ParamManager::saveGlobalPresets (const juce::String& fileName)
{
    std::vector<PresetEntry> entries;

    for (int i = num_factory_presets; i < getNumPresets(); ++i)
        if (presets[(size_t)i].saved)
            entries.push_back ({i, presets[(size_t)i]});

    return writePresetEntries (fileName, entries);
}

void ParamManager::loadGlobalPresets (const juce::String& fileName)
{
    if (!hasGlobalPresets (fileName))
        return;

    const auto doc = readDocument (fileName);

    if (doc.root == nullptr)
        return;

    if (const auto* section = ExternalXml::findChild (*doc.root, presetsTag))
        loadPresetsFromXml (*section, false);

    adoptLoadedPresets (false);
}
