// The built Solvrin.vst3 handed buses and blocks other than the arrangement it
// accepted and the block size the host announced, as some hosts do: a host
// that asks for mono keeps handing the two channels it counted when it loaded
// the plug-in, leaves channels it does not connect null, or hands a block
// longer than it announced. JUCE's hosting always hands what was arranged, so
// here the host's own calls go straight to the plug-in's audio processor
// interface, in a host's order (or out of it). What those calls allocate is
// counted too (support/AllocationCount).

#include <gtest/gtest.h>

#include "PluginHost.h"
#include "TestSignal.h"
#include "Vst3HostObjects.h"
#include "support/AllocationCount.h"
#include "support/TempHome.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

// The VST3 interfaces are classes without virtual destructors, by design: a
// host's objects are released, never deleted through them.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace
{
    using namespace Steinberg;

    constexpr int blockSize = 512; // what the host announces
    constexpr double rate = 44100.0;
    constexpr int depthId = 3; // the parameter's VST3 id is its index

    /** Channels a host leaves null in a process call. */
    struct Gaps
    {
        std::vector<int> inputs, outputs;          // channels handed as null pointers
        bool inputArray = false, outputArray = false; // the bus's pointer array null
        bool inputBus = false, outputBus = false;     // no bus at all, though one is counted

        bool leavesOut (bool input, int channel) const
        {
            const auto& channels = input ? inputs : outputs;
            return (input ? inputArray || inputBus : outputArray || outputBus)
                   || std::find (channels.begin(), channels.end(), channel) != channels.end();
        }
    };

    /** How a host hands a signal: the lengths of its blocks in turn, the
        channels it leaves null in the first of them, and whether a transport
        plays (a process context with each block) or none is told. */
    struct HostRun
    {
        std::vector<int> blocks;
        Gaps gaps;
        int gappedBlocks = 0;
        bool playing = false;

        /** The frames the gapped blocks cover, from the start. */
        int gappedFrames() const
        {
            int frames = 0;
            for (int b = 0; b < gappedBlocks && b < (int) blocks.size(); ++b)
                frames += blocks[(size_t) b];
            return frames;
        }
    };

    /** Blocks of the lengths of `cycle` in turn, the last one cut to end with the signal. */
    std::vector<int> blocksOf (int total, std::initializer_list<int> cycle)
    {
        std::vector<int> blocks;
        for (int start = 0; start < total;)
        {
            for (const int length : cycle)
            {
                if (start >= total)
                    break;
                blocks.push_back (std::min (length, total - start));
                start += blocks.back();
            }
        }
        return blocks;
    }

    /** The same blocks, each cut into pieces of at most the announced size. */
    std::vector<int> inAnnouncedPieces (const std::vector<int>& blocks)
    {
        std::vector<int> pieces;
        for (const int block : blocks)
            for (int start = 0; start < block; start += blockSize)
                pieces.push_back (std::min (blockSize, block - start));
        return pieces;
    }

    /** The parameter changes of one block: one parameter, one point at its start. */
    class OneChange final : public Vst3HostObjects::HostObject<Vst::IParameterChanges, Vst::IParameterChanges_iid>
    {
    public:
        OneChange (Vst::ParamID id, Vst::ParamValue value) : queue (id, value) {}

        int32 PLUGIN_API getParameterCount() override { return 1; }
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index == 0 ? &queue : nullptr;
        }
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    private:
        class Queue final : public Vst3HostObjects::HostObject<Vst::IParamValueQueue, Vst::IParamValueQueue_iid>
        {
        public:
            Queue (Vst::ParamID i, Vst::ParamValue v) : id (i), value (v) {}

            Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            int32 PLUGIN_API getPointCount() override { return 1; }
            tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
            {
                if (index != 0)
                    return kResultFalse;
                offset = 0;
                v = value;
                return kResultTrue;
            }
            tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

        private:
            const Vst::ParamID id;
            const Vst::ParamValue value;
        } queue;
    };

    template <typename Sample>
    void setChannels (Vst::AudioBusBuffers& bus, Sample** channels)
    {
        if constexpr (std::is_same_v<Sample, double>)
            bus.channelBuffers64 = channels;
        else
            bus.channelBuffers32 = channels;
    }

    /** One process call on `processor` of `frames` frames from the host's
        channel pointers (either set may be empty: no bus). */
    template <typename Sample>
    tresult processOnce (Vst::IAudioProcessor& processor, std::vector<Sample*> ins, std::vector<Sample*> outs,
                         int frames, Vst::IParameterChanges* changes = nullptr)
    {
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = (int32) ins.size();
        outBus.numChannels = (int32) outs.size();
        setChannels (inBus, ins.data());
        setChannels (outBus, outs.data());

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = std::is_same_v<Sample, double> ? Vst::kSample64 : Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = ins.empty() ? 0 : 1;
        data.numOutputs = outs.empty() ? 0 : 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
        return processor.process (data);
    }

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

        Vst::IAudioProcessor& audioProcessor() { return *processor; }

        /** The arrangement of the main buses, then processing prepared for
            blocks of the announced size and started. */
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

        /** Processes the signal as `run` hands it, its channels as the host's
            input bus holds them, into an output bus of `outChannels` channels
            (in place: the input's own where there is one), `firstChanges`
            with the first block; returns the output. Nothing may be written
            into inputs handed apart. */
        template <typename Sample>
        juce::AudioBuffer<Sample> process (const juce::AudioBuffer<float>& signal, int outChannels, bool inPlace,
                                           const HostRun& run, Vst::IParameterChanges* firstChanges = nullptr)
        {
            const int ins = signal.getNumChannels(), total = signal.getNumSamples();
            juce::AudioBuffer<Sample> in (ins, total), own (outChannels, total);
            for (int ch = 0; ch < ins; ++ch)
                for (int i = 0; i < total; ++i)
                    in.setSample (ch, i, (Sample) signal.getSample (ch, i));
            own.clear();
            const juce::AudioBuffer<Sample> handed (in);
            const auto written = [&] (int ch) -> juce::AudioBuffer<Sample>& { return inPlace && ch < ins ? in : own; };

            int start = 0;
            for (size_t b = 0; b < run.blocks.size(); ++b)
            {
                const auto& gaps = (int) b < run.gappedBlocks ? run.gaps : Gaps {};
                std::vector<Sample*> inPointers, outPointers;
                for (int ch = 0; ch < ins; ++ch)
                    inPointers.push_back (gaps.leavesOut (true, ch) ? nullptr : in.getWritePointer (ch, start));
                for (int ch = 0; ch < outChannels; ++ch)
                    outPointers.push_back (gaps.leavesOut (false, ch) ? nullptr : written (ch).getWritePointer (ch, start));

                Vst::AudioBusBuffers inBus, outBus;
                inBus.numChannels = ins;
                outBus.numChannels = outChannels;
                setChannels (inBus, gaps.inputArray ? nullptr : inPointers.data());
                setChannels (outBus, gaps.outputArray ? nullptr : outPointers.data());

                Vst::ProcessContext context {};
                context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                                | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kContTimeValid;
                context.sampleRate = rate;
                context.tempo = 120.0;
                context.projectTimeSamples = context.continousTimeSamples = start;
                context.projectTimeMusic = start / rate * context.tempo / 60.0;

                Vst::ProcessData data;
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = std::is_same_v<Sample, double> ? Vst::kSample64 : Vst::kSample32;
                data.numSamples = run.blocks[b];
                data.numInputs = data.numOutputs = 1;
                data.inputs = gaps.inputBus ? nullptr : &inBus;
                data.outputs = gaps.outputBus ? nullptr : &outBus;
                data.inputParameterChanges = b == 0 ? firstChanges : nullptr;
                data.processContext = run.playing ? &context : nullptr;
                EXPECT_EQ (processor->process (data), kResultTrue) << "block " << b;
                start += run.blocks[b];
            }

            juce::AudioBuffer<Sample> out (outChannels, total);
            for (int ch = 0; ch < outChannels; ++ch)
                out.copyFrom (ch, 0, written (ch), ch, 0, total);
            for (int ch = 0; ch < ins && ! inPlace; ++ch)
            {
                const auto bytes = sizeof (Sample) * (size_t) total;
                EXPECT_EQ (std::memcmp (in.getReadPointer (ch), handed.getReadPointer (ch), bytes), 0)
                    << "input channel " << ch << " was written";
            }
            return out;
        }

    private:
        Vst::IComponent* component = nullptr; // owned by the hosted instance
        Vst::IAudioProcessor* processor = nullptr;
        bool started = false;
    };

    /** A component made by the built module's own factory and initialised, as
        a host makes one, and nothing more: what else it is told is the test's.
        The module is entered for it and left when it goes. */
    class BareComponent
    {
    public:
        BareComponent()
        {
            const auto library = PluginHost::defaultBundle().getChildFile ("Contents/x86_64-linux/Solvrin.so");
            module = ::dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr)
                return;
            auto* moduleEntry = (bool (*) (void*)) ::dlsym (module, "ModuleEntry");
            auto* getFactory = (IPluginFactory * (*) ()) ::dlsym (module, "GetPluginFactory");
            entered = moduleEntry != nullptr && moduleEntry (module);
            factory = entered && getFactory != nullptr ? getFactory() : nullptr;
            PClassInfo audioClass;
            if (factory == nullptr || factory->getClassInfo (0, &audioClass) != kResultOk
                || factory->createInstance (audioClass.cid, Vst::IComponent_iid, (void**) &component) != kResultOk)
                return;
            if (component->initialize (nullptr) == kResultOk)
                processor = Vst3HostObjects::query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
        }

        ~BareComponent()
        {
            if (processor != nullptr)
            {
                component->setActive (false);
                processor->release();
            }
            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
            if (factory != nullptr)
                factory->release();
            if (entered)
                if (auto* moduleExit = (bool (*)()) ::dlsym (module, "ModuleExit"))
                    moduleExit();
            if (module != nullptr)
                ::dlclose (module);
        }

        bool valid() const { return processor != nullptr; }

        bool arrange (Vst::SpeakerArrangement arrangement)
        {
            auto in = arrangement, out = arrangement;
            return processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue
                   && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                   && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk;
        }

        tresult setup (int32 maxBlock, bool doublePrecision = false)
        {
            Vst::ProcessSetup s { Vst::kRealtime, doublePrecision ? Vst::kSample64 : Vst::kSample32, maxBlock, rate };
            return processor->setupProcessing (s);
        }

        tresult activate (bool on) { return component->setActive (on); }

        Vst::IAudioProcessor& audioProcessor() { return *processor; }

    private:
        void* module = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;

        JUCE_DECLARE_NON_COPYABLE (BareComponent)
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
            p->getParameters()[depthId]->setValueNotifyingHost (1.0f); // Depth 20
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
                                       const juce::AudioBuffer<float>& b, int channelB, int from = 0)
        {
            double worst = 0.0;
            for (int i = from; i < a.getNumSamples(); ++i)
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
            the signal handed as `h` and `run` say into `outChannels` outputs;
            the output in floats. */
        static void processHanded (const juce::AudioBuffer<float>& handed, Vst::SpeakerArrangement arrangement,
                                   const Handing& h, int outChannels, const HostRun& run, juce::AudioBuffer<float>& out,
                                   Vst::IParameterChanges* firstChanges = nullptr)
        {
            auto p = loadVocals();
            ASSERT_NE (p, nullptr);
            OwnCalls host (*p);
            ASSERT_TRUE (host.valid());
            ASSERT_TRUE (host.start (arrangement, h.doublePrecision));

            out = h.doublePrecision ? asFloat (host.process<double> (handed, outChannels, h.inPlace, run, firstChanges))
                                    : host.process<float> (handed, outChannels, h.inPlace, run, firstChanges);
        }

        static void processHanded (const juce::AudioBuffer<float>& handed, Vst::SpeakerArrangement arrangement,
                                   const Handing& h, juce::AudioBuffer<float>& out)
        {
            HostRun run;
            run.blocks = blocksOf (handed.getNumSamples(), { blockSize });
            processHanded (handed, arrangement, h, handed.getNumChannels(), run, out);
        }

        /** The demo signal on the first channel; on others, something else. */
        static juce::AudioBuffer<float> demoOn (int channels, double seconds = 1.0)
        {
            const auto demo = TestSignal::make (rate, seconds, 1);
            juce::AudioBuffer<float> handed (channels, demo.getNumSamples());
            handed.copyFrom (0, 0, demo, 0, 0, demo.getNumSamples());
            for (int ch = 1; ch < channels; ++ch)
                for (int i = 0; i < handed.getNumSamples(); ++i)
                    handed.setSample (ch, i, 0.3f * (float) std::sin (0.01 * ch * i));
            return handed;
        }

        static inline std::unique_ptr<TempHome> home;
    };
}

TEST_F (Vst3HostBuses, MonoAcceptedAndTwoChannelsHandedProcessesTheFirstAndPassesTheSecond)
{
    // The demo signal on the first channel; on the second, something else that
    // the plug-in must leave as it is.
    const auto handed = demoOn (2);

    juce::AudioBuffer<float> mono (1, handed.getNumSamples());
    mono.copyFrom (0, 0, handed, 0, 0, handed.getNumSamples());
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
    const auto handed = demoOn (1);

    juce::AudioBuffer<float> bothSides (2, handed.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        bothSides.copyFrom (ch, 0, handed, 0, 0, handed.getNumSamples());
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

namespace
{
    /** A main bus arrangement the plug-in accepts, and the channels a host hands it. */
    struct Layout
    {
        const char* name;
        Vst::SpeakerArrangement accepted;
        int handed;
    };

    const Layout stereoHanded { "stereo accepted and handed", Vst::SpeakerArr::kStereo, 2 };
    const Layout twoForMono { "mono accepted, two channels handed", Vst::SpeakerArr::kMono, 2 };
    const Layout monoHanded { "mono accepted and handed", Vst::SpeakerArr::kMono, 1 };
    const Layout oneForStereo { "stereo accepted, one channel handed", Vst::SpeakerArr::kStereo, 1 };
}

TEST_F (Vst3HostBuses, BlocksLongerThanAnnouncedSoundAsTheSameSignalInAnnouncedBlocks)
{
    // A host announces blocks of 512 and hands longer ones, the first with a
    // change of Depth; each must sound as the same blocks handed in pieces of
    // 512 (the last one shorter), the change with the first, and the
    // transport, where one plays, telling each piece's own position.
    struct Case
    {
        const Layout& layout;
        const Handing& handing;
        int length;
        bool playing;
    };
    std::vector<Case> cases;
    for (const auto* layout : { &twoForMono, &oneForStereo, &stereoHanded })
        for (const auto& h : handings)
            for (const int length : { 1024, 1500 })
                cases.push_back ({ *layout, h, length, false });
    // A block many times the announced size, while the transport plays: a
    // piece taken for a jump of the transport would start the processing afresh.
    for (const auto* layout : { &twoForMono, &oneForStereo, &stereoHanded })
        for (const auto* h : { &handings[0], &handings[3] })
            cases.push_back ({ *layout, *h, 8192, true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layout.name) + ", " + c.handing.name + ", blocks of " + juce::String (c.length)
                      + (c.playing ? ", transport playing" : ""));
        const auto handed = demoOn (c.layout.handed);

        HostRun longBlocks, pieces;
        longBlocks.blocks = blocksOf (handed.getNumSamples(), { c.length });
        pieces.blocks = inAnnouncedPieces (longBlocks.blocks);
        longBlocks.playing = pieces.playing = c.playing;

        juce::AudioBuffer<float> expected, out;
        OneChange depth10 (depthId, 0.5);
        ASSERT_NO_FATAL_FAILURE (
            processHanded (handed, c.layout.accepted, c.handing, c.layout.handed, pieces, expected, &depth10));
        ASSERT_GT (worstDifference (expected, 0, handed, 0), 0.02); // the bursts were pulled down
        ASSERT_NO_FATAL_FAILURE (
            processHanded (handed, c.layout.accepted, c.handing, c.layout.handed, longBlocks, out, &depth10));

        for (int ch = 0; ch < c.layout.handed; ++ch)
            EXPECT_EQ (worstDifference (out, ch, expected, ch), 0.0) << "channel " << ch;
    }
}

TEST_F (Vst3HostBuses, NullChannelsReadAsSilenceAndAreSkippedAsOutputs)
{
    // A host leaves channels, pointer arrays or whole buses null in its first
    // blocks; the signal must sound as if the null inputs had been silence
    // there, on every output the host handed, then and afterwards.
    struct Case
    {
        const char* name;
        const Layout& layout;
        int outs;
        Gaps gaps;
    };
    const auto nullIns = [] (std::vector<int> c) { Gaps g; g.inputs = std::move (c); return g; };
    const auto nullOuts = [] (std::vector<int> c) { Gaps g; g.outputs = std::move (c); return g; };
    const auto gaps = [] (bool inArray, bool outArray, bool inBus, bool outBus)
    {
        Gaps g;
        g.inputArray = inArray;
        g.outputArray = outArray;
        g.inputBus = inBus;
        g.outputBus = outBus;
        return g;
    };
    const Case cases[] = {
        { "the one input null, one output", oneForStereo, 1, nullIns ({ 0 }) },
        { "the one input null, two outputs", oneForStereo, 2, nullIns ({ 0 }) },
        { "the one input null, three outputs", oneForStereo, 3, nullIns ({ 0 }) },
        { "the left input null", stereoHanded, 2, nullIns ({ 0 }) },
        { "the right input null", stereoHanded, 2, nullIns ({ 1 }) },
        { "the input pointer array null", stereoHanded, 2, gaps (true, false, false, false) },
        { "no input bus", stereoHanded, 2, gaps (false, false, true, false) },
        { "the left output null", stereoHanded, 2, nullOuts ({ 0 }) },
        { "the right output null", stereoHanded, 2, nullOuts ({ 1 }) },
        { "the output pointer array null", stereoHanded, 2, gaps (false, true, false, false) },
        { "no output bus", stereoHanded, 2, gaps (false, false, false, true) },
        { "both pointer arrays null", stereoHanded, 2, gaps (true, true, false, false) },
        { "the processed input null", twoForMono, 2, nullIns ({ 0 }) },
        { "the passed input null", twoForMono, 2, nullIns ({ 1 }) },
        { "the passed output null", twoForMono, 2, nullOuts ({ 1 }) },
    };

    const auto handed1 = demoOn (1), handed2 = demoOn (2);

    for (const auto& c : cases)
    {
        for (const auto& h : handings)
        {
            SCOPED_TRACE (juce::String (c.layout.name) + ", " + c.name + ", " + h.name);
            const auto& handed = c.layout.handed == 1 ? handed1 : handed2;

            HostRun withGaps, whole;
            withGaps.blocks = whole.blocks = blocksOf (handed.getNumSamples(), { 512, 1, 100, 333 });
            withGaps.gaps = c.gaps;
            withGaps.gappedBlocks = (int) withGaps.blocks.size() / 2;
            const int gapped = withGaps.gappedFrames();

            auto silenced = handed;
            for (int ch = 0; ch < handed.getNumChannels(); ++ch)
                if (c.gaps.leavesOut (true, ch))
                    silenced.clear (ch, 0, gapped);

            juce::AudioBuffer<float> expected, out;
            ASSERT_NO_FATAL_FAILURE (processHanded (silenced, c.layout.accepted, h, c.outs, whole, expected));
            ASSERT_NO_FATAL_FAILURE (processHanded (handed, c.layout.accepted, h, c.outs, withGaps, out));

            for (int ch = 0; ch < c.outs; ++ch)
                EXPECT_EQ (worstDifference (out, ch, expected, ch, c.gaps.leavesOut (false, ch) ? gapped : 0), 0.0)
                    << "output " << ch;
        }
    }
}

TEST_F (Vst3HostBuses, ParametersHandedWithoutFramesAreHeardFromTheNextBlockAndNoBufferIsTouched)
{
    // A host hands a parameter change in a call of no frames (or, against
    // the rules, a negative count) beside buses it holds: the change must be
    // heard from the next block as if handed with it, and nothing of the
    // buses read or written.
    const auto handed = demoOn (2, 0.5);
    HostRun run;
    run.blocks = blocksOf (handed.getNumSamples(), { blockSize });
    OneChange depthOff (depthId, 0.0);

    for (const auto& h : { handings[0], handings[2] })
    {
        SCOPED_TRACE (h.name);
        juce::AudioBuffer<float> expected, unchanged;
        ASSERT_NO_FATAL_FAILURE (processHanded (handed, Vst::SpeakerArr::kStereo, h, 2, run, expected, &depthOff));
        ASSERT_NO_FATAL_FAILURE (processHanded (handed, Vst::SpeakerArr::kStereo, h, 2, run, unchanged));
        ASSERT_GT (worstDifference (expected, 0, unchanged, 0), 0.02); // Depth 0 leaves the bursts

        for (const int frames : { 0, -1, -blockSize, INT_MIN })
        {
            SCOPED_TRACE ("frames " + juce::String (frames));
            auto p = loadVocals();
            ASSERT_NE (p, nullptr);
            OwnCalls host (*p);
            ASSERT_TRUE (host.valid());
            ASSERT_TRUE (host.start (Vst::SpeakerArr::kStereo, h.doublePrecision));

            const auto untouched = [&] (auto sample)
            {
                using Sample = decltype (sample);
                std::vector<Sample> in (2 * blockSize, (Sample) 0.25), out (2 * blockSize, (Sample) 7);
                const auto result = processOnce<Sample> (host.audioProcessor(), { in.data(), in.data() + blockSize },
                                                         { out.data(), out.data() + blockSize }, frames, &depthOff);
                EXPECT_EQ (result, frames == 0 ? kResultTrue : kInvalidArgument);
                return std::all_of (in.begin(), in.end(), [] (Sample s) { return s == (Sample) 0.25; })
                       && std::all_of (out.begin(), out.end(), [] (Sample s) { return s == (Sample) 7; });
            };
            EXPECT_TRUE (h.doublePrecision ? untouched (0.0) : untouched (0.0f));

            const auto out = h.doublePrecision ? asFloat (host.process<double> (handed, 2, h.inPlace, run))
                                               : host.process<float> (handed, 2, h.inPlace, run);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (worstDifference (out, ch, expected, ch), 0.0) << "channel " << ch;
        }
    }
}

TEST_F (Vst3HostBuses, CallsOutOfOrderLeaveTheHostsInputsAsTheyAreAndWriteNoFurther)
{
    // Process calls the rules forbid, before the plug-in was prepared for
    // what they hand: the host hears its input as it is, and nothing is read
    // or written outside the buffers handed.
    struct Case
    {
        const char* name;
        int frames;
        bool (*prepare) (BareComponent&);
    };
    const Case cases[] = {
        { "before any setup or activation", blockSize, [] (BareComponent&) { return true; } },
        { "before any setup or activation, a long block", 4096, [] (BareComponent&) { return true; } },
        { "set up and not activated", blockSize,
          [] (BareComponent& c) { return c.arrange (Vst::SpeakerArr::kStereo) && c.setup (blockSize) == kResultTrue; } },
        { "set up and not activated, a block longer than announced", 4096,
          [] (BareComponent& c) { return c.arrange (Vst::SpeakerArr::kStereo) && c.setup (blockSize) == kResultTrue; } },
        { "activated on mono, deactivated, arranged for stereo", blockSize,
          [] (BareComponent& c)
          {
              return c.arrange (Vst::SpeakerArr::kMono) && c.setup (blockSize) == kResultTrue
                     && c.activate (true) == kResultOk && c.activate (false) == kResultOk
                     && c.arrange (Vst::SpeakerArr::kStereo);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BareComponent component;
        ASSERT_TRUE (component.valid());
        ASSERT_TRUE (c.prepare (component));

        const auto frames = (size_t) c.frames;
        std::vector<float> in (2 * frames), out (2 * frames, 7.0f);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.5f * (float) std::sin (0.001 * (double) i);
        const auto handed = in;
        EXPECT_EQ (processOnce<float> (component.audioProcessor(), { in.data(), in.data() + frames },
                                       { out.data(), out.data() + frames }, c.frames),
                   kResultTrue);
        EXPECT_EQ (in, handed);
        EXPECT_EQ (out, handed);
    }
}

TEST_F (Vst3HostBuses, ASetupOfNoBlockSizeIsRefusedAndTheOneBeforeKept)
{
    // No block can be prepared for from a setup of no block size, or of a
    // negative one: it is refused, and processing goes on as set up before.
    for (const int maxBlock : { 0, -1, -blockSize, INT_MIN })
    {
        SCOPED_TRACE ("announced " + juce::String (maxBlock));
        BareComponent component;
        ASSERT_TRUE (component.valid());
        ASSERT_TRUE (component.arrange (Vst::SpeakerArr::kStereo));
        ASSERT_EQ (component.setup (blockSize), kResultTrue);
        EXPECT_EQ (component.setup (maxBlock), kInvalidArgument);
        ASSERT_EQ (component.activate (true), kResultOk);

        std::vector<float> in (2 * blockSize, 0.25f), out (2 * blockSize, 7.0f);
        EXPECT_EQ (processOnce<float> (component.audioProcessor(), { in.data(), in.data() + blockSize },
                                       { out.data(), out.data() + blockSize }, blockSize),
                   kResultTrue);
        EXPECT_TRUE (std::all_of (in.begin(), in.end(), [] (float s) { return s == 0.25f; }));
        EXPECT_TRUE (std::none_of (out.begin(), out.end(), [] (float s) { return s == 7.0f || ! std::isfinite (s); }));
    }
}

namespace
{
    /** What a run of process calls allocated and released. */
    struct Allocations
    {
        long calls = 0;
        long long bytes = 0;
        long releases = 0;
    };

    /** Process calls of `frames` frames into `processor`, `channels` handed in
        and out, each with a change of Depth (to another value each time)
        and the transport playing, as a host automating Depth hands them;
        what the last `counted` of `calls` calls allocated and released.
        Everything the calls are handed is made before counting starts. */
    template <typename Sample>
    Allocations allocationsOfProcessCalls (Vst::IAudioProcessor& processor, int channels, int frames, int calls,
                                           int counted)
    {
        std::vector<std::vector<Sample>> in ((size_t) channels, std::vector<Sample> ((size_t) frames));
        std::vector<std::vector<Sample>> out ((size_t) channels, std::vector<Sample> ((size_t) frames));
        std::vector<Sample*> inPointers, outPointers;
        for (int ch = 0; ch < channels; ++ch)
        {
            for (int i = 0; i < frames; ++i)
                in[(size_t) ch][(size_t) i] = (Sample) (0.5 * std::sin (0.05 * (i + ch)) * std::sin (0.0007 * i));
            inPointers.push_back (in[(size_t) ch].data());
            outPointers.push_back (out[(size_t) ch].data());
        }

        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = channels;
        setChannels (inBus, inPointers.data());
        setChannels (outBus, outPointers.data());

        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                        | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kContTimeValid;
        context.sampleRate = rate;
        context.tempo = 120.0;

        OneChange depthDown (depthId, 0.3), depthUp (depthId, 0.6);
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = std::is_same_v<Sample, double> ? Vst::kSample64 : Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.processContext = &context;

        AllocationCount::reset();
        for (int call = 0; call < calls; ++call)
        {
            data.inputParameterChanges = call % 2 == 0 ? &depthDown : &depthUp;
            context.projectTimeSamples = context.continousTimeSamples = (Vst::TSamples) call * frames;
            context.projectTimeMusic = (double) call * frames / rate * context.tempo / 60.0;

            std::optional<AllocationCount::Scope> counting;
            if (call >= calls - counted)
                counting.emplace();
            EXPECT_EQ (processor.process (data), kResultTrue) << "call " << call;
        }
        return { AllocationCount::allocations(), AllocationCount::bytes(), AllocationCount::releases() };
    }
}

TEST_F (Vst3HostBuses, AProcessCallAllocatesOnlyTheClientsCopyOfItsChannelMappingOncePerPiece)
{
    // JUCE's VST3 client copies the channel mapping of its input bus by value
    // each time it processes audio (a vector of one int per channel), and
    // frees it before it returns: one allocation for each call into it, which
    // no host call can avoid. A block longer than announced is handed to it
    // in pieces of the announced size, so it costs one such allocation for
    // each piece; nothing else of a process call allocates, neither our
    // component nor the processor, automation and transport included. The
    // component is made by the module's own factory, as a host makes one.
    struct Case
    {
        int announced, length, pieces;
    };
    const Case cases[] = {
        { 32, 32, 1 }, { 32, 8192, 256 }, { 512, 512, 1 }, { 512, 1500, 3 }, { 512, 8192, 16 },
    };
    constexpr int calls = 6, counted = 3; // the first calls take every road once

    for (const auto* layout : { &stereoHanded, &monoHanded })
    {
        for (const auto& h : { handings[0], handings[2] })
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (layout->name) + ", " + h.name + ", " + juce::String (c.length)
                              + " frames announced as " + juce::String (c.announced));
                BareComponent component;
                ASSERT_TRUE (component.valid());
                ASSERT_TRUE (component.arrange (layout->accepted));
                ASSERT_EQ (component.setup (c.announced, h.doublePrecision), kResultTrue);
                ASSERT_EQ (component.activate (true), kResultOk);

                const auto counts = h.doublePrecision
                                        ? allocationsOfProcessCalls<double> (component.audioProcessor(),
                                                                             layout->handed, c.length, calls, counted)
                                        : allocationsOfProcessCalls<float> (component.audioProcessor(),
                                                                            layout->handed, c.length, calls, counted);
                const long mappingCopies = (long) counted * c.pieces;
                EXPECT_EQ (counts.calls, mappingCopies);
                // One int per channel of the bus as accepted.
                EXPECT_EQ (counts.bytes, mappingCopies * Vst::SpeakerArr::getChannelCount (layout->accepted)
                                             * (long long) sizeof (int));
                EXPECT_EQ (counts.releases, mappingCopies);
            }
        }
    }
}

TEST_F (Vst3HostBuses, ProcessCallsThatLeaveTheClientsAudioAloneAllocateNothing)
{
    // A call of parameter changes alone, and one the plug-in is not prepared
    // for, never reach the client's audio: nothing is allocated at all.
    BareComponent prepared;
    ASSERT_TRUE (prepared.valid());
    ASSERT_TRUE (prepared.arrange (Vst::SpeakerArr::kStereo));
    ASSERT_EQ (prepared.setup (blockSize), kResultTrue);
    ASSERT_EQ (prepared.activate (true), kResultOk);
    const auto parametersOnly = allocationsOfProcessCalls<float> (prepared.audioProcessor(), 2, 0, 4, 2);
    EXPECT_EQ (parametersOnly.calls, 0);
    EXPECT_EQ (parametersOnly.releases, 0);

    BareComponent unprepared;
    ASSERT_TRUE (unprepared.valid());
    const auto passedThrough = allocationsOfProcessCalls<float> (unprepared.audioProcessor(), 2, 4096, 4, 2);
    EXPECT_EQ (passedThrough.calls, 0);
    EXPECT_EQ (passedThrough.releases, 0);
}
