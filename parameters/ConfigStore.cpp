#include "ConfigStore.h"

#include "ConfigFileLock.h"
#include "ExternalXml.h"
#include "LoadProblems.h"

#include <algorithm>

std::unique_ptr<juce::XmlElement> ConfigStore::config_root;
std::vector<ConfigStore::Choice> ConfigStore::config_unstored;
ConfigFileWriter::Outcome ConfigStore::config_refusal;
bool ConfigStore::config_root_of_no_file = false;
juce::CriticalSection ConfigStore::config_root_guard;
juce::CriticalSection ConfigStore::file_guard;
std::atomic<int> ConfigStore::config_root_revision{0};
ConfigFileReader::Stamp ConfigStore::config_file_stamp;

ConfigStore::ConfigStore (ParamManager& paramsToUse, const juce::String& configFileName)
    : config_file_name (configFileName), config_file (ParamList::getConfigFileFullPath (configFileName)),
      params (paramsToUse)
{
}

ConfigStore::~ConfigStore() = default;

//==============================================================================
void ConfigStore::syncConfigValues()
{
    const juce::ScopedLock fileLock (file_guard);
    const juce::ScopedLock rootLock (config_root_guard);
    syncLocked();
}

ConfigFileWriter::Outcome ConfigStore::syncLocked()
{
    const ConfigFileWriter::Outcome loaded (ConfigFileWriter::Fault::none, config_file);

    if (config_root != nullptr && config_file.existsAsFile() &&
        ConfigFileReader::stampOf (config_file) == config_file_stamp)
        return loaded;

    // A file refused as it stands now is not read again until it changes:
    // an editor looks up dozens of settings as it opens, and each look would
    // read up to the reader's whole size again.
    if (config_root == nullptr && !config_refusal.ok() && config_file_stamp.exists &&
        ConfigFileReader::stampOf (config_file) == config_file_stamp)
        return config_refusal;

    const juce::File folder (ParamList::getConfigFileFullPath ({}));

    if (!folder.isDirectory())
        folder.createDirectory();

    // A data folder that cannot be made leaves the tree as it was.
    if (!folder.isDirectory())
        return ConfigFileWriter::folderUnavailable (config_file);

    config_file = juce::File (ParamList::getConfigFileFullPath (config_file_name));

    // Read into a tree of its own: a document of another kind is never taken
    // for ours, where a later write would put our keys into it.
    auto reading = ConfigFileReader::read (config_file);

    if (reading.isUnusable())
    {
        // Left as it is (it may hold the user's presets), and told.
        config_root.reset();
        config_unstored.clear();
        config_refusal = reading.refusal;
        config_file_stamp = reading.stamp;
        LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
        return reading.refusal;
    }

    LoadProblems::noteLoaded (config_file);

    // Still nothing there: the tree, with what failed to reach the file, is
    // the same as before, and nothing is news to the editors (counted as new,
    // each editor's next tick would sync, store its scale and count again).
    if (reading.isAbsent() && config_root != nullptr && config_root_of_no_file)
        return loaded;

    // Nothing there (or an empty folder, which the first write replaces):
    // an empty tree, the file itself not written yet.
    adopt (std::move (reading.root), reading.stamp, reading.isAbsent());
    return loaded;
}

void ConfigStore::adopt (std::unique_ptr<juce::XmlElement> document, const ConfigFileReader::Stamp& stamp,
                         bool ofNoFile)
{
    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);

    // What this process chose and could not store yet is still its choice,
    // unless the file's value there changed since (another value, or none
    // where there was one): that one is newer.
    if (config_root != nullptr)
    {
        for (auto it = config_unstored.begin(); it != config_unstored.end();)
        {
            juce::String value;

            if (isStillOurs (*it, *document)
                && ParamManager::getConfigValue_xml (*config_root, it->section, it->key, value))
            {
                ParamManager::setConfigValue_xml (*document, it->section, it->key, value);
                ++it;
            }
            else
            {
                it = config_unstored.erase (it);
            }
        }
    }
    else
    {
        config_unstored.clear();
    }

    config_root = std::move (document);
    config_root_of_no_file = ofNoFile;
    config_file_stamp = stamp;
    config_refusal = {};
    ++config_root_revision;
}

namespace
{
/** The same key: section names are matched without regard to case, as the
    tree's lookup does, keys exactly. */
bool isSameKey (const ConfigStore::Choice& choice, const juce::String& section, const juce::String& key)
{
    return choice.section.equalsIgnoreCase (section) && choice.key == key;
}
} // namespace

bool ConfigStore::isUnstored (const juce::String& section, const juce::String& key)
{
    return std::any_of (config_unstored.begin(), config_unstored.end(),
                        [&] (const Choice& entry) { return isSameKey (entry, section, key); });
}

ConfigStore::Choice ConfigStore::choose (const juce::String& section, const juce::String& key,
                                         const juce::String& value)
{
    Choice choice{section, key, {}};
    juce::String held;

    if (ParamManager::getConfigValue_xml (*config_root, section, key, held))
        choice.base = held;

    ParamManager::setConfigValue_xml (*config_root, section, key, value);
    return choice;
}

bool ConfigStore::isStillOurs (const Choice& unstored, const juce::XmlElement& document)
{
    juce::String now;

    // A key missing now that the file held when the value was chosen was
    // taken out since (an import brought a file without it): that is a
    // change as much as another value is.
    if (!ParamManager::getConfigValue_xml (document, unstored.section, unstored.key, now))
        return !unstored.base.has_value();

    return unstored.base.has_value() && *unstored.base == now;
}

bool ConfigStore::writeKeys (const Keys& changed)
{
    const auto outcome = writeKeysUnderLock (changed);

    // A value whose write failed stays in the tree for this session, marked
    // as not stored, with what the file held when it was chosen (an earlier
    // failed choice of the same key knows that better): chosen again, it is
    // written again.
    if (outcome.ok())
    {
        config_unstored.clear();
    }
    else if (config_root != nullptr)
    {
        for (const auto& entry : changed)
            if (!isUnstored (entry.section, entry.key))
                config_unstored.push_back (entry);
    }

    return report.record (outcome, WriteReport::Action::setting);
}

ConfigFileWriter::Outcome ConfigStore::writeKeysUnderLock (const Keys& changed)
{
    const ConfigFileLock lock (config_file);

    if (!lock.isHeld())
        return lock.outcome();

    // The file as it is now, read under the lock that every writer takes:
    // what any other instance or process stored since this process last read
    // it is kept, and only these keys change. The tree, whose presets section
    // may be out of date, is never written over the file.
    auto reading = ConfigFileReader::read (config_file);

    if (reading.isUnusable())
    {
        config_root.reset();
        config_unstored.clear();
        config_refusal = reading.refusal;
        config_file_stamp = reading.stamp;
        LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
        return reading.refusal;
    }

    auto document = reading.isDocument() ? std::move (reading.root)
                                         : std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);
    auto keys = changed;

    // Values chosen earlier that failed to reach the file go with this write
    // where the file still holds what it held when they were chosen. Where
    // that changed since, another instance or process stored it (or took the
    // key out) later than ours was chosen: it stays, and the tree takes it.
    // What is chosen now is written, whatever the file holds.
    for (auto it = config_unstored.begin(); it != config_unstored.end();)
    {
        const auto& entry = *it;

        if (std::any_of (changed.begin(), changed.end(),
                         [&] (const Choice& c) { return isSameKey (c, entry.section, entry.key); }))
        {
            ++it;
            continue;
        }

        if (isStillOurs (entry, *document))
        {
            keys.push_back (entry);
            ++it;
            continue;
        }

        // The tree takes what the file holds there: a value, or none.
        juce::String theirs;

        if (ParamManager::getConfigValue_xml (*document, entry.section, entry.key, theirs))
            ParamManager::setConfigValue_xml (*config_root, entry.section, entry.key, theirs);
        else if (auto* element = ExternalXml::findChild (*config_root, entry.section))
            element->removeAttribute (entry.key);

        it = config_unstored.erase (it);
    }

    for (const auto& entry : keys)
    {
        juce::String value;

        if (ParamManager::getConfigValue_xml (*config_root, entry.section, entry.key, value))
            ParamManager::setConfigValue_xml (*document, entry.section, entry.key, value);
    }

    const auto outcome = ConfigFileWriter::write (*document, lock);

    if (!outcome.ok())
        return outcome;

    // The tree is now the file as written, with what others stored meanwhile.
    LoadProblems::noteLoaded (config_file);
    config_root = std::move (document);
    config_root_of_no_file = false;
    config_file_stamp = ConfigFileReader::stampOf (config_file);
    config_refusal = {};
    ++config_root_revision;
    return outcome;
}

bool ConfigStore::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    // Held from the re-read through the write, so that another thread's
    // preset cannot come between them.
    const juce::ScopedLock fileLock (file_guard);
    const juce::ScopedLock rootLock (config_root_guard);

    // The file as it is now, when it changed: a value another instance or
    // process stored is not taken for ours.
    const auto why = syncLocked();

    // The sync just now either could not make the data folder, or found the
    // file unusable and said why.
    if (config_root == nullptr)
        return report.record (why.ok() ? ConfigFileWriter::Outcome (ConfigFileWriter::Fault::fileUnreadable, config_file)
                                       : why,
                              WriteReport::Action::setting);

    juce::String stored;

    // Equal to what the file holds: nothing to write.
    if (ParamManager::getConfigValue_xml (*config_root, section, key, stored) && stored == value &&
        !isUnstored (section, key))
        return true;

    // Refused before it reaches the tree: in the tree it would make every
    // later write of the file fail.
    if (!ConfigFileWriter::readsBack (section, key, value))
        return report.record ({ConfigFileWriter::Fault::textRefused, config_file}, WriteReport::Action::setting);

    return writeKeys ({choose (section, key, value)});
}

bool ConfigStore::getConfigValue (const juce::String& section, const juce::String& key,
                                  const juce::String& alternativeKey, juce::String& out)
{
    const juce::ScopedLock fileLock (file_guard);
    const juce::ScopedLock rootLock (config_root_guard);

    if (config_root == nullptr)
        syncLocked();

    return config_root != nullptr && ParamManager::getConfigValue_xml (*config_root, section, key, alternativeKey, out);
}

bool ConfigStore::getConfigValue (const juce::String& section, const juce::String& key, juce::String& out)
{
    return getConfigValue (section, key, {}, out);
}

bool ConfigStore::getConfigValueByHash (int sectionHash, int keyHash, juce::String& out)
{
    const juce::ScopedLock fileLock (file_guard);
    const juce::ScopedLock rootLock (config_root_guard);

    if (config_root == nullptr)
        syncLocked();

    return config_root != nullptr && ParamManager::getConfigValueByHash_xml (*config_root, sectionHash, keyHash, out);
}

bool ConfigStore::isConfigModified (bool reset, bool quick)
{
    const int current = config_root_revision.load();
    const bool changed = config_seen_revision != current;

    if (quick)
    {
        if (reset && changed)
            config_seen_revision = current;

        return changed;
    }

    const juce::ScopedLock fileLock (file_guard);
    const juce::ScopedLock rootLock (config_root_guard);

    if (config_file.existsAsFile() && ConfigFileReader::stampOf (config_file) != config_file_stamp)
    {
        if (reset)
        {
            syncLocked();
            config_seen_revision = config_root_revision.load();
        }

        return true;
    }

    return changed;
}

void ConfigStore::cleanupLastInstance()
{
    const juce::ScopedLock rootLock (config_root_guard);
    config_root.reset();
    config_unstored.clear();
}

//==============================================================================
void ConfigStore::setSnapValues (int index, const juce::String& snapList, bool fromConfiguration)
{
    if (fromConfiguration)
    {
        const juce::ScopedLock fileLock (file_guard);
        juce::String chosen = snapList;

        {
            const juce::ScopedLock rootLock (config_root_guard);

            if (config_root == nullptr)
                syncLocked();

            juce::String stored;

            if (config_root != nullptr &&
                ParamManager::getConfigValue_xml (*config_root, SNAP_SECTION, params[index]->getInternalName(), stored))
                chosen = stored;
        }

        params[index]->setSnapValues (chosen);
    }
    else
    {
        params[index]->setSnapValues (snapList);
    }

    propagateBandSnapValues (index, snapList);
}

void ConfigStore::setInterpolationMap (int index, const juce::String& list, bool withSnap)
{
    if (withSnap)
        setSnapValues (index, list, true);

    params[index]->setInterpolationMap (list);
    propagateBandInterpolationMap (index, list, nullptr);
}

void ConfigStore::setInterpolationMap (int index, const juce::String& list1, const juce::String& list2, bool withSnap)
{
    if (withSnap)
        setSnapValues (index, list1, true);

    params[index]->setInterpolationMap (list1, list2);
    propagateBandInterpolationMap (index, list1, &list2);
}

void ConfigStore::propagateBandSnapValues (int index, const juce::String& snapList)
{
    int band = 0, p = 0;

    // Only band 0 hands its list on: to the template that later copies start
    // from, and to the copies of every other band.
    if (!params.decodeBandParameter (index, band, p) || band != 0 || params.getBandsParam (p) == nullptr)
        return;

    params.setBaseBandParamSnapValues (p, snapList);

    for (const auto& [listIndex, pb] : params.static_bands)
        if (pb.first == p && pb.second != 0)
            params[listIndex]->setSnapValues (snapList);

    auto& registered = *params.getBandsParam (p);

    for (int j = 0; j < (int)registered.dynamic_params.size(); ++j)
        if (registered.getBandOfPosition (j) != 0)
            registered.dynamic_params[(size_t)j]->setSnapValues (snapList);
}

void ConfigStore::propagateBandInterpolationMap (int index, const juce::String& list1, const juce::String* list2)
{
    int band = 0, p = 0;

    if (params.decodeBandParameter (index, band, p) && band == 0)
    {
        if (list2 != nullptr)
            params.setBaseBandParamInterpolationMap (p, list1, *list2);
        else
            params.setBaseBandParamInterpolationMap (p, list1);
    }
}

void ConfigStore::dumpSnapValues (bool overwrite)
{
    const juce::ScopedLock fileLock (file_guard);
    const juce::ScopedLock rootLock (config_root_guard);

    syncLocked();

    if (config_root == nullptr)
        return;

    Keys written;

    for (int i = 0; i < params.getNumParameters(); ++i)
    {
        auto* parameter = params[i];

        if (parameter->getSnapValueArray().isEmpty())
            continue;

        int band = 0, p = 0;

        if (params.decodeBandParameter (i, band, p) && band != 0)
            continue;

        const auto name = parameter->getInternalName();
        juce::String stored;
        const bool present = ParamManager::getConfigValue_xml (*config_root, SNAP_SECTION, name,
                                                               parameter->getLegacyInternalName(), stored);

        if (present && !overwrite)
            continue;

        const auto text = parameter->getSnapValues();

        if (overwrite && present && stored == text)
            written.push_back ({SNAP_SECTION, name, stored});
        else
            written.push_back (choose (SNAP_SECTION, name, text));
    }

    if (!written.empty())
        writeKeys (written);
}
