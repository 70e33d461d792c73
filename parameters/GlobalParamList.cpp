#include "GlobalParamList.h"

#include "ConfigFileLock.h"
#include "ConfigFileSetAside.h"
#include "ExternalXml.h"
#include "FileWriteQueue.h"
#include "LoadProblems.h"
#include "ParamManager.h"

GlobalParamList::GlobalParamList (int numParameters)
    : ParamList (numParameters), clock ([] { return juce::Time::currentTimeMillis(); }),
      shared (std::make_shared<Shared>())
{
}

GlobalParamList::~GlobalParamList()
{
    // What the user chose reaches the disk before the list goes (a host that
    // quits right after a change loses nothing): the list's own save, not
    // every instance's, and only so long. A save that outlives the wait
    // touches nothing of the list: it writes the file, and its result goes
    // with the state it shares.
    FileWriteQueue::waitFor (lastSave, FileWriteQueue::teardownWaitMs());
}

void GlobalParamList::addParameter (int, Parameter*) {}

void GlobalParamList::addParameter (int index, DiscreteParameter* p)
{
    ParamList::addParameter (index, p);
}

void GlobalParamList::addSharedPreferences (int randomId)
{
    addParameter (sliderMode, new DiscreteParameter ("sliderMode", "", "", 0, 1, 0, "velocity|linear", 0));
    addParameter (mouseSensitivity, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
    addParameter (useOpenGL, new DiscreteParameter ("useOpenGL", "", "", 0, 1, 0, "no|yes", 0));
    addParameter (checkForUpdate, new DiscreteParameter ("checkForUpdate", "", "", 0, 1, 0, "no|yes", 0));
    addParameter (showUpdateNotifications,
                  new DiscreteParameter ("showUpdateNotifications", "", "", 0, 1, 0, "no|yes", 0));
    addParameter (cacheAnalyzedAudioFiles,
                  new DiscreteParameter ("cacheAnalyzedAudioFiles", "", "", 0, 1, 0, "no|yes", 0));
    addParameter (id, new DiscreteParameter ("id", "", "", 0, 100000000, randomId, "", 0));
}

void GlobalParamList::setConfigFileName (const juce::String& name)
{
    config_file_name = name;
    config_file_path = getConfigFileFullPath (name);
    rememberValues();
    look();
}

void GlobalParamList::look()
{
    const auto before = known;
    const auto reading = readFile (config_file_name);

    // What could not be read leaves the values as they are, and what this
    // instance knows of the file with them. A read the disk failed read
    // nothing: its stamp is not taken as seen, so the next check reads again.
    if (reading.isUnusable())
    {
        seen = reading.isFailedRead() ? ConfigFileReader::Stamp() : reading.stamp;
        return;
    }

    rememberValues();
    seen = reading.isDocument() ? reading.stamp : ConfigFileReader::stampOf (juce::File (config_file_path));

    // A preference whose save failed stays this instance's choice, to be
    // saved with the next save, while the file holds what it held when it
    // was chosen; a value the file gained since is newer, and is kept.
    for (auto it = unsaved.begin(); it != unsaved.end();)
    {
        auto* p = (*this)[it->first];
        const auto* element = reading.isDocument() ? ExternalXml::findChild (*reading.root, p->getInternalName())
                                                   : nullptr;

        if (element != nullptr && element->getAllSubText() != before[(size_t) it->first])
        {
            it = unsaved.erase (it);
            continue;
        }

        if (p->getValueText() != it->second)
            p->setValueText (it->second);

        known[(size_t) it->first] = before[(size_t) it->first];
        ++it;
    }
}

void GlobalParamList::rememberValues()
{
    known.resize ((size_t) getNumParameters());

    for (int i = 0; i < getNumParameters(); ++i)
        known[(size_t) i] = (*this)[i]->getValueText();
}

bool GlobalParamList::isChangedSinceKnown (int index)
{
    return (size_t) index >= known.size() || (*this)[index]->getValueText() != known[(size_t) index];
}

void GlobalParamList::saveConfigLater (int picked)
{
    applyFinishedSaves();
    auto request = requestSave (picked);

    {
        const juce::ScopedLock sl (shared->lock);

        // A save posted that has not begun yet takes this change as well:
        // it writes the values chosen last, and every preference picked
        // meanwhile stays picked. Steps of a slider are one write, not one
        // each, and the last value is the one stored.
        if (shared->pending.has_value())
        {
            request.takePicksOf (*shared->pending);
            shared->pending = std::move (request);
            return;
        }

        shared->pending = std::move (request);
        ++shared->onTheirWay;
    }

    // The job holds what it shares with the list, never the list.
    lastSave = FileWriteQueue::post ([s = shared] { runPendingSave (*s); });
}

void GlobalParamList::runPendingSave (Shared& s)
{
    // Taken as it begins: every change asked for until now.
    std::optional<SaveRequest> request;

    {
        const juce::ScopedLock sl (s.lock);
        request.swap (s.pending);
    }

    // Nothing when a save on the list's thread took it over meanwhile.
    std::optional<SaveResult> result;

    if (request.has_value())
    {
        result = performSave (*request);
        s.report.record (result->outcome, WriteReport::Action::setting);
    }

    const juce::ScopedLock sl (s.lock);

    if (result.has_value())
        s.finished.push_back (std::move (*result));

    --s.onTheirWay;
}

bool GlobalParamList::saveConfig (int picked)
{
    applyFinishedSaves();
    auto request = requestSave (picked);

    // A save on the queue that has not begun yet is this one's now, with
    // its picks: the queue need not write the same values again.
    {
        const juce::ScopedLock sl (shared->lock);

        if (shared->pending.has_value())
        {
            request.takePicksOf (*shared->pending);
            shared->pending.reset();
        }
    }

    const auto result = performSave (request);
    shared->report.record (result.outcome, WriteReport::Action::setting);
    return applySave (result);
}

GlobalParamList::SaveRequest GlobalParamList::requestSave (int picked)
{
    SaveRequest request;
    request.file = juce::File (config_file_path);
    request.preferences.reserve ((size_t) getNumParameters());

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* p = (*this)[i];
        Asked asked;
        asked.kept = p != &fake_parameter && (p->getFlags() & Parameter::notSaved) == 0;
        asked.name = p->getInternalName();
        asked.text = p->getValueText();
        asked.known = (size_t) i < known.size() ? known[(size_t) i] : juce::String();
        asked.changed = isChangedSinceKnown (i);
        asked.unsavedAsChosen = isUnsavedAsChosen (i);
        asked.picked = i == picked;
        request.preferences.push_back (std::move (asked));
    }

    return request;
}

void GlobalParamList::SaveRequest::takePicksOf (const SaveRequest& earlier)
{
    for (size_t i = 0; i < preferences.size() && i < earlier.preferences.size(); ++i)
        preferences[i].picked = preferences[i].picked || earlier.preferences[i].picked;
}

GlobalParamList::SaveResult GlobalParamList::performSave (const SaveRequest& request)
{
    SaveResult result;
    result.preferences.reserve (request.preferences.size());

    for (const auto& asked : request.preferences)
        result.preferences.push_back ({asked, false, std::nullopt});

    const auto done = [&] (const ConfigFileWriter::Outcome& outcome)
    {
        result.outcome = outcome;
        return std::move (result);
    };

    const juce::File& file = request.file;

    // From the read to the rename, under the lock that every process takes
    // (the maker's other plug-ins share this file too, and which makes the
    // folder when missing): a preference another instance saves meanwhile
    // waits, and is not written over.
    const ConfigFileLock lock (file);

    if (!lock.isHeld())
        return done (lock.outcome());

    // Read again, whatever the file's stamp says: it may have been mended (or
    // changed by another instance) since this instance last looked.
    auto reading = ConfigFileReader::read (file);

    // Bytes that are no document at all go out of the way, and the save
    // starts a new file.
    ConfigFileSetAside::setAsideIfUnreadable (lock, reading);

    if (reading.isUnusable())
    {
        if (!reading.isFailedRead())
            result.stamp = reading.stamp;

        LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
        return done (reading.refusal);
    }

    auto root = reading.isDocument() ? std::move (reading.root) : nullptr;

    if (root != nullptr)
        LoadProblems::noteLoaded (file);
    else
        root = std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);

    for (auto& saved : result.preferences)
    {
        const auto& asked = saved.asked;

        if (!asked.kept)
            continue;

        auto* element = ExternalXml::findChild (*root, asked.name);

        // A value picked is the user's, also where it is what the file held
        // when this instance last knew it: picked back while a save of
        // another value was on its way, it is written over that value.
        bool ours = asked.isOurs();

        if (element != nullptr)
        {
            const auto text = element->getAllSubText();

            // A value whose save failed, not chosen again since, goes only
            // where the file holds what it held when the value was chosen: a
            // value another instance saved since is newer.
            if (ours && !asked.picked && asked.unsavedAsChosen && text != asked.known)
                ours = false;

            // What the user did not change is what the file holds now.
            if (!ours)
            {
                saved.theirs = text;
                continue;
            }

            element->deleteAllTextElements();
        }
        else
        {
            // A new document, or one without it, gets every preference.
            element = root->createNewChildElement (asked.name);
        }

        element->addTextElement (asked.text);
        saved.written = true;
    }

    const auto outcome = ConfigFileWriter::write (*root, lock);

    // Our own write, so that our next check does not take it for another
    // instance's; also one in the file but not known to be on the disk.
    if (outcome.isInFile())
        result.stamp = ConfigFileReader::stampOf (file);

    return done (outcome);
}

bool GlobalParamList::applySave (const SaveResult& result)
{
    if (result.stamp.has_value())
        seen = *result.stamp;

    known.resize ((size_t) getNumParameters());

    for (int i = 0; i < getNumParameters() && (size_t) i < result.preferences.size(); ++i)
    {
        auto* p = (*this)[i];
        const auto index = (size_t) i;
        const auto& saved = result.preferences[index];
        const auto& asked = saved.asked;

        if (saved.theirs.has_value())
        {
            // What the file holds, unless the user chose anew since the save was asked for.
            const auto& theirs = *saved.theirs;

            if (p->getValueText() == asked.text && theirs != asked.text)
                p->setValueText (theirs);

            known[index] = theirs;
            unsaved.erase (i);
        }
        else if (result.outcome.isInFile())
        {
            if (saved.written)
                known[index] = asked.text;

            unsaved.erase (i);
        }
        else if (asked.isOurs())
        {
            // What the user chose and could not save, as it was chosen.
            unsaved[i] = asked.text;
        }
        else
        {
            unsaved.erase (i);
        }
    }

    return result.outcome.ok();
}

bool GlobalParamList::applyFinishedSaves()
{
    std::vector<SaveResult> results;
    bool onTheirWay = false;

    {
        const juce::ScopedLock sl (shared->lock);
        std::swap (results, shared->finished);
        onTheirWay = shared->onTheirWay > 0;
    }

    for (const auto& result : results)
        applySave (result);

    return onTheirWay;
}

bool GlobalParamList::isUnsavedAsChosen (int index) const
{
    const auto it = unsaved.find (index);
    return it != unsaved.end() && it->second == (*this)[index]->getValueText();
}

void GlobalParamList::idleCheck()
{
    // What the saves on the queue found is the list's now; while one is on
    // its way, a look would take the file's value for a preference the user
    // has just chosen: looked at again at a later tick.
    if (applyFinishedSaves())
        return;

    const auto now = clock();

    if (now - last_idle_check <= 999)
        return;

    last_idle_check = now;

    if (ConfigFileReader::stampOf (juce::File (config_file_path)) != seen)
        look();
}

bool GlobalParamList::getConfigValue (const juce::String& section, const juce::String& key, juce::String& out)
{
    return ParamManager::getConfigValue_slow (config_file_name, section, key, out);
}

bool GlobalParamList::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    return shared->report.record (ParamManager::setConfigValue_slow (config_file_name, section, key, value),
                                  WriteReport::Action::setting);
}

void GlobalParamList::setClock (Clock newClock)
{
    clock = std::move (newClock);
}
