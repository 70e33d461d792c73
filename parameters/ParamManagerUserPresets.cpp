// ParamManager: user presets in the presets section of the product's
// configuration file, as this model reads and knows them: the current
// preset loaded, the slots refreshed from what another instance stored, the
// entries last seen. A write goes in three steps (PresetFileWrite):
// ParamManagerPresetWriteClick.cpp, ParamManagerPresetFileWork.cpp,
// ParamManagerPresetWriteFinish.cpp.

#include "ParamManager.h"

#include "ConfigFileReader.h"
#include "ConfigFileSetAside.h"
#include "ExternalXml.h"
#include "LoadProblems.h"
#include "PresetEntries.h"

#include <algorithm>

using namespace PresetEntries;

namespace
{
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
} // namespace

int ParamManager::firstFreeUserSlot (const juce::XmlElement* section) const
{
    return firstFreeSlot (section, num_factory_presets, getNumPresets());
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
