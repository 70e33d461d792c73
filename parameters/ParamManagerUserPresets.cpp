// ParamManager: user presets in the presets section of the product's
// configuration file. Every change reads the whole file and writes it back
// as a whole, under the file's lock (ConfigFileLock) that every process
// takes, so only the entry changed here differs from what the file held.
// That lock is waited for only in performFileWrite, which touches nothing of
// the model, so that callers run it without their own lock.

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
juce::XmlElement* findLiveEntry (juce::XmlElement* section, int number)
{
    if (section != nullptr)
        for (auto* child : section->getChildIterator())
            if (isPresetEntry (*child) && !isDeleted (*child) && entryNumber (*child) == number)
                return child;

    return nullptr;
}

const juce::XmlElement* findLiveEntry (const juce::XmlElement* section, int number)
{
    return findLiveEntry (const_cast<juce::XmlElement*> (section), number);
}

/** Preset numbers in the file (see ParamManager::presetIndexToAttribute),
    for a table with numFactory factory presets. */
int indexToNumber (int index, int numFactory)
{
    return index < numFactory ? index + 1 : index - numFactory + 1000;
}

int numberToIndex (int number, int numFactory)
{
    return number >= 1000 ? number + numFactory - 1000 : number - 1;
}

/** The first user slot (from firstUser) without a live entry in a presets
    section (the first user slot when there is no section); -1 when none. */
int firstFreeSlot (const juce::XmlElement* section, int firstUser, int numPresets)
{
    if (section == nullptr)
        return firstUser < numPresets ? firstUser : -1;

    std::vector<bool> used ((size_t)juce::jmax (0, numPresets), false);

    for (const auto* child : section->getChildIterator())
    {
        if (!isPresetEntry (*child) || isDeleted (*child))
            continue;

        const int index = numberToIndex (entryNumber (*child), firstUser);

        if (index >= 0 && index < numPresets)
            used[(size_t)index] = true;
    }

    for (int i = firstUser; i < numPresets; ++i)
        if (!used[(size_t)i])
            return i;

    return -1;
}

/** Whether a slot's live entry is the same preset as the one the writing
    instance last saw there, perhaps renamed or stored again since: the same
    identity, where both sides have one (an entry of an older version has
    none, and is followed by its slot alone). */
bool isSamePreset (const juce::XmlElement& live, const ParamManager::PresetFileWrite::Item& item)
{
    const auto id = live.getStringAttribute (ParamManager::PRESET_ID_ATTRIBUTE);
    return item.knownStored && (id.isEmpty() || item.knownId.isEmpty() || id == item.knownId);
}

/** Whether a slot's live entry (null: none) is still the one the writing
    instance last saw stored there: the same preset, under the same name, at
    the same revision, since another instance's rename or overwrite (of the
    same name too) is a change this one has not seen. Having seen none, only
    an empty slot is. */
bool holdsKnownEntry (const juce::XmlElement* live, const ParamManager::PresetFileWrite::Item& item)
{
    if (live == nullptr)
        return !item.knownStored;

    return isSamePreset (*live, item)
           && live->getStringAttribute (ParamManager::PRESET_NAME_ATTRIBUTE) == item.knownName
           && live->getStringAttribute (ParamManager::PRESET_REVISION_ATTRIBUTE) == item.knownRevision;
}

/** Sets a prepared values element's attributes, and those of its children
    (the exact values), on an entry, as writing the values into it does:
    whatever else the entry carries stays. */
void mergeValues (juce::XmlElement& entry, const juce::XmlElement& values)
{
    for (int i = 0; i < values.getNumAttributes(); ++i)
        entry.setAttribute (values.getAttributeName (i), values.getAttributeValue (i));

    for (const auto* child : values.getChildIterator())
    {
        if (auto* existing = ExternalXml::findChild (entry, child->getTagName()))
        {
            for (int i = 0; i < child->getNumAttributes(); ++i)
                existing->setAttribute (child->getAttributeName (i), child->getAttributeValue (i));
        }
        else
        {
            entry.addChildElement (new juce::XmlElement (*child));
        }
    }
}

/** Whether the file is surely not there: looking for it says so, rather
    than failing for a folder that cannot be searched. */
bool isSurelyAbsent (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOENT;
}

/** Whether a file that does not show is really not there: the data folder
    (made by the file's lock) holds no such name. A file that cannot be
    looked for may still hold what the caller is about to count as gone. */
ConfigFileWriter::Outcome confirmAbsent (const juce::File& file)
{
    if (!file.getParentDirectory().isDirectory())
        return ConfigFileWriter::folderUnavailable (file);

    struct stat info = {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOENT)
        return {ConfigFileWriter::Fault::none, file};

    return {ConfigFileWriter::Fault::fileUnreadable, file};
}

/** A new preset entry's identity, or a revision of its slot: 64 random
    bits, 16 hex digits. Instances in other processes make theirs at the same
    time, so it is drawn from the system's source, not from a generator
    seeded by the clock. */
juce::String makeUniqueTag()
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
    return firstFreeSlot (section, num_factory_presets, getNumPresets());
}

//==============================================================================
ParamManager::PresetFileWrite ParamManager::preparedWrite (const juce::String& fileName) const
{
    PresetFileWrite write;
    write.file = juce::File (getConfigFileFullPath (fileName));
    write.firstUserSlot = num_factory_presets;
    write.numPresets = getNumPresets();
    write.numFactoryPresets = num_factory_presets;
    write.currentWhenPrepared = current_preset;
    write.detachedWhenPrepared = current_preset_detached;
    return write;
}

ParamManager::PresetFileWrite::Item ParamManager::storeItem (int slot, const Preset& preset,
                                                             PresetFileWrite::Check check, bool newIdentity) const
{
    PresetFileWrite::Item item;
    item.slot = slot;
    item.check = check;
    item.newIdentity = newIdentity;
    item.record = preset;
    item.record.num_values = preset.num_values;
    item.record.partial = preset.partial;

    if (isUserPreset (slot))
    {
        const auto k = (size_t)(slot - num_factory_presets);
        item.knownStored = known_user_entries[k].isNotEmpty();
        item.knownId = known_user_ids[k];
        item.knownName = known_user_names[k];
        item.knownRevision = known_user_revisions[k];
    }

    item.values = std::make_unique<juce::XmlElement> (presetTag);
    savePresetValuesToXml (item.record, *item.values, true);
    return item;
}

void ParamManager::performFileWrite (PresetFileWrite& write)
{
    write.performed = true;
    write.document.reset();

    const bool deleting =
        !write.items.empty()
        && std::all_of (write.items.begin(), write.items.end(), [] (const auto& item) { return item.remove; });

    // From the read to the rename: what another process stores meanwhile
    // waits, and is not written over. The lock makes the data folder when
    // it is missing (a delete, too, looks for the file in the folder).
    const ConfigFileLock lock (write.file);

    if (!lock.isHeld())
    {
        write.outcome = lock.outcome();
        return;
    }

    auto reading = ConfigFileReader::read (write.file);
    write.stamp = reading.stamp;
    const ConfigFileWriter::Outcome done (ConfigFileWriter::Fault::none, write.file);

    // Never overwrite what we cannot read. A root of another name is no file
    // of ours either: no reader would ever find a preset in it, so storing one
    // there would lose it while reporting success; nor is one deleted from it.
    if (!reading.refusal.ok())
    {
        write.outcome = deleting && reading.refusal.fault == ConfigFileWriter::Fault::foreignDocument ? done
                                                                                                     : reading.refusal;
        return;
    }

    if (reading.root == nullptr)
    {
        // No file (or an empty folder): nothing is stored that a reader would
        // find. But a file the store cannot see is not shown as gone.
        if (deleting)
        {
            write.outcome = write.file.isDirectory() ? done : confirmAbsent (write.file);
            return;
        }

        reading.root = std::make_unique<juce::XmlElement> (XML_ROOT_TAG);
    }

    auto* section = ExternalXml::findChild (*reading.root, presetsTag);

    if (section == nullptr)
    {
        if (deleting)
        {
            write.outcome = done;
            write.document = std::move (reading.root);
            return;
        }

        section = reading.root->createNewChildElement (presetsTag);
    }

    const int numFactory = write.numFactoryPresets;

    // A new preset takes a slot that is free in the file as it is now, not
    // as it was when the user asked: another process may have taken that one.
    if (write.anyFreeSlot)
    {
        auto& item = write.items.front();
        item.slot = firstFreeSlot (section, write.firstUserSlot, write.numPresets);

        if (item.slot < 0)
        {
            write.outcome = {ConfigFileWriter::Fault::noFreeSlot, write.file};
            return;
        }
    }

    // Every slot as it is now, before anything changes: one that no longer
    // holds what the instance saw there stops the whole write.
    for (const auto& item : write.items)
    {
        const auto* live = findLiveEntry (section, indexToNumber (item.slot, numFactory));
        const bool known = holdsKnownEntry (live, item);
        const bool goesAhead = item.check == PresetFileWrite::Check::none
                               || (item.check == PresetFileWrite::Check::knownPreset ? known
                                                                                     : known || live == nullptr);

        if (!goesAhead)
        {
            write.outcome = {ConfigFileWriter::Fault::presetChanged, write.file};
            write.document = std::move (reading.root);
            return;
        }
    }

    std::vector<std::pair<PresetFileWrite::Item*, juce::XmlElement*>> written;

    for (auto& item : write.items)
    {
        const int number = indexToNumber (item.slot, numFactory);

        // Every entry of the number: a file edited by another program may
        // hold two, and the first one need not be the live one.
        if (item.remove)
        {
            for (auto* child : section->getChildIterator())
            {
                if (isPresetEntry (*child) && entryNumber (*child) == number)
                {
                    child->setAttribute (PRESET_DELETED_ATTRIBUTE, 1);

                    if (item.slot >= numFactory)
                        child->setAttribute (PRESET_REVISION_ATTRIBUTE, makeUniqueTag());
                }
            }

            continue;
        }

        auto* entry = findLiveEntry (section, number);

        // The identity tells another instance whether the preset it knew in
        // this slot was overwritten or renamed (kept) or replaced by a new one
        // (made afresh). An entry of an older version carries none: it gets
        // one now. The revision is new with every write: it tells an
        // overwrite elsewhere under the same name from what that instance saw.
        juce::String identity;

        if (item.slot >= numFactory)
        {
            if (entry != nullptr && !item.newIdentity)
                identity = entry->getStringAttribute (PRESET_ID_ATTRIBUTE);

            if (identity.isEmpty())
                identity = makeUniqueTag();
        }

        if (entry == nullptr)
        {
            for (auto* child : section->getChildIterator())
            {
                if (isPresetEntry (*child) && entryNumber (*child) == number)
                {
                    entry = child;
                    break;
                }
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

        entry->setAttribute (PRESET_NAME_ATTRIBUTE, item.record.name);

        if (identity.isNotEmpty())
        {
            entry->setAttribute (PRESET_ID_ATTRIBUTE, identity);
            entry->setAttribute (PRESET_REVISION_ATTRIBUTE, makeUniqueTag());
        }

        mergeValues (*entry, *item.values);
        written.emplace_back (&item, entry);
    }

    write.outcome = writeDocument (write.file, *reading.root);

    if (!write.outcome.ok())
        return;

    for (auto& [item, entry] : written)
        item->written = std::make_unique<juce::XmlElement> (*entry);

    write.document = std::move (reading.root);
}

//==============================================================================
ParamManager::PresetFileWrite ParamManager::prepareStoreCurrent (const juce::String& fileName,
                                                                 const juce::String& name)
{
    auto write = preparedWrite (fileName);

    if (!presetIndexValid (current_preset))
        return write;

    syncPresetFromParameters (false);

    Preset stored (presets[(size_t)current_preset]);
    stored.setName (name);
    write.items.push_back (storeItem (current_preset, stored,
                                      isUserPreset (current_preset) ? PresetFileWrite::Check::knownPreset
                                                                    : PresetFileWrite::Check::none,
                                      false));
    return write;
}

ParamManager::PresetFileWrite ParamManager::prepareStoreAs (const juce::String& fileName, int slot,
                                                            const juce::String& name, bool anyFreeSlot)
{
    auto write = preparedWrite (fileName);
    const int at = anyFreeSlot ? num_factory_presets : slot;

    if (!isUserPreset (at))
        return write;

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
    write.items.push_back (storeItem (at, stored, check, !samePreset));
    write.anyFreeSlot = anyFreeSlot;
    return write;
}

ParamManager::PresetFileWrite ParamManager::prepareStoreDefault (const juce::String& fileName)
{
    auto write = preparedWrite (fileName);

    if (presets.empty())
        return write;

    Preset stored (presets[0]);
    copyStateToPreset (stored);
    write.items.push_back (storeItem (0, stored, PresetFileWrite::Check::none, false));
    return write;
}

ParamManager::PresetFileWrite ParamManager::prepareDelete (const juce::String& fileName, int index)
{
    auto write = preparedWrite (fileName);

    if (!presetIndexValid (index))
        return write;

    PresetFileWrite::Item item;
    item.slot = index;
    item.remove = true;

    // Only the preset this model knows there: another one in the slot stays,
    // and one gone already was changed elsewhere as much as a renamed one.
    if (isUserPreset (index))
    {
        const auto k = (size_t)(index - num_factory_presets);
        item.check = PresetFileWrite::Check::knownPreset;
        item.knownStored = known_user_entries[k].isNotEmpty();
        item.knownId = known_user_ids[k];
        item.knownName = known_user_names[k];
        item.knownRevision = known_user_revisions[k];
    }

    write.items.push_back (std::move (item));
    return write;
}

void ParamManager::takeRefusal (PresetFileWrite& write)
{
    if (write.document == nullptr)
        return;

    // The live state was this slot's preset. Where the slot holds another
    // preset now, the live state goes on unsaved under its name, and nothing
    // is stored over that one or deleted from it in its name. Where it still
    // holds the same preset, renamed or stored again elsewhere, the live state
    // stays that preset's edit: once the table has taken what the file holds,
    // this instance has seen it, and the same write tried again goes ahead.
    // Where it holds none, the slot is the live state's, unsaved, as after a
    // deletion seen elsewhere.
    const auto* section = ExternalXml::findChild (*write.document, presetsTag);

    for (const auto& item : write.items)
    {
        if (item.slot != current_preset || item.slot != write.currentWhenPrepared || current_preset_detached)
            continue;

        const auto* live = findLiveEntry (section, presetIndexToAttribute (item.slot));

        if (live != nullptr && !isSamePreset (*live, item))
            detachLiveState (getPresetName (current_preset), liveStateIdentity());
    }

    // What the file holds, as the write found it under the lock.
    refreshUserPresetsFrom (write.document.get(), write.file, write.stamp);
}

bool ParamManager::takeOutcome (PresetFileWrite& write)
{
    lastFileOutcome = write.outcome;

    if (write.items.empty() || !write.performed)
        return false;

    if (!write.outcome.ok())
    {
        if (isPresetChanged (write.outcome))
            takeRefusal (write);

        return false;
    }

    return true;
}

bool ParamManager::finishStoreCurrent (PresetFileWrite& write)
{
    if (!takeOutcome (write))
        return false;

    auto& item = write.items.front();
    rememberStoredEntry (item.slot, item.written.get());
    auto& preset = presets[(size_t)item.slot];

    if (item.slot == current_preset && !current_preset_detached)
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
    preset = item.record;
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

    auto& item = write.items.front();
    const int slot = item.slot;

    if (!isUserPreset (slot))
        return -1;

    rememberStoredEntry (slot, item.written.get());
    auto& target = presets[(size_t)slot];

    // The live state taken to another preset meanwhile (a program change, a
    // restored state) stays there: the new preset is only listed.
    if (current_preset != write.currentWhenPrepared || current_preset_detached != write.detachedWhenPrepared)
    {
        target = item.record;
        target.saved = true;
        target.modified = false;
        preset_list_changed = true;
        return slot;
    }

    Preset liveNow (getNumParameters());
    copyStateToPreset (liveNow);
    target = item.record;

    // The preset that was current drops its unsaved edits. When it is the slot
    // being stored (an unsaved slot that is current, e.g. after a state load),
    // there is nothing to drop: reloading it would throw the live state away.
    if (slot != current_preset)
    {
        if (current_preset < num_factory_presets)
            resetCurrentPreset();
        else
            loadCurrentPresetFrom (*write.document);
    }

    setCurrentPreset (slot, false);

    // A change the live state took while the file was written stays, as an
    // edit of the preset stored.
    if (liveNow.values != item.record.values || liveNow.string_values != item.record.string_values)
        setStateFromPreset (liveNow);

    syncPresetFromParameters (false);

    target.saved = true;
    preset_list_changed = true;
    return slot;
}

bool ParamManager::finishStoreDefault (PresetFileWrite& write)
{
    if (!takeOutcome (write))
        return false;

    const auto& item = write.items.front();
    const bool sameBase =
        current_preset == write.currentWhenPrepared && current_preset_detached == write.detachedWhenPrepared;
    Preset liveNow (getNumParameters());
    copyStateToPreset (liveNow);
    presets[0] = item.record;

    if (sameBase)
    {
        makeDefaultPresetCurrent();

        if (liveNow.values != item.record.values || liveNow.string_values != item.record.string_values)
            setStateFromPreset (liveNow);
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

    rememberStoredEntry (write.items.front().slot, nullptr);
    return true;
}

//==============================================================================
bool ParamManager::saveCurrentPreset (const juce::String& fileName)
{
    auto write = prepareStoreCurrent (fileName, getPresetName (current_preset));

    if (write.items.empty())
        return false;

    performFileWrite (write);
    return finishStoreCurrent (write);
}

bool ParamManager::saveCurrentPresetAs (const juce::String& fileName, int slot, const juce::String& name)
{
    auto write = prepareStoreAs (fileName, slot, name, false);

    if (write.items.empty())
        return false;

    performFileWrite (write);
    return finishStoreAs (write) >= 0;
}

int ParamManager::saveCurrentPresetAsNew (const juce::String& fileName, const juce::String& name)
{
    auto write = prepareStoreAs (fileName, num_factory_presets, name, true);

    if (write.items.empty())
    {
        lastFileOutcome = {};
        return -1;
    }

    performFileWrite (write);
    return finishStoreAs (write);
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
    // The file first: a default that could not be stored changes nothing here.
    auto write = prepareStoreDefault (fileName);

    if (write.items.empty())
        return false;

    performFileWrite (write);
    return finishStoreDefault (write);
}

bool ParamManager::deleteUserPreset (const juce::String& fileName, int index)
{
    auto write = prepareDelete (fileName, index);

    if (write.items.empty())
        return false;

    performFileWrite (write);
    return finishDelete (write);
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
    const auto doc = readDocument (fileName);

    if (doc.root != nullptr && isConfigRoot (doc.root.get()))
    {
        loadCurrentPresetFrom (*doc.root);
        return;
    }

    resetCurrentPreset();

    if (!presetIndexValid (current_preset))
        return;

    if (doc.root == nullptr && isSurelyAbsent (doc.file))
        rememberStoredEntry (current_preset, nullptr);

    copyParamsFromPreset (presets[(size_t)current_preset], false, true);
}

void ParamManager::loadCurrentPresetFrom (const juce::XmlElement& document)
{
    resetCurrentPreset();

    if (!presetIndexValid (current_preset))
        return;

    auto& preset = presets[(size_t)current_preset];

    if (isConfigRoot (&document))
    {
        const auto* section = ExternalXml::findChild (document, presetsTag);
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
    known_user_revisions[(size_t)(index - num_factory_presets)] =
        entry != nullptr ? entry->getStringAttribute (PRESET_REVISION_ATTRIBUTE) : juce::String();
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
    entry->removeAttribute (PRESET_REVISION_ATTRIBUTE);
    return entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

bool ParamManager::storesPresetNamed (int index, const juce::String& name) const
{
    if (!isUserPreset (index) || (size_t)(index - num_factory_presets) >= known_user_entries.size())
        return false;

    const auto k = (size_t)(index - num_factory_presets);
    return known_user_entries[k].isNotEmpty() && known_user_names[k] == name;
}

void ParamManager::placeRestoredPreset (int index, const juce::String& name, const juce::String& id)
{
    auto& slot = presets[(size_t)index];
    const auto k = (size_t)(index - num_factory_presets);
    const bool stored = known_user_entries[k].isNotEmpty();

    // The state carries a preset's number, its name, its identity (a state
    // of an older version, or of a preset never stored, none) and the live
    // values, which may hold an edit. The identity tells the preset it was
    // restored with from a new one the file holds there under the same name,
    // and follows it renamed; the name tells them apart only where either
    // side has no identity.
    const auto& knownId = known_user_ids[k];
    const bool samePreset =
        stored && (id.isNotEmpty() && knownId.isNotEmpty() ? id == knownId : known_user_names[k] == name);

    if (samePreset)
    {
        if (slot.setName (known_user_names[k]) || !slot.saved)
            preset_list_changed = true;

        slot.saved = true;
        return;
    }

    if (!stored)
    {
        // Nothing stored there: the slot is the live state's, unsaved, as a
        // current preset that was deleted elsewhere.
        const bool listed = slot.saved;

        if (slot.setName (name) || listed)
            preset_list_changed = true;

        slot.saved = false;
        return;
    }

    detachLiveState (name, id);
}

void ParamManager::detachLiveState (const juce::String& name, const juce::String& id)
{
    current_preset_detached = true;
    detached_name = name;
    detached_id = id;
    current_preset_changed = true;
}

juce::String ParamManager::liveStateIdentity() const
{
    if (current_preset_detached)
        return detached_id;

    if (!isUserPreset (current_preset))
        return {};

    return known_user_ids[(size_t)(current_preset - num_factory_presets)];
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
    return refreshUserPresetsFrom (doc.root.get(), doc.file, doc.stamp);
}

bool ParamManager::refreshUserPresetsFrom (const juce::XmlElement* root, const juce::File& file,
                                           const ConfigFileReader::Stamp& stamp)
{
    const auto path = file.getFullPathName();
    const auto remember = [this, &path, &stamp] { last_refresh = refreshInputs (path, stamp); };

    // What cannot be read says nothing about the presets: the list stays as
    // it is until the file reads again. Only a file that is surely gone
    // (the data folder deleted, say) has taken its presets with it.
    if (root == nullptr ? !isSurelyAbsent (file) : !isConfigRoot (root))
    {
        remember();
        return false;
    }

    const auto* section = root != nullptr ? ExternalXml::findChild (*root, presetsTag) : nullptr;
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
            detachLiveState (slot.name, knownId);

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
    auto write = preparedWrite (fileName);

    for (int i = num_factory_presets; i < getNumPresets(); ++i)
        if (presets[(size_t)i].saved)
            write.items.push_back (storeItem (i, presets[(size_t)i], PresetFileWrite::Check::none, false));

    performFileWrite (write);
    lastFileOutcome = write.outcome;

    if (!write.outcome.ok())
        return false;

    for (const auto& item : write.items)
        rememberStoredEntry (item.slot, item.written.get());

    return true;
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
