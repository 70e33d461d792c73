#include "ConfigStore.h"

#include "ConfigFileLock.h"
#include "ConfigFileSetAside.h"
#include "DataFolder.h"
#include "ExternalXml.h"
#include "FileWriteQueue.h"
#include "LoadProblems.h"
#include "NeverDestroyed.h"

#include <algorithm>
#include <utility>

namespace
{
/** The process-wide state that owns something, never destroyed (see
    NeverDestroyed): a teardown at exit, after the module's statics have
    gone, still takes the locks and looks at the values not stored. */
NeverDestroyed<std::unique_ptr<juce::XmlElement>> theRoot;
NeverDestroyed<juce::CriticalSection> theRootGuard;
NeverDestroyed<juce::CriticalSection> theFileGuard;
NeverDestroyed<std::vector<ConfigStore::Choice>> theUnstored;
NeverDestroyed<ConfigFileWriter::Outcome> theRefusal;
} // namespace

std::unique_ptr<juce::XmlElement>& ConfigStore::config_root = theRoot.value;
std::vector<ConfigStore::Choice>& ConfigStore::config_unstored = theUnstored.value;
ConfigFileWriter::Outcome& ConfigStore::config_refusal = theRefusal.value;
bool ConfigStore::config_root_of_no_file = false;
bool ConfigStore::config_write_posted = false;
FileWriteQueue::Ticket ConfigStore::config_write_ticket = 0;
juce::CriticalSection& ConfigStore::config_root_guard = theRootGuard.value;
juce::CriticalSection& ConfigStore::file_guard = theFileGuard.value;
std::atomic<int> ConfigStore::config_root_revision{0};
ConfigFileReader::Stamp ConfigStore::config_file_stamp;

namespace
{
/** As the module goes (unloaded, or the process ending), after the file
    write queue has run what was posted: the state lets go of what it holds
    on the heap, under its lock, and stays usable, empty. A value whose
    write failed is not written in this session any more. */
struct LetGoAsTheModuleGoes
{
    ~LetGoAsTheModuleGoes()
    {
        const juce::ScopedLock rootLock (ConfigStore::config_root_guard);
        ConfigStore::config_root.reset();
        std::vector<ConfigStore::Choice>().swap (ConfigStore::config_unstored);
        ConfigStore::config_refusal = {};
    }
};

const LetGoAsTheModuleGoes letGoAsTheModuleGoes {};
} // namespace

ConfigStore::ConfigStore (ParamManager& paramsToUse, const juce::String& configFileName)
    : config_file_name (configFileName), config_file (ParamList::getConfigFileFullPath (configFileName)),
      params (paramsToUse)
{
}

ConfigStore::~ConfigStore()
{
    // What this store chose is written before it goes (a host that quits
    // right after a change loses nothing), as long as a write may take: its
    // own writes only, with no lock held. A value whose write failed, or
    // that outlived the wait, stays for the next write, told to no one.
    FileWriteQueue::waitFor (last_write.load(), FileWriteQueue::teardownWaitMs());

    const juce::ScopedLock rootLock (config_root_guard);

    for (auto& entry : config_unstored)
        if (entry.report == &report)
            entry.report = nullptr;
}

namespace
{
/** The stores to tell of a write that failed, each once. */
void tellFailure (const std::vector<WriteReport*>& reports, const ConfigFileWriter::Outcome& outcome)
{
    std::vector<WriteReport*> told;

    for (auto* report : reports)
    {
        if (report == nullptr || std::find (told.begin(), told.end(), report) != told.end())
            continue;

        told.push_back (report);
        report->record (outcome, WriteReport::Action::setting);
    }
}
} // namespace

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

    // A data folder that cannot be made leaves the tree as it was.
    if (auto made = DataFolder::makeFolderOf (juce::File (ParamList::getConfigFileFullPath (config_file_name)));
        !made.ok())
        return made;

    config_file = juce::File (ParamList::getConfigFileFullPath (config_file_name));

    // Read into a tree of its own: a document of another kind is never taken
    // for ours, where a later write would put our keys into it.
    auto reading = ConfigFileReader::read (config_file);

    // Bytes another process, loading with this one, found unreadable and
    // set aside first: told here too.
    ConfigFileSetAside::tellSetAsidesMadeMeanwhile (config_file, reading);

    // Bytes that are no document at all are set aside on the file write
    // queue (this thread never waits for the file's lock), and the tree
    // starts as with no file: what is chosen meanwhile goes into the new one.
    if (ConfigFileSetAside::postIfUnreadable (config_file, reading))
    {
        if (config_root != nullptr && config_root_of_no_file)
            config_file_stamp = reading.stamp;
        else
            adopt (nullptr, reading.stamp, true);

        return loaded;
    }

    // The disk failed the read: told, and read again at the next look; the
    // tree (none at the first load) and the values chosen stay as they are.
    if (reading.isFailedRead())
    {
        LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
        return config_root != nullptr ? loaded : reading.refusal;
    }

    if (reading.isUnusable())
    {
        // Left as it is (it may hold the user's presets), and told; so is
        // each value chosen that was still on its way to it.
        std::vector<WriteReport*> reports;
        for (const auto& entry : config_unstored)
            reports.push_back (entry.report);
        tellFailure (reports, reading.refusal);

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

    // What this process chose and has not stored yet is still its choice:
    // chosen anew, or, once its write failed, unless the file's value there
    // changed since (another value, or none where there was one), which is
    // newer. A value whose write failed lives with the tree; one chosen anew
    // is on its way to the file, also when the tree went meanwhile.
    for (auto it = config_unstored.begin(); it != config_unstored.end();)
    {
        if (mayGoInto (*it, *document) && (config_root != nullptr || !it->failed))
        {
            ParamManager::setConfigValue_xml (*document, it->section, it->key, it->value);
            ++it;
        }
        else
        {
            it = config_unstored.erase (it);
        }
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
    Choice choice;
    choice.section = section;
    choice.key = key;
    choice.value = value;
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

bool ConfigStore::mayGoInto (const Choice& unstored, const juce::XmlElement& document)
{
    return !unstored.failed || isStillOurs (unstored, document);
}

void ConfigStore::noteChosen (Choice choice)
{
    static std::uint64_t choices = 0;

    choice.failed = false;
    choice.choice = ++choices;
    choice.report = &report;

    // Chosen again before it was stored: what the file held when it was
    // first chosen is still what the file must hold for it.
    for (auto& entry : config_unstored)
    {
        if (isSameKey (entry, choice.section, choice.key))
        {
            choice.base = entry.base;
            entry = std::move (choice);
            return;
        }
    }

    config_unstored.push_back (std::move (choice));
}

FileWriteQueue::Ticket ConfigStore::postWrite (const juce::File& file)
{
    // One write takes every value chosen until it begins: a value chosen
    // now goes with the one posted, if it has not begun.
    if (!std::exchange (config_write_posted, true))
        config_write_ticket = FileWriteQueue::post ([file] { writeChosen (file); });

    return config_write_ticket;
}


void ConfigStore::writeChosen (const juce::File& file)
{
    /** A value that went into the document: which choice of which key. */
    struct Written
    {
        juce::String section, key;
        std::uint64_t choice;
    };

    std::vector<Written> written;

    const auto reportsOfAll = []
    {
        std::vector<WriteReport*> reports;

        for (auto& entry : config_unstored)
        {
            entry.failed = true;
            reports.push_back (entry.report);
        }

        return reports;
    };

    {
        const juce::ScopedLock rootLock (config_root_guard);
        config_write_posted = false;

        if (config_unstored.empty())
            return;
    }

    // Waited for without the tree's lock: readers go on meanwhile.
    const ConfigFileLock lock (file);

    if (!lock.isHeld())
    {
        const juce::ScopedLock rootLock (config_root_guard);
        tellFailure (reportsOfAll(), lock.outcome());
        return;
    }

    // The file as it is now, read under the lock that every writer takes:
    // what any other instance or process stored since this process last read
    // it is kept, and only the chosen keys change. The tree, whose presets
    // section may be out of date, is never written over the file.
    auto reading = ConfigFileReader::read (file);
    std::unique_ptr<juce::XmlElement> document;

    // Bytes that are no document at all go out of the way, and the write
    // starts a new file.
    ConfigFileSetAside::setAsideIfUnreadable (lock, reading);

    {
        const juce::ScopedLock rootLock (config_root_guard);

        // Nothing read: the values go with a later write, as after one
        // that failed, and the tree stays as it is.
        if (reading.isFailedRead())
        {
            tellFailure (reportsOfAll(), reading.refusal);
            LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
            return;
        }

        if (reading.isUnusable())
        {
            tellFailure (reportsOfAll(), reading.refusal);
            config_root.reset();
            config_unstored.clear();
            config_refusal = reading.refusal;
            config_file_stamp = reading.stamp;
            LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
            return;
        }

        document = reading.isDocument() ? std::move (reading.root)
                                        : std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);

        // A value whose earlier write failed goes where the file still holds
        // what it held when the value was chosen. Where that changed since,
        // another instance or process stored it (or took the key out) later
        // than ours was chosen: it stays, and the tree takes it. A value
        // chosen anew is written, whatever the file holds.
        for (auto it = config_unstored.begin(); it != config_unstored.end();)
        {
            const auto& entry = *it;

            if (mayGoInto (entry, *document))
            {
                ParamManager::setConfigValue_xml (*document, entry.section, entry.key, entry.value);
                written.push_back ({entry.section, entry.key, entry.choice});
                ++it;
                continue;
            }

            // The tree takes what the file holds there: a value, or none
            // (without a tree, the next load reads the file).
            juce::String value;

            if (config_root != nullptr)
            {
                if (ParamManager::getConfigValue_xml (*document, entry.section, entry.key, value))
                    ParamManager::setConfigValue_xml (*config_root, entry.section, entry.key, value);
                else if (auto* element = ExternalXml::findChild (*config_root, entry.section))
                    element->removeAttribute (entry.key);
            }

            it = config_unstored.erase (it);
        }

        if (written.empty())
        {
            ++config_root_revision;
            return;
        }
    }

    // Synced to the disk and renamed into place without the tree's lock.
    const auto outcome = ConfigFileWriter::write (*document, lock);

    const juce::ScopedLock rootLock (config_root_guard);
    const auto isWritten = [&] (const Choice& entry)
    {
        return std::any_of (written.begin(), written.end(),
                            [&] (const Written& w)
                            { return w.choice == entry.choice && isSameKey (entry, w.section, w.key); });
    };

    if (!outcome.isInFile())
    {
        // Kept in the tree for this session, marked as not stored, with what
        // the file held when it was chosen: chosen again, it is written again.
        std::vector<WriteReport*> reports;

        for (auto& entry : config_unstored)
        {
            if (isWritten (entry))
            {
                entry.failed = true;
                reports.push_back (entry.report);
            }
        }

        tellFailure (reports, outcome);
        return;
    }

    // In the file, but not known to be on the disk: what the file holds, as
    // for a write stored, told for what it is.
    if (outcome.notOnDisk)
    {
        std::vector<WriteReport*> reports;

        for (const auto& entry : config_unstored)
            if (isWritten (entry))
                reports.push_back (entry.report);

        tellFailure (reports, outcome);
    }

    config_unstored.erase (std::remove_if (config_unstored.begin(), config_unstored.end(), isWritten),
                           config_unstored.end());

    if (config_root == nullptr)
        return;

    // The tree is now the file as written, with what others stored meanwhile
    // and what was chosen here while it was written.
    for (const auto& entry : config_unstored)
        ParamManager::setConfigValue_xml (*document, entry.section, entry.key, entry.value);

    LoadProblems::noteLoaded (file);
    config_root = std::move (document);
    config_root_of_no_file = false;
    config_file_stamp = ConfigFileReader::stampOf (file);
    config_refusal = {};
    ++config_root_revision;
}

bool ConfigStore::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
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
    const bool present = ParamManager::getConfigValue_xml (*config_root, section, key, stored);

    // Equal to what the file holds: nothing to write.
    if (present && stored == value && !isUnstored (section, key))
        return true;

    // Refused before it reaches the tree: in the tree it would make every
    // later write of the file fail.
    if (!ConfigFileWriter::readsBack (section, key, value))
        return report.record ({ConfigFileWriter::Fault::textRefused, config_file}, WriteReport::Action::setting);

    // Read from the tree at once, by every instance; written behind. The
    // editors hear of a value that changed the tree (the same value not
    // stored yet, chosen again, changes nothing there: told as news, an
    // editor that stores what it hears would write on every tick).
    const bool news = !present || stored != value;
    noteChosen (choose (section, key, value));

    if (news)
        ++config_root_revision;

    last_write = postWrite (config_file);
    return true;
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
    // Nothing is waited for (the last processor calls this holding the
    // processors' lock): a write on its way reads the file anew under its
    // lock, writes what it carries without the tree, and finds none to
    // update. A value whose write failed goes with the tree; one still on
    // its way to the file stays until its write is done.
    const juce::ScopedLock rootLock (config_root_guard);
    config_root.reset();
    config_unstored.erase (std::remove_if (config_unstored.begin(), config_unstored.end(),
                                           [] (const Choice& entry) { return entry.failed; }),
                           config_unstored.end());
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

    bool chosen = false;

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

        // Written also when equal (overwrite, the same text stored).
        noteChosen (choose (SNAP_SECTION, name, text));
        chosen = true;
    }

    if (chosen)
    {
        ++config_root_revision;
        last_write = postWrite (config_file);
    }
}
