#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    Loads a VST3 module from disk through JUCE's own VST3 hosting, the way a DAW
    does, for our integration tests and the command-line host.

    Message thread only (a JUCE initialiser must exist). Creation allocates.
*/
struct PluginHost
{
    /** The built bundle next to the tools, or the one given in SOLVRIN_VST3. */
    static juce::File defaultBundle();

    /** Scans the bundle and returns its descriptions (empty when it cannot be read). */
    static juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle, juce::String& error);

    /** Creates an instance prepared for the given rate and block size; nullptr with an error text on failure. */
    static std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                            juce::String& error);

    /**
        Lets queued messages run for a while: the plug-in reports latency and
        parameter changes to its host asynchronously, on the message thread.
    */
    static void pumpMessages (int milliseconds = 50);

    /** Lets messages run until done() holds or the time is up; returns done().
        The default time only ends a hang: a loaded machine lags by seconds,
        and a wait that succeeds costs no more than its result takes. */
    static bool pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds = 30000);

    /** The latency the plug-in reports this moment, asked through its VST3
        interface as a host asks it; -1 when it cannot be asked. */
    static int reportedLatency (juce::AudioPluginInstance& plugin);

    /** The latency as JUCE's hosting knows it, once it has heard what the
        plug-in reports. JUCE reads the latency before the plug-in prepares;
        the plug-in announces the new one afterwards, through messages. */
    static int awaitLatency (juce::AudioPluginInstance& plugin);
};
