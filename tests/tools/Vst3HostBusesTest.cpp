// The built Solvrin.vst3 handed buses whose channel counts differ from the
// arrangement it accepted, as some hosts do: a host that asks for mono keeps
// handing the two channels it counted when it loaded the plug-in. JUCE's
// hosting always hands what was arranged, so here the host's own calls go
// straight to the plug-in's audio processor interface, in a host's order.

#include <gtest/gtest.h>

#include "PluginHost.h"
#include "TestSignal.h"
#include "support/TempHome.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>
#include <type_traits>
#include <vector>

namespace
{
    using namespace Steinberg;

    constexpr int blockSize = 512;
    constexpr double rate = 44100.0;

    /** The plug-in's own VST3 interfaces behind a hosted instance, called as a
        host calls them: arrangement, setup, activation, then process calls. */
    class OwnCalls
    {
    public:
        explicit OwnCalls (juce::AudioPluginInstance& plugin)
        {
            struct : juce::ExtensionsVisitor
            {
                void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
                Vst::IComponent* found = nullptr;
            } visitor;
            plugin.getExtensions (visitor);
            component = visitor.found;
            if (component != nullptr)
                component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor);
        }

        ~OwnCalls()
        {
            if (processor == nullptr)
                return;
            if (started)
            {
                processor->setProcessing (false);
                component->setActive (false);
            }
            processor->release();
        }

        bool valid() const { return processor != nullptr; }

        /** The arrangement of the main buses, then processing prepared and started. */
        bool start (Vst::SpeakerArrangement arrangement, bool doublePrecision)
        {
            auto in = arrangement, out = arrangement;
            if (processor->setBusArrangements (&in, 1, &out, 1) != kResultTrue)
                return false;
            component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
            component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
            Vst::ProcessSetup setup { Vst::kRealtime, doublePrecision ? Vst::kSample64 : Vst::kSample32, blockSize, rate };
            if (processor->setupProcessing (setup) != kResultTrue || component->setActive (true) != kResultOk)
                return false;
            processor->setProcessing (true);
            started = true;
            return true;
        }

        /** Processes the signal in blocks, its channels as the host's buses hold
            them, into separate output buffers or in place; returns the output. */
        template <typename Sample>
        juce::AudioBuffer<Sample> process (const juce::AudioBuffer<float>& signal, bool inPlace)
        {
            const int channels = signal.getNumChannels();
            juce::AudioBuffer<Sample> in (channels, signal.getNumSamples()), out (channels, signal.getNumSamples());
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    in.setSample (ch, i, (Sample) signal.getSample (ch, i));
            out.clear();
            auto& written = inPlace ? in : out;

            for (int start = 0; start < signal.getNumSamples(); start += blockSize)
            {
                std::vector<Sample*> inChannels, outChannels;
                for (int ch = 0; ch < channels; ++ch)
                {
                    inChannels.push_back (in.getWritePointer (ch, start));
                    outChannels.push_back (written.getWritePointer (ch, start));
                }
                Vst::AudioBusBuffers inBus, outBus;
                inBus.numChannels = outBus.numChannels = channels;
                if constexpr (std::is_same_v<Sample, double>)
                {
                    inBus.channelBuffers64 = inChannels.data();
                    outBus.channelBuffers64 = outChannels.data();
                }
                else
                {
                    inBus.channelBuffers32 = inChannels.data();
                    outBus.channelBuffers32 = outChannels.data();
                }

                Vst::ProcessData data;
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = std::is_same_v<Sample, double> ? Vst::kSample64 : Vst::kSample32;
                data.numSamples = juce::jmin (blockSize, signal.getNumSamples() - start);
                data.numInputs = data.numOutputs = 1;
                data.inputs = &inBus;
                data.outputs = &outBus;
                EXPECT_EQ (processor->process (data), kResultTrue);
            }
            return written;
        }

    private:
        Vst::IComponent* component = nullptr; // owned by the hosted instance
        Vst::IAudioProcessor* processor = nullptr;
        bool started = false;
    };

    struct Handing
    {
        const char* name;
        bool doublePrecision;
        bool inPlace;
    };

    const Handing handings[] = {
        { "float, separate outputs", false, false },
        { "float, in place", false, true },
        { "double, separate outputs", true, false },
        { "double, in place", true, true },
    };

    class Vst3HostBuses : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { home = std::make_unique<TempHome>(); }
        static void TearDownTestSuite() { home.reset(); }

        /** An instance on the factory preset "Vocals" at Depth 20, which pulls the
            demo signal's bursts down clearly; the values reach the processor in a
            first block, after which JUCE's hosting lets go of it again. */
        static std::unique_ptr<juce::AudioPluginInstance> loadVocals()
        {
            juce::String error;
            auto p = PluginHost::load (PluginHost::defaultBundle(), rate, blockSize, error);
            EXPECT_NE (p, nullptr) << error;
            if (p == nullptr)
                return p;
            p->setCurrentProgram (2);                          // Vocals: Freq 7 kHz
            p->getParameters()[3]->setValueNotifyingHost (1.0f); // Depth 20
            p->setPlayConfigDetails (2, 2, rate, blockSize);
            p->prepareToPlay (rate, blockSize);
            juce::AudioBuffer<float> block (2, blockSize);
            block.clear();
            juce::MidiBuffer midi;
            p->processBlock (block, midi);
            p->releaseResources();
            return p;
        }

        /** What JUCE's hosting makes of the signal with the plug-in arranged to
            the signal's own channel count. */
        static juce::AudioBuffer<float> arrangedAsHanded (const juce::AudioBuffer<float>& signal)
        {
            auto p = loadVocals();
            const auto set = juce::AudioChannelSet::canonicalChannelSet (signal.getNumChannels());
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            EXPECT_TRUE (p->setBusesLayout (layout));
            p->prepareToPlay (rate, blockSize);
            juce::AudioBuffer<float> out (signal);
            juce::MidiBuffer midi;
            for (int start = 0; start < out.getNumSamples(); start += blockSize)
            {
                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start,
                                                juce::jmin (blockSize, out.getNumSamples() - start));
                p->processBlock (block, midi);
            }
            p->releaseResources();
            return out;
        }

        static double worstDifference (const juce::AudioBuffer<float>& a, int channelA,
                                       const juce::AudioBuffer<float>& b, int channelB)
        {
            double worst = 0.0;
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs ((double) a.getSample (channelA, i) - b.getSample (channelB, i)));
            return worst;
        }

        template <typename Sample>
        static juce::AudioBuffer<float> asFloat (const juce::AudioBuffer<Sample>& b)
        {
            juce::AudioBuffer<float> f (b.getNumChannels(), b.getNumSamples());
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    f.setSample (ch, i, (float) b.getSample (ch, i));
            return f;
        }

        /** What a new instance on "Vocals" makes of the handed signal through its
            own calls: its main buses arranged as `arrangement`, which it admits,
            and the signal handed as `h` says; the output in floats. */
        static void processHanded (const juce::AudioBuffer<float>& handed, Vst::SpeakerArrangement arrangement,
                                   const Handing& h, juce::AudioBuffer<float>& out)
        {
            auto p = loadVocals();
            ASSERT_NE (p, nullptr);
            OwnCalls host (*p);
            ASSERT_TRUE (host.valid());
            ASSERT_TRUE (host.start (arrangement, h.doublePrecision));

            out = h.doublePrecision ? asFloat (host.process<double> (handed, h.inPlace))
                                    : host.process<float> (handed, h.inPlace);
        }

        static inline std::unique_ptr<TempHome> home;
    };
}

TEST_F (Vst3HostBuses, MonoAcceptedAndTwoChannelsHandedProcessesTheFirstAndPassesTheSecond)
{
    // The demo signal on the first channel; on the second, something else that
    // the plug-in must leave as it is.
    const auto demo = TestSignal::make (rate, 1.0, 2);
    juce::AudioBuffer<float> handed (2, demo.getNumSamples());
    handed.copyFrom (0, 0, demo, 0, 0, demo.getNumSamples());
    for (int i = 0; i < handed.getNumSamples(); ++i)
        handed.setSample (1, i, 0.3f * (float) std::sin (0.01 * i));

    juce::AudioBuffer<float> mono (1, demo.getNumSamples());
    mono.copyFrom (0, 0, demo, 0, 0, demo.getNumSamples());
    const auto expected = arrangedAsHanded (mono);
    ASSERT_GT (worstDifference (expected, 0, mono, 0), 0.02); // the bursts were pulled down

    for (const auto& h : handings)
    {
        SCOPED_TRACE (h.name);
        juce::AudioBuffer<float> out;
        ASSERT_NO_FATAL_FAILURE (processHanded (handed, Vst::SpeakerArr::kMono, h, out));
        EXPECT_LT (worstDifference (out, 0, expected, 0), 1e-5);
        EXPECT_EQ (worstDifference (out, 1, handed, 1), 0.0);
    }
}

TEST_F (Vst3HostBuses, StereoAcceptedAndOneChannelHandedProcessesItAsBothSides)
{
    const auto demo = TestSignal::make (rate, 1.0, 2);
    juce::AudioBuffer<float> handed (1, demo.getNumSamples());
    handed.copyFrom (0, 0, demo, 0, 0, demo.getNumSamples());

    juce::AudioBuffer<float> bothSides (2, demo.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        bothSides.copyFrom (ch, 0, demo, 0, 0, demo.getNumSamples());
    const auto expected = arrangedAsHanded (bothSides);
    ASSERT_GT (worstDifference (expected, 0, handed, 0), 0.02);

    for (const auto& h : handings)
    {
        SCOPED_TRACE (h.name);
        juce::AudioBuffer<float> out;
        ASSERT_NO_FATAL_FAILURE (processHanded (handed, Vst::SpeakerArr::kStereo, h, out));
        EXPECT_LT (worstDifference (out, 0, expected, 0), 1e-5);
    }
}
