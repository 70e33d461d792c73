/*
 * Finds the plug-in's bundle, makes an instance of the first VST3 type in it, and runs the message
 * loop for callers that must wait. Loading goes through the scan, and a failure in either comes
 * back as an empty result with the reason in the caller's error string. The waiting functions run
 * the loop in short slices and therefore belong on the message thread; the latency wait builds on
 * them.
 */
#include "PluginHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

// The environment variable wins over the path set at build time, and the folder in the user's home
// serves only a build without one.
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
    // On success no text from the steps before is left behind.
    if (instance != nullptr)
        error.clear();
    return instance;
}

void PluginHost::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The condition is tested before any waiting and once more after the time is up, so a change
// during the last slice still counts.
bool PluginHost::pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (10);
    return done();
}

// Asks the plug-in's own processor, past the value JUCE holds, and gives -1 when it cannot be
// reached as VST3.
int PluginHost::reportedLatency (juce::AudioPluginInstance& plugin)
{
    struct : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (visitor.component == nullptr
        || visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor)
               != Steinberg::kResultOk
        || processor == nullptr)
        return -1;

    const auto latency = (int) processor->getLatencySamples();
    // queryInterface added a reference, which has to be given back; the component pointer is only
    // borrowed.
    processor->release();
    return latency;
}

// Returns JUCE's value even if the two still differ when the time runs out.
int PluginHost::awaitLatency (juce::AudioPluginInstance& plugin)
{
    pumpUntil ([&] { return plugin.getLatencySamples() == reportedLatency (plugin); });
    return plugin.getLatencySamples();
}
