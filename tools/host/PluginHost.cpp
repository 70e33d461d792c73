#include "PluginHost.h"

juce::File PluginHost::defaultBundle()
{
    const auto fromEnv = juce::SystemStats::getEnvironmentVariable ("SOLVRIN_VST3", {});
    if (fromEnv.isNotEmpty())
        return juce::File (fromEnv);
#ifdef SOLVRIN_BUILT_VST3
    return juce::File (SOLVRIN_BUILT_VST3);
#else
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Solvrin.vst3");
#endif
}

juce::OwnedArray<juce::PluginDescription> PluginHost::scan (const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    if (! bundle.exists())
    {
        error = "No plug-in at " + bundle.getFullPathName();
        return types;
    }
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        error = "No VST3 plug-in found in " + bundle.getFullPathName();
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (const juce::File& bundle, double sampleRate,
                                                             int blockSize, juce::String& error)
{
    auto types = scan (bundle, error);
    if (types.isEmpty())
        return nullptr;

    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance != nullptr)
        error.clear();
    return instance;
}

void PluginHost::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool PluginHost::pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (10);
    return done();
}
