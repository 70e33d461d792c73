// ParamManager: user presets in the presets section of the product's
// configuration file. Every change reads the whole file and writes it back
// as a whole, under the file's lock (ConfigFileLock) that every process
// takes, so only the entry changed here differs from what the file held.
// That lock is waited for only in performFileWrite, which touches nothing of
// the model, so that callers run it without their own lock.

#include "ParamManager.h"

#include "ConfigFileLock.h"
#include "ConfigFileReader.h"
#include "ConfigFileSetAside.h"
#include "ExternalXml.h"
#include "LoadProblems.h"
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
    bool failedRead = false;           ///< the disk failed the read: nothing is known of what the file holds
};

/** The file and its root; root stays null when nothing is there (also an
    empty folder, which a write replaces) or it cannot be used (refusal says why). */
PresetDocument readDocument (const juce::String& fileName)
{
    PresetDocument doc;
    doc.file = juce::File (ParamList::getConfigFileFullPath (fileName));

    auto reading = ConfigFileReader::read (doc.file);

    // Bytes that are no document at all are set aside on the file write
    // queue (a reader here never waits for the file's lock); a later read
    // finds no file.
    ConfigFileSetAside::postIfUnreadable (doc.file, reading);

    // A read the disk failed leaves the presets unread: told, whatever the
    // next reader finds.
    if (reading.isFailedRead())
        LoadProblems::noteUnreadable (reading.refusal, reading.stamp);

    doc.root = std::move (reading.root);
    doc.refusal = reading.refusal;
    doc.stamp = reading.stamp;
    doc.failedRead = reading.isFailedRead();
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

/** Whether a slot's live entry is the same preset as the one an instance
    last saw there (known), perhaps renamed or stored again since: the same
    identity, where both sides have one (an entry of an older version has
    none, and is followed by its slot alone). */
bool isSamePreset (const juce::XmlElement& live, const ParamManager::StoredEntry& known)
{
    const auto id = live.getStringAttribute (ParamManager::PRESET_ID_ATTRIBUTE);
    return known.isStored() && (id.isEmpty() || known.id.isEmpty() || id == known.id);
}

/** Whether a slot's live entry (null: none) is still the one an instance
    last saw stored there: the same preset, under the same name, at the same
    revision, since another instance's rename or overwrite (under the same
    name too) is a change this one has not seen. Having seen none, only an
    empty slot is. */
bool isKnownEntry (const juce::XmlElement* live, const ParamManager::StoredEntry& known)
{
    if (live == nullptr)
        return !known.isStored();

    return isSamePreset (*live, known) &&
           live->getStringAttribute (ParamManager::PRESET_NAME_ATTRIBUTE) == known.name &&
           live->getStringAttribute (ParamManager::PRESET_REVISION_ATTRIBUTE) == known.revision;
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

/** The presets section a write changes, in the document read under the
    file's lock; for a store, made (with the document) where there is none.
    Null when there is nothing to write, with the outcome: what stands at the
    file's name cannot be used, or a deletion finds nothing stored. */
juce::XmlElement* sectionToChange (ConfigFileReader::Reading& reading, const juce::File& file, bool deleting,
                                   ConfigFileWriter::Outcome& outcome)
{
    const ConfigFileWriter::Outcome done (ConfigFileWriter::Fault::none, file);

    // Never overwrite what we cannot read. A root of another name is no file
    // of ours either: no reader would ever find a preset in it, so storing one
    // there would lose it while reporting success; nor is one deleted from it.
    if (!reading.refusal.ok())
    {
        outcome =
            deleting && reading.refusal.fault == ConfigFileWriter::Fault::foreignDocument ? done : reading.refusal;
        return nullptr;
    }

    if (reading.root == nullptr)
    {
        // No file (or an empty folder): nothing is stored that a reader would
        // find. But a file the store cannot see is not shown as gone.
        if (deleting)
        {
            outcome = file.isDirectory() ? done : confirmAbsent (file);
            return nullptr;
        }

        reading.root = std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);
    }

    if (auto* section = ExternalXml::findChild (*reading.root, presetsTag))
        return section;

    if (deleting)
    {
        outcome = done;
        return nullptr;
    }

    return reading.root->createNewChildElement (presetsTag);
}

/** Marks every entry of a preset's number deleted, a file edited by another
    program may hold two, and the first one need not be the live one. A user
    preset's entries take a new revision. */
void markDeleted (juce::XmlElement& section, int number, bool userPreset)
{
    for (auto* child : section.getChildIterator())
    {
        if (!isPresetEntry (*child) || entryNumber (*child) != number)
            continue;

        child->setAttribute (ParamManager::PRESET_DELETED_ATTRIBUTE, 1);

        if (userPreset)
            child->setAttribute (ParamManager::PRESET_REVISION_ATTRIBUTE, makeUniqueTag());
    }
}

/** Stores a preset's name and values into its number's entry of a presets
    section (the live entry, else the first one of the number, which lives
    again, else a new one), and returns that entry. */
juce::XmlElement& storeEntry (juce::XmlElement& section, int number, bool userPreset, bool newIdentity,
                              const juce::String& name, const juce::XmlElement& values)
{
    auto* entry = findLiveEntry (&section, number);

    // The identity tells another instance whether the preset it knew in
    // this slot was overwritten or renamed (kept) or replaced by a new one
    // (made afresh). An entry of an older version carries none: it gets
    // one now. The revision is new with every write: it tells an overwrite
    // under the same name from what that instance saw.
    juce::String identity;

    if (userPreset && entry != nullptr && !newIdentity)
        identity = entry->getStringAttribute (ParamManager::PRESET_ID_ATTRIBUTE);

    if (userPreset && identity.isEmpty())
        identity = makeUniqueTag();

    if (entry == nullptr)
    {
        for (auto* child : section.getChildIterator())
        {
            if (isPresetEntry (*child) && entryNumber (*child) == number)
            {
                entry = child;
                break;
            }
        }
    }

    if (entry == nullptr)
    {
        entry = section.createNewChildElement (presetTag);
        entry->setAttribute (ParamManager::PRESET_NUMBER_ATTRIBUTE, number);
    }
    else if (isDeleted (*entry))
    {
        entry->setAttribute (ParamManager::PRESET_DELETED_ATTRIBUTE, 0);
    }

    entry->setAttribute (ParamManager::PRESET_NAME_ATTRIBUTE, name);

    if (userPreset)
    {
        entry->setAttribute (ParamManager::PRESET_ID_ATTRIBUTE, identity);
        entry->setAttribute (ParamManager::PRESET_REVISION_ATTRIBUTE, makeUniqueTag());
    }

    mergeValues (*entry, values);
    return *entry;
}

/** Writes the document; the configuration store notices the new file by its
    stamp and reads it again before its next write. */
ConfigFileWriter::Outcome writeDocument (const ConfigFileLock& lock, const juce::XmlElement& root)
{
    return ConfigFileWriter::write (root, lock);
}
} // namespace

int ParamManager::firstFreeUserSlot (const juce::XmlElement* section) const
{
    return firstFreeSlot (section, num_factory_presets, getNumPresets());
}

//==============================================================================
// The first step: what to write where, under the caller's lock.

ParamManager::PresetFileWrite ParamManager::preparedWrite (const juce::String& fileName, int slot) const
{
    PresetFileWrite write;
    auto& plan = write.plan;
    plan.file = juce::File (getConfigFileFullPath (fileName));
    plan.slot = presetIndexValid (slot) ? slot : -1;
    plan.known = knownEntry (slot);
    plan.own = own_writes;
    plan.ownMark = own_writes->count();
    plan.firstUserSlot = num_factory_presets;
    plan.numPresets = getNumPresets();
    write.basis = {current_preset, current_preset_detached, preset_choices};
    return write;
}

ParamManager::PresetFileWrite ParamManager::preparedStore (const juce::String& fileName, int slot, const Preset& preset,
                                                           PresetFileWrite::Check check, bool newIdentity) const
{
    auto write = preparedWrite (fileName, slot);
    auto& plan = write.plan;
    plan.check = check;
    plan.newIdentity = newIdentity;
    plan.stored = preset;
    plan.stored.num_values = preset.num_values;
    plan.stored.partial = preset.partial;
    plan.values = std::make_unique<juce::XmlElement> (presetTag);
    savePresetValuesToXml (plan.stored, *plan.values, true);
    return write;
}

ParamManager::PresetFileWrite ParamManager::prepareStoreCurrent (const juce::String& fileName,
                                                                 const juce::String& name)
{
    if (!presetIndexValid (current_preset))
        return preparedWrite (fileName, -1);

    syncPresetFromParameters (false);

    Preset stored (presets[(size_t)current_preset]);
    stored.setName (name);
    return preparedStore (
        fileName, current_preset, stored,
        isUserPreset (current_preset) ? PresetFileWrite::Check::knownPreset : PresetFileWrite::Check::none, false);
}

ParamManager::PresetFileWrite ParamManager::prepareStoreAs (const juce::String& fileName, int slot,
                                                            const juce::String& name, bool anyFreeSlot)
{
    const int at = anyFreeSlot ? num_factory_presets : slot;

    if (!isUserPreset (at))
        return preparedWrite (fileName, -1);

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
    auto write = preparedStore (fileName, at, stored, check, !samePreset);
    write.plan.anyFreeSlot = anyFreeSlot;
    return write;
}

ParamManager::PresetFileWrite ParamManager::prepareStoreDefault (const juce::String& fileName)
{
    if (presets.empty())
        return preparedWrite (fileName, -1);

    Preset stored (presets[0]);
    copyStateToPreset (stored);
    return preparedStore (fileName, 0, stored, PresetFileWrite::Check::none, false);
}

ParamManager::PresetFileWrite ParamManager::prepareDelete (const juce::String& fileName, int index)
{
    auto write = preparedWrite (fileName, index);
    write.plan.remove = true;

    // Only the preset this model knows there: another one in the slot stays,
    // and one gone already was changed elsewhere as much as a renamed one.
    if (isUserPreset (index))
        write.plan.check = PresetFileWrite::Check::knownPreset;

    return write;
}

//==============================================================================
// The second step: the file, under its lock alone.

void ParamManager::performFileWrite (PresetFileWrite& write)
{
    if (write.isEmpty())
        return;

    const auto& plan = write.plan;
    auto& result = write.result;
    result = {};
    result.performed = true;
    result.slot = plan.slot;

    // From the read to the rename: what another process stores meanwhile
    // waits, and is not written over. The lock makes the data folder when
    // it is missing (a delete, too, looks for the file in the folder).
    const ConfigFileLock lock (plan.file);

    if (!lock.isHeld())
    {
        result.outcome = lock.outcome();
        return;
    }

    auto reading = ConfigFileReader::read (plan.file);

    // Bytes that are no document at all go out of the way, and the write
    // starts a new file.
    ConfigFileSetAside::setAsideIfUnreadable (lock, reading);
    result.stamp = reading.stamp;
    auto* section = sectionToChange (reading, plan.file, plan.remove, result.outcome);

    if (section == nullptr)
    {
        if (reading.refusal.ok())
            result.document = std::move (reading.root);

        return;
    }

    // A new preset takes a slot that is free in the file as it is now, not
    // as it was when the user asked: another process may have taken that one.
    if (plan.anyFreeSlot)
        result.slot = firstFreeSlot (section, plan.firstUserSlot, plan.numPresets);

    if (result.slot < 0)
    {
        result.outcome = {ConfigFileWriter::Fault::noFreeSlot, plan.file};
        return;
    }

    // The slot as it is now: one that no longer holds what this model saw
    // there is not written. What the model's own writes left there since this
    // one was prepared is what it saw: they were asked for before this one.
    result.known = plan.known;

    if (plan.own != nullptr)
        plan.own->since (plan.ownMark, result.slot, result.known);

    const int number = indexToNumber (result.slot, plan.firstUserSlot);
    const auto* live = findLiveEntry (section, number);

    // A preset the model's own last write to the slot stored there, finished
    // or not, is no other instance's change either: a write prepared after
    // that one's file work and before its finish knows the slot as it was
    // before it. Nobody wrote there since: every write, a deletion too, makes
    // a new revision.
    StoredEntry ownLast;
    const bool ownLeftIt = plan.own != nullptr && plan.own->latest (result.slot, ownLast) && ownLast.isStored()
                           && isKnownEntry (live, ownLast);
    const bool goesAhead = plan.check == PresetFileWrite::Check::none || isKnownEntry (live, result.known) || ownLeftIt ||
                           (plan.check == PresetFileWrite::Check::knownOrEmpty && live == nullptr);

    if (!goesAhead)
    {
        result.outcome = {ConfigFileWriter::Fault::presetChanged, plan.file};
        result.document = std::move (reading.root);
        return;
    }

    const bool userPreset = result.slot >= plan.firstUserSlot;
    const juce::XmlElement* written = nullptr;

    if (plan.remove)
        markDeleted (*section, number, userPreset);
    else
        written = &storeEntry (*section, number, userPreset, plan.newIdentity, plan.stored.name, *plan.values);

    result.outcome = writeDocument (lock, *reading.root);

    // In the file, also when not known to be on the disk: what every reader
    // finds from now on, and what this model takes in.
    if (!result.outcome.isInFile())
        return;

    if (written != nullptr)
        result.written = std::make_unique<juce::XmlElement> (*written);

    if (plan.own != nullptr && userPreset)
        plan.own->note (result.slot, StoredEntry::of (written));

    result.document = std::move (reading.root);
}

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

    takeStoredEntryFrom (current_preset, document);
    copyParamsFromPreset (presets[(size_t)current_preset], false, true);
}

void ParamManager::takeStoredEntryFrom (int index, const juce::XmlElement& document)
{
    if (!isConfigRoot (&document))
        return;

    auto& preset = presets[(size_t)index];
    const auto* section = ExternalXml::findChild (document, presetsTag);
    const auto* child = findLiveEntry (section, presetIndexToAttribute (index));

    if (child != nullptr)
    {
        if (preset.setName (child->getStringAttribute (PRESET_NAME_ATTRIBUTE)))
            preset_list_changed = true;

        const auto* valuesElement = ExternalXml::findChild (*child, XML_ROOT_TAG);
        loadPresetValuesFromXml (preset, valuesElement != nullptr ? *valuesElement : *child);
        preset.modified = false;
    }

    rememberStoredEntry (index, child);
}

void ParamManager::rememberStoredEntry (int index, const juce::XmlElement* entry)
{
    if (!isUserPreset (index) || (size_t)(index - num_factory_presets) >= known_user_entries.size())
        return;

    known_user_entries[(size_t)(index - num_factory_presets)] = StoredEntry::of (entry);
}

ParamManager::StoredEntry ParamManager::StoredEntry::of (const juce::XmlElement* entry)
{
    StoredEntry known;

    if (entry == nullptr)
        return known;

    known.line = entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    known.name = entry->getStringAttribute (PRESET_NAME_ATTRIBUTE);
    known.id = entry->getStringAttribute (PRESET_ID_ATTRIBUTE);
    known.revision = entry->getStringAttribute (PRESET_REVISION_ATTRIBUTE);
    return known;
}

//==============================================================================
std::uint64_t ParamManager::OwnWrites::count() const
{
    const std::lock_guard<std::mutex> hold (mutex);
    return noted;
}

void ParamManager::OwnWrites::note (int slot, const StoredEntry& entry)
{
    const std::lock_guard<std::mutex> hold (mutex);
    slots[slot] = {++noted, entry};
}

bool ParamManager::OwnWrites::since (std::uint64_t mark, int slot, StoredEntry& entry) const
{
    const std::lock_guard<std::mutex> hold (mutex);
    const auto found = slots.find (slot);

    if (found == slots.end() || found->second.first <= mark)
        return false;

    entry = found->second.second;
    return true;
}

bool ParamManager::OwnWrites::latest (int slot, StoredEntry& entry) const
{
    const std::lock_guard<std::mutex> hold (mutex);
    const auto found = slots.find (slot);

    if (found == slots.end())
        return false;

    entry = found->second.second;
    return true;
}

const ParamManager::StoredEntry& ParamManager::knownEntry (int index) const
{
    static const StoredEntry none;

    if (!isUserPreset (index) || (size_t)(index - num_factory_presets) >= known_user_entries.size())
        return none;

    return known_user_entries[(size_t)(index - num_factory_presets)];
}

juce::String ParamManager::getStoredEntryWithoutName (int index) const
{
    // Our own line, written from an entry that was read through the gate.
    auto entry = juce::parseXML (knownEntry (index).line);

    if (entry == nullptr)
        return {};

    entry->removeAttribute (PRESET_NAME_ATTRIBUTE);
    entry->removeAttribute (PRESET_REVISION_ATTRIBUTE);
    return entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

bool ParamManager::storesPresetNamed (int index, const juce::String& name) const
{
    const auto& known = knownEntry (index);
    return known.isStored() && known.name == name;
}

void ParamManager::placeRestoredPreset (int index, const juce::String& name, const juce::String& id)
{
    auto& slot = presets[(size_t)index];
    const auto& known = knownEntry (index);
    const bool stored = known.isStored();

    // The state carries a preset's number, its name, its identity (a state
    // of an older version, or of a preset never stored, none) and the live
    // values, which may hold an edit. The identity tells the preset it was
    // restored with from a new one the file holds there under the same name,
    // and follows it renamed; the name tells them apart only where either
    // side has no identity.
    const bool samePreset = stored && (id.isNotEmpty() && known.id.isNotEmpty() ? id == known.id : known.name == name);

    if (samePreset)
    {
        if (slot.setName (known.name) || !slot.saved)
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
    return current_preset_detached ? detached_id : knownEntry (current_preset).id;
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
    RefreshInputs inputs{path, stamp, {}, {}, {}, true};

    for (int index = num_factory_presets; index < getNumPresets(); ++index)
    {
        inputs.entries.push_back (knownEntry (index).line);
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

    // Nothing was read: the slots stay as they are, and the next look reads
    // the file again, whatever its stamp.
    if (doc.failedRead)
    {
        last_refresh.valid = false;
        return false;
    }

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
        const auto known = knownEntry (index);
        rememberStoredEntry (index, entry);

        // Unchanged since this model last read or wrote it: whatever the slot
        // holds beyond the file (an edit kept while another preset is
        // current, or brought back by a host state) stays.
        if (knownEntry (index).line == known.line)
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
        const bool replaced = slot.saved && known.id.isNotEmpty() && storedId.isNotEmpty() && storedId != known.id;

        if (index == current_preset && !current_preset_detached && entry != nullptr &&
            (slot.saved ? replaced : storedName != slot.name))
            detachLiveState (slot.name, known.id);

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
