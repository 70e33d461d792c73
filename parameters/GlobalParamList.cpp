#include "GlobalParamList.h"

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

juce::Time GlobalParamList::modificationTimeNow() const
{
    return juce::File (config_file_path).getLastModificationTime();
}

void GlobalParamList::setConfigFileName (const juce::String& name)
{
    config_file_name = name;
    ParamList::loadState (name);
    config_file_path = getConfigFileFullPath (name);
    file_modification = modificationTimeNow();
}

bool GlobalParamList::saveConfig()
{
    // Remember our own write, so that our next check does not take it for
    // another instance's.
    if (!report.record (ParamList::writeState (config_file_name, true), WriteReport::Action::setting))
        return false;

    file_modification = modificationTimeNow();
    return true;
}

void GlobalParamList::idleCheck()
{
    const auto now = clock();

    if (now - last_idle_check <= 999)
        return;

    last_idle_check = now;
    const auto t = modificationTimeNow();

    if (t != file_modification)
    {
        ParamList::loadState (config_file_name);
        file_modification = t;
    }
}

bool GlobalParamList::getConfigValue (const juce::String& section, const juce::String& key, juce::String& out)
{
    return ParamManager::getConfigValue_slow (config_file_name, section, key, out);
}

void GlobalParamList::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    ParamManager::setConfigValue_slow (config_file_name, section, key, value);
}

void GlobalParamList::setClock (Clock newClock)
{
    clock = std::move (newClock);
}
