#pragma once

// The presets section of the product's configuration file as every step of
// ParamManager's user presets reads it: its tags, its entries, their numbers,
// the slots they take, and whether the file is there at all. Free of any
// model, so that the file's work, which runs without the model, reads the
// file as the model's own steps do.

#include "ExternalXml.h"
#include "ParamManager.h"
#include "XmlNumbers.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace PresetEntries
{
constexpr const char* presetsTag = "presets";
constexpr const char* presetTag = "preset";

inline int entryNumber (const juce::XmlElement& entry)
{
    return XmlNumbers::getInt (entry, ParamManager::PRESET_NUMBER_ATTRIBUTE, 0);
}

inline bool isDeleted (const juce::XmlElement& entry)
{
    return entry.getBoolAttribute (ParamManager::PRESET_DELETED_ATTRIBUTE, false);
}

inline bool isPresetEntry (const juce::XmlElement& element)
{
    return ExternalXml::hasName (element, presetTag);
}

/** The first entry with the given number that is not marked deleted, or null. */
inline juce::XmlElement* findLiveEntry (juce::XmlElement* section, int number)
{
    if (section != nullptr)
        for (auto* child : section->getChildIterator())
            if (isPresetEntry (*child) && !isDeleted (*child) && entryNumber (*child) == number)
                return child;

    return nullptr;
}

inline const juce::XmlElement* findLiveEntry (const juce::XmlElement* section, int number)
{
    return findLiveEntry (const_cast<juce::XmlElement*> (section), number);
}

/** Preset numbers in the file (see ParamManager::presetIndexToAttribute),
    for a table with numFactory factory presets. */
inline int indexToNumber (int index, int numFactory)
{
    return index < numFactory ? index + 1 : index - numFactory + 1000;
}

inline int numberToIndex (int number, int numFactory)
{
    return number >= 1000 ? number + numFactory - 1000 : number - 1;
}

/** The first user slot (from firstUser) without a live entry in a presets
    section (the first user slot when there is no section); -1 when none. */
inline int firstFreeSlot (const juce::XmlElement* section, int firstUser, int numPresets)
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
inline bool isSamePreset (const juce::XmlElement& live, const ParamManager::StoredEntry& known)
{
    const auto id = live.getStringAttribute (ParamManager::PRESET_ID_ATTRIBUTE);
    return known.isStored() && (id.isEmpty() || known.id.isEmpty() || id == known.id);
}

/** Whether the file is surely not there: looking for it says so, rather
    than failing for a folder that cannot be searched. */
inline bool isSurelyAbsent (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOENT;
}
} // namespace PresetEntries
