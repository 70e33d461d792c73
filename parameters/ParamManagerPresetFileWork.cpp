// ParamManager: the second step of a preset write, the file's work. Every
// change reads the whole file and writes it back as a whole, under the
// file's lock (ConfigFileLock) that every process takes, so only the entry
// changed here differs from what the file held. That lock is waited for only
// here, in performFileWrite, which touches nothing of the model, so that
// callers run it without their own lock.

#include "ParamManager.h"

#include "ConfigFileLock.h"
#include "ConfigFileReader.h"
#include "ConfigFileSetAside.h"
#include "ExternalXml.h"
#include "PresetEntries.h"

#include <random>

using namespace PresetEntries;

namespace
{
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

/** Whether a file that does not show is really not there: the data folder
    (made by the file's lock) holds no such name. A file that cannot be
    looked for may still hold what the caller is about to count as gone. */
ConfigFileWriter::Outcome confirmAbsent (const juce::File& file)
{
    if (!file.getParentDirectory().isDirectory())
        return ConfigFileWriter::folderUnavailable (file);

    if (isSurelyAbsent (file))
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
// What this model's own writes left in its slots, which the file's work
// above checks a slot against.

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
