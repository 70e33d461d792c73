#include "GlobalParamList.h"

#include "ConfigFileLock.h"
#include "ConfigFileSetAside.h"
#include "ExternalXml.h"
#include "FileWriteQueue.h"
#include "LoadProblems.h"
#include "ParamManager.h"

GlobalParamList::GlobalParamList (int numParameters)
    : ParamList (numParameters), clock ([] { return juce::Time::currentTimeMillis(); })
{
}

GlobalParamList::~GlobalParamList()
{
    // A save on the file write queue uses this list: it ends first.
    FileWriteQueue::waitForAll();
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
    // instance knows of the file with them.
    if (reading.isUnusable())
    {
        seen = reading.stamp;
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

    {
        const juce::ScopedLock sl (finishedLock);
        ++savesOnTheirWay;
    }

    FileWriteQueue::post (
        [this, request = requestSave (picked)]() mutable
        {
            auto result = performSave (std::move (request));
            report.record (result.outcome, WriteReport::Action::setting);

            const juce::ScopedLock sl (finishedLock);
            finished.push_back (std::move (result));
            --savesOnTheirWay;
        });
}

bool GlobalParamList::saveConfig (int picked)
{
    applyFinishedSaves();
    const auto result = performSave (requestSave (picked));
    report.record (result.outcome, WriteReport::Action::setting);
    return applySave (result);
}

GlobalParamList::SaveRequest GlobalParamList::requestSave (int picked)
{
    SaveRequest request;
    request.picked = picked;

    for (int i = 0; i < getNumParameters(); ++i)
    {
        request.texts.push_back ((*this)[i]->getValueText());
        request.changed.push_back (isChangedSinceKnown (i));
        request.unsavedAsChosen.push_back (isUnsavedAsChosen (i));
        request.known.push_back ((size_t) i < known.size() ? known[(size_t) i] : juce::String());
    }

    return request;
}

GlobalParamList::SaveResult GlobalParamList::performSave (SaveRequest request) const
{
    SaveResult result;
    const auto n = request.texts.size();
    result.written.assign (n, false);
    result.theirs.assign (n, std::nullopt);

    const auto done = [&] (const ConfigFileWriter::Outcome& outcome)
    {
        result.outcome = outcome;
        result.request = std::move (request);
        return std::move (result);
    };

    const juce::File file (config_file_path);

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
        result.stamp = reading.stamp;
        LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
        return done (reading.refusal);
    }

    auto root = reading.isDocument() ? std::move (reading.root) : nullptr;

    if (root != nullptr)
        LoadProblems::noteLoaded (file);
    else
        root = std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);

    for (size_t i = 0; i < n; ++i)
    {
        const auto* p = (*this)[(int) i];

        if (p == &fake_parameter || (p->getFlags() & Parameter::notSaved) != 0)
            continue;

        auto* element = ExternalXml::findChild (*root, p->getInternalName());
        bool ours = request.changed[i];

        if (element != nullptr)
        {
            const auto text = element->getAllSubText();

            // A value whose save failed, not chosen again since, goes only
            // where the file holds what it held when the value was chosen: a
            // value another instance saved since is newer.
            if (ours && (int) i != request.picked && request.unsavedAsChosen[i] && text != request.known[i])
                ours = false;

            // What the user did not change is what the file holds now.
            if (!ours)
            {
                result.theirs[i] = text;
                continue;
            }

            element->deleteAllTextElements();
        }
        else
        {
            // A new document, or one without it, gets every preference.
            element = root->createNewChildElement (p->getInternalName());
        }

        element->addTextElement (request.texts[i]);
        result.written[i] = true;
    }

    const auto outcome = ConfigFileWriter::write (*root, lock);

    // Our own write, so that our next check does not take it for another instance's.
    if (outcome.ok())
        result.stamp = ConfigFileReader::stampOf (file);

    return done (outcome);
}

bool GlobalParamList::applySave (const SaveResult& result)
{
    const auto& request = result.request;

    if (result.stamp.has_value())
        seen = *result.stamp;

    known.resize ((size_t) getNumParameters());

    for (int i = 0; i < getNumParameters() && (size_t) i < request.texts.size(); ++i)
    {
        auto* p = (*this)[i];
        const auto index = (size_t) i;

        if (result.theirs[index].has_value())
        {
            // What the file holds, unless the user chose anew since the save was asked for.
            const auto& theirs = *result.theirs[index];

            if (p->getValueText() == request.texts[index] && theirs != request.texts[index])
                p->setValueText (theirs);

            known[index] = theirs;
            unsaved.erase (i);
        }
        else if (result.outcome.ok())
        {
            if (result.written[index])
                known[index] = request.texts[index];

            unsaved.erase (i);
        }
        else if (request.changed[index])
        {
            // What the user changed and could not save, as it was chosen.
            unsaved[i] = request.texts[index];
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
        const juce::ScopedLock sl (finishedLock);
        std::swap (results, finished);
        onTheirWay = savesOnTheirWay > 0;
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
    return report.record (ParamManager::setConfigValue_slow (config_file_name, section, key, value),
                          WriteReport::Action::setting);
}

void GlobalParamList::setClock (Clock newClock)
{
    clock = std::move (newClock);
}
