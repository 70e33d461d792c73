#include "GlobalParamList.h"

#include "ConfigFileLock.h"
#include "ExternalXml.h"
#include "LoadProblems.h"
#include "ParamManager.h"

GlobalParamList::GlobalParamList (int numParameters)
    : ParamList (numParameters), clock ([] { return juce::Time::currentTimeMillis(); })
{
}

GlobalParamList::~GlobalParamList() = default;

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

bool GlobalParamList::saveConfig (int picked)
{
    const juce::File file (config_file_path);

    // From the read to the rename, under the lock that every process takes
    // (the maker's other plug-ins share this file too, and which makes the
    // folder when missing): a preference another instance saves meanwhile
    // waits, and is not written over.
    const ConfigFileLock lock (file);

    if (!lock.isHeld())
        return failedSave (lock.outcome());

    // Read again, whatever the file's stamp says: it may have been mended (or
    // changed by another instance) since this instance last looked.
    auto reading = ConfigFileReader::read (file);

    if (reading.isUnusable())
    {
        seen = reading.stamp;
        LoadProblems::noteUnreadable (reading.refusal, reading.stamp);
        return failedSave (reading.refusal);
    }

    std::vector<bool> changed ((size_t) getNumParameters());

    for (int i = 0; i < getNumParameters(); ++i)
        changed[(size_t) i] = isChangedSinceKnown (i);

    if (reading.isDocument())
    {
        LoadProblems::noteLoaded (file);

        for (int i = 0; i < getNumParameters(); ++i)
        {
            auto* p = (*this)[i];

            if (p == &fake_parameter || (p->getFlags() & Parameter::notSaved) != 0)
                continue;

            const auto* element = ExternalXml::findChild (*reading.root, p->getInternalName());

            if (element == nullptr)
                continue;

            const auto text = element->getAllSubText();

            // A value whose save failed, not chosen again since, goes only
            // where the file holds what it held when the value was chosen: a
            // value another instance saved since is newer.
            if (changed[(size_t) i] && i != picked && isUnsavedAsChosen (i) && text != known[(size_t) i])
            {
                unsaved.erase (i);
                changed[(size_t) i] = false;
            }

            // What the user did not change is what the file holds now.
            if (!changed[(size_t) i])
            {
                if (text != p->getValueText())
                    p->setValueText (text);

                known[(size_t) i] = text;
            }
        }
    }

    const auto outcome = writeInto (std::move (reading.root), lock,
                                    [&changed] (int index, bool inDocument)
                                    { return !inDocument || changed[(size_t) index]; });

    if (!outcome.ok())
        return failedSave (outcome);

    // Remember our own write, so that our next check does not take it for
    // another instance's.
    unsaved.clear();
    rememberValues();
    seen = ConfigFileReader::stampOf (file);
    return true;
}

bool GlobalParamList::failedSave (const ConfigFileWriter::Outcome& outcome)
{
    // What the user changed and could not save, as it was chosen.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        if (isChangedSinceKnown (i))
            unsaved[i] = (*this)[i]->getValueText();
        else
            unsaved.erase (i);
    }

    return report.record (outcome, WriteReport::Action::setting);
}

bool GlobalParamList::isUnsavedAsChosen (int index) const
{
    const auto it = unsaved.find (index);
    return it != unsaved.end() && it->second == (*this)[index]->getValueText();
}

void GlobalParamList::idleCheck()
{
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
