// Speed of the whole plug-in as a DAW runs it: the built Solvrin.vst3 loaded
// through our VST3 host (JUCE's VST3 hosting), processBlock timed alone, 512-
// frame blocks of the demo signal, 48 kHz stereo, Depth 10 at 6 kHz, at each
// Quality step. Every iteration also runs the same block through two bare
// engine hosts set up the same way, frame by frame (processStereo, as
// BM_EngineHost runs it) and as one block (processStereoBlock, the road the
// processor takes), so all figures come from the same moments of the same
// run, on a machine whose load may change:
//   rt_factor               seconds of audio per second of processBlock (the plug-in)
//   engine_rt_factor        the same for the engine host frame by frame
//   of_engine               rt_factor / engine_rt_factor
//   engine_block_rt_factor  the same for the engine host's block road
//   of_engine_block         rt_factor / engine_block_rt_factor
// Wall-clock time of the calls themselves; run it pinned to one core.

#include "EngineHostRig.h"
#include "PluginHost.h"
#include "TestSignal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numChannels = 2;
    constexpr int qualityIndex = 8;

    using Clock = std::chrono::steady_clock;

    bool setByText (juce::AudioPluginInstance& plugin, int index, const juce::String& text)
    {
        auto* parameter = plugin.getParameters()[index];
        if (parameter == nullptr)
            return false;
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
        return true;
    }

    /** The plug-in at 48 kHz stereo, Depth 10 at 6 kHz, active, at a Quality step (0 Off, 1 Normal, 2 High). */
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (int qualityStep, juce::String& error)
    {
        auto plugin = PluginHost::load (PluginHost::defaultBundle(), rate, blockSize, error);
        if (plugin == nullptr)
            return nullptr;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        if (! plugin->setBusesLayout (layout))
        {
            error = "stereo layout refused";
            return nullptr;
        }

        plugin->getParameters()[0]->setValueNotifyingHost (1.0f); // Active
        if (! setByText (*plugin, 1, "6000") || ! setByText (*plugin, 3, "10"))
        {
            error = "parameters missing";
            return nullptr;
        }
        plugin->getParameters()[qualityIndex]->setValueNotifyingHost ((float) qualityStep / 2.0f);

        plugin->setPlayConfigDetails (numChannels, numChannels, rate, blockSize);
        plugin->prepareToPlay (rate, blockSize);
        PluginHost::pumpMessages();
        return plugin;
    }

    /** One 512-frame block of the signal from pos through the engine host, as BM_EngineHost runs it. */
    void runEngineBlock (BD_Plugin<BD_Solvrin_Algorithm>& host, const juce::AudioBuffer<float>& signal, int pos) noexcept
    {
        for (int i = 0; i < blockSize; ++i)
        {
            double l = signal.getSample (0, pos + i), r = signal.getSample (1, pos + i), outL, outR;
            host.processStereo (l, r, outL, outR);
            benchmark::DoNotOptimize (outL);
        }
    }

    /** The same block through the engine host's block road. */
    void runEngineBlockRoad (BD_Plugin<BD_Solvrin_Algorithm>& host, const std::vector<double>& left,
                             const std::vector<double>& right, int pos, double* outL, double* outR) noexcept
    {
        host.processStereoBlock (left.data() + pos, right.data() + pos, outL, outR, blockSize);
        benchmark::DoNotOptimize (outL);
    }

    void BM_PluginBlock (benchmark::State& state)
    {
        const int qualityStep = (int) state.range (0);
        const int factor = 1 << qualityStep; // at 48 kHz: Off 1x, Normal 2x, High 4x

        const auto signal = TestSignal::make (rate, 1.0, numChannels);
        const int lastStart = signal.getNumSamples() - blockSize;

        juce::String error;
        auto plugin = loadPlugin (qualityStep, error);
        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        auto engine = makeBenchmarkEngineHost (rate, numChannels, factor);
        auto blockEngine = makeBenchmarkEngineHost (rate, numChannels, factor);

        std::vector<double> left ((size_t) signal.getNumSamples()), right ((size_t) signal.getNumSamples());
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            left[(size_t) i] = signal.getSample (0, i);
            right[(size_t) i] = signal.getSample (1, i);
        }
        double blockOutL[blockSize], blockOutR[blockSize];

        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        int pos = 0;

        auto nextBlock = [&]
        {
            for (int ch = 0; ch < numChannels; ++ch)
                block.copyFrom (ch, 0, signal, ch, pos, blockSize);
        };

        // A second of signal first: parameter changes delivered, fades and switches over.
        for (; pos <= lastStart; pos += blockSize)
        {
            nextBlock();
            plugin->processBlock (block, midi);
            runEngineBlock (*engine, signal, pos);
            runEngineBlockRoad (*blockEngine, left, right, pos, blockOutL, blockOutR);
        }
        PluginHost::pumpMessages();

        if (plugin->getLatencySamples() != BD_Plugin<BD_Solvrin_Algorithm>::latencyForFactor (factor))
        {
            state.SkipWithError ("the plug-in did not take the Quality step");
            return;
        }

        Clock::duration pluginTime {}, engineTime {}, blockEngineTime {};
        pos = 0;

        for (auto _ : state)
        {
            if (pos > lastStart)
                pos = 0;
            nextBlock();

            const auto t0 = Clock::now();
            plugin->processBlock (block, midi);
            const auto t1 = Clock::now();
            runEngineBlock (*engine, signal, pos);
            const auto t2 = Clock::now();
            runEngineBlockRoad (*blockEngine, left, right, pos, blockOutL, blockOutR);
            const auto t3 = Clock::now();

            benchmark::DoNotOptimize (block.getReadPointer (0));
            pluginTime += t1 - t0;
            engineTime += t2 - t1;
            blockEngineTime += t3 - t2;
            state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());
            pos += blockSize;
        }

        plugin->releaseResources();

        const double audioSeconds = (double) state.iterations() * blockSize / rate;
        const double pluginRt = audioSeconds / std::chrono::duration<double> (pluginTime).count();
        const double engineRt = audioSeconds / std::chrono::duration<double> (engineTime).count();
        state.counters["rt_factor"] = pluginRt;
        state.counters["engine_rt_factor"] = engineRt;
        const double blockEngineRt = audioSeconds / std::chrono::duration<double> (blockEngineTime).count();
        state.counters["of_engine"] = pluginRt / engineRt;
        state.counters["engine_block_rt_factor"] = blockEngineRt;
        state.counters["of_engine_block"] = pluginRt / blockEngineRt;
    }
}

BENCHMARK (BM_PluginBlock)->ArgName ("quality")->DenseRange (0, 2)->UseManualTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
