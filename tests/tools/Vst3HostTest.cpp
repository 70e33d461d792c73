// The built Solvrin.vst3, loaded from disk through JUCE's VST3 hosting exactly
// as a DAW loads it.

#include <gtest/gtest.h>

#include "PluginHost.h"
#include "TestSignal.h"
#include "support/TempHome.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    constexpr int blockSize = 512;

    class Vst3Host : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { home = std::make_unique<TempHome>(); }
        static void TearDownTestSuite() { home.reset(); }

        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 44100.0)
        {
            juce::String error;
            auto plugin = PluginHost::load (PluginHost::defaultBundle(), rate, blockSize, error);
            EXPECT_NE (plugin, nullptr) << error;
            return plugin;
        }

        static bool setLayout (juce::AudioPluginInstance& p, const juce::AudioChannelSet& in,
                               const juce::AudioChannelSet& out)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);
            return p.setBusesLayout (layout);
        }

        static void prepare (juce::AudioPluginInstance& p, double rate, int channels = 2)
        {
            p.setPlayConfigDetails (channels, channels, rate, blockSize);
            p.prepareToPlay (rate, blockSize);
        }

        /** Sets a parameter by its normalized value, as host automation does. */
        static void setParam (juce::AudioPluginInstance& p, int index, float normalized)
        {
            p.getParameters()[index]->setValueNotifyingHost (normalized);
        }

        /** Runs the demo signal through the plug-in; returns the output. */
        template <typename Sample>
        static juce::AudioBuffer<Sample> render (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& in)
        {
            juce::AudioBuffer<Sample> all (in.getNumChannels(), in.getNumSamples());
            for (int ch = 0; ch < in.getNumChannels(); ++ch)
                for (int i = 0; i < in.getNumSamples(); ++i)
                    all.setSample (ch, i, (Sample) in.getSample (ch, i));
            juce::MidiBuffer midi;
            for (int start = 0; start < all.getNumSamples(); start += blockSize)
            {
                const int n = juce::jmin (blockSize, all.getNumSamples() - start);
                juce::AudioBuffer<Sample> block (all.getArrayOfWritePointers(), all.getNumChannels(), start, n);
                p.processBlock (block, midi);
            }
            return all;
        }

        static inline std::unique_ptr<TempHome> home;
    };

    /** Whether the host reads each of the given parameters as the given text. */
    bool hostShows (juce::AudioPluginInstance& p, std::initializer_list<std::pair<int, const char*>> texts)
    {
        for (const auto& [index, text] : texts)
            if (p.getParameters()[index]->getCurrentValueAsText() != text)
                return false;
        return true;
    }

    const char* const parameterNames[] = { "Active", "Freq", "Q", "Depth", "Compensate", "Focus Listen",
                                           "Ch Mode", "Bypass Master", "Quality", "Delta",
                                           "Delta Include Compensate" };
}

//==============================================================================
TEST_F (Vst3Host, IdentityIsWhatTheHostReads)
{
    juce::String error;
    auto types = PluginHost::scan (PluginHost::defaultBundle(), error);
    ASSERT_EQ (types.size(), 1) << error;
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Solvrin");
    EXPECT_EQ (d.manufacturerName, "Quillon Brae Labs");
    EXPECT_EQ (d.version, "1.4.0");
    EXPECT_EQ (d.category, "Fx|Dynamics");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (Vst3Host, ElevenParametersWithTheirIdsNamesTextsAndSteps)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto& params = p->getParameters();
    ASSERT_GE (params.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), parameterNames[i]) << i;
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (i)) << i; // VST3 IDs are the indices
    }

    // Whatever follows the eleven is JUCE's program-change parameter.
    for (int i = 11; i < params.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), "Program");

    const struct
    {
        int index;
        float normalized;
        const char* text;
        int steps;
    } cases[] = {
        { 6, 0.0f, "L+R", 5 }, { 6, 1.0f, "S", 5 }, { 8, 0.5f, "Normal", 3 }, { 8, 1.0f, "High", 3 },
        { 0, 1.0f, "On", 2 },  { 9, 0.0f, "Off", 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (params[c.index]->getText (c.normalized, 100), c.text) << c.index;
        EXPECT_EQ (params[c.index]->getNumSteps(), c.steps) << c.index;
    }

    // Freq reads typed text and shows it in 100 Hz steps above 2.5 kHz.
    EXPECT_EQ (params[1]->getText (params[1]->getValueForText ("7000"), 100), "7000");
    EXPECT_EQ (params[1]->getText (params[1]->getValueForText ("1.2k"), 100), "1200");

    auto* bypass = p->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass Master");
}

TEST_F (Vst3Host, PresetsAreTheHostsPrograms)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getNumPrograms(), 26);
    const char* const factory[] = { "Default", "Masterbus", "Vocals", "Drums", "Electric Guitar", "Acoustic Guitar" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (p->getProgramName (i), factory[i]) << i;

    p->setCurrentProgram (2);
    PluginHost::pumpUntil ([&] { return p->getParameters()[1]->getCurrentValueAsText() == "7000"; });
    EXPECT_EQ (p->getCurrentProgram(), 2);
    EXPECT_EQ (p->getParameters()[1]->getCurrentValueAsText(), "7000"); // Vocals: Freq 7 kHz
}

TEST_F (Vst3Host, StoredUserPresetsAreEveryNewInstancesProgramsAndARestoredStateStillWins)
{
    // Stored by instances before, one of them deleted again, as the plug-in
    // keeps them in its file.
    TempHome own;
    own.dataFolder().createDirectory();
    own.file ("Solvrin.conf")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs><presets>"
                          "<preset _No_=\"1000\" _Name_=\"Warm\" knob_depth_param=\"4.0\"/>"
                          "<preset _No_=\"1001\" _Name_=\"Cold\" knob_depth_param=\"6.0\" _Deleted_=\"1\"/>"
                          "<preset _No_=\"1002\" _Name_=\"Bright\" knob_depth_param=\"8.0\"/>"
                          "</presets></QuillonBraeLabs>\r\n");
    const auto userPrograms = [] (juce::AudioPluginInstance& p)
    {
        juce::StringArray names;
        for (int i = 6; i < 9; ++i)
            names.add (p.getProgramName (i));
        return names.joinIntoString (", ");
    };
    const juce::String stored ("Warm, USER002, Bright");

    // Every instance lists them, and the host can choose one.
    auto a = load();
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getNumPrograms(), 26);
    EXPECT_EQ (userPrograms (*a), stored);
    a->setCurrentProgram (8);
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*a, { { 3, "8.0" } }); }));
    EXPECT_EQ (a->getCurrentProgram(), 8);

    // An edit of the preset, not stored, travels in the state: restored into
    // an instance built afterwards, it wins over the stored preset.
    setParam (*a, 3, 0.6f); // Depth 12
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*a, { { 3, "12.0" } }); }));
    juce::MemoryBlock state;
    a->getStateInformation (state);

    auto b = load();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*b, { { 3, "12.0" } }); }));
    EXPECT_EQ (b->getCurrentProgram(), 8);
    EXPECT_EQ (userPrograms (*b), stored);
}

TEST_F (Vst3Host, ARestoredStateNeverNamesTheProgramOfAnotherPresetStoredInItsSlot)
{
    TempHome own;
    own.dataFolder().createDirectory();
    const auto storePresets = [&] (const char* entries)
    {
        own.file ("Solvrin.conf")
            .replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs><presets>")
                              + entries + "</presets></QuillonBraeLabs>\r\n");
    };
    storePresets ("<preset _No_=\"1000\" _Name_=\"Keep 22\" knob_depth_param=\"4.0\"/>");

    // The host chooses the stored preset and turns Depth.
    auto b = load();
    ASSERT_NE (b, nullptr);
    b->setCurrentProgram (6);
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*b, { { 3, "4.0" } }); }));
    setParam (*b, 3, 0.45f); // Depth 9
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*b, { { 3, "9.0" } }); }));

    // Another instance deletes it and stores "Qw sw 11", which takes its
    // slot; then the session is saved and opened again.
    storePresets ("<preset _No_=\"1000\" _Name_=\"Qw sw 11\" _Deleted_=\"0\" knob_depth_param=\"11.0\"/>");
    juce::MemoryBlock state;
    b->getStateInformation (state);
    b.reset();

    auto c = load();
    ASSERT_NE (c, nullptr);
    c->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*c, { { 3, "9.0" } }); }));

    // The program names as the host asks for them now, through the program
    // parameter's texts (the list it read at load may be older).
    juce::AudioProcessorParameter* program = nullptr;
    for (auto* param : c->getParameters())
        if (param->getName (100) == "Program")
            program = param;
    ASSERT_NE (program, nullptr);
    const auto programName = [&] (int index) { return program->getText ((float) index / 25.0f, 100); };
    EXPECT_EQ (programName (6), juce::String ("Qw sw 11"));
}

TEST_F (Vst3Host, AProgramChangeReachesTheHostOnItsThreadAndNeverCrossesItsNextChange)
{
    // The host hears that the preset's values changed, on its own thread, and
    // reads them. It may change a parameter the preset sets right after its
    // program change, before it has heard of the values: its change stays, in
    // what it shows and in what the plug-in keeps. A report of the preset's
    // values that came late, from a thread of the plug-in's own, crossed such
    // a change: the host showed one value while the plug-in kept and stored
    // the other.
    auto p = load();
    ASSERT_NE (p, nullptr);

    struct Recorder final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (std::this_thread::get_id() != hostThread)
                strays.push_back (index);
        }
        void parameterGestureChanged (int, bool) override {}

        std::mutex mutex;
        const std::thread::id hostThread = std::this_thread::get_id();
        std::vector<int> strays; // reported on another thread
    } recorder;

    for (int i = 0; i < 11; ++i)
        p->getParameters()[i]->addListener (&recorder);

    p->setCurrentProgram (3); // Drums: Freq 4000, Q 0.7, Depth 8, Compensate Off
    setParam (*p, 3, 0.3f);   // Depth 6, at once

    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*p, { { 1, "4000" }, { 2, "0.7" }, { 4, "Off" } }); }))
        << "the host never showed the preset";
    EXPECT_TRUE (hostShows (*p, { { 3, "6.0" } })) << "the preset's Depth crossed the host's own change";
    for (int i = 0; i < 11; ++i)
        p->getParameters()[i]->removeListener (&recorder);

    // What the plug-in keeps: its state, restored into another instance.
    juce::MemoryBlock state;
    p->getStateInformation (state);
    auto q = load();
    ASSERT_NE (q, nullptr);
    q->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (hostShows (*q, { { 1, "4000" }, { 3, "6.0" } }));

    const std::lock_guard<std::mutex> lock (recorder.mutex);
    for (int index : recorder.strays)
        ADD_FAILURE() << parameterNames[index] << " reached the host on another thread than its own";
}

// A host's list shows the current program unmarked whatever the live state
// holds: chosen there again, the preset comes back as stored, and the host
// shows it; chosen while the live state is the preset as stored, nothing
// changes. The plug-in's client sets the current program
// itself after every state it restores, through the same call: that is no
// choice, and the restored edit stays.
TEST_F (Vst3Host, TheCurrentProgramChosenAgainComesBackAsStoredButARestoredEditStays)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    auto& depth = *p->getParameters()[3];
    p->setCurrentProgram (2); // Vocals
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*p, { { 1, "7000" } }); }));
    const auto asStored = depth.getCurrentValueAsText();
    setParam (*p, 3, 0.85f);
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return depth.getCurrentValueAsText() != asStored; }));
    const auto edited = depth.getCurrentValueAsText();
    juce::MemoryBlock editedSession;
    p->getStateInformation (editedSession);

    p->setCurrentProgram (2);
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return depth.getCurrentValueAsText() == asStored; }))
        << "the edit stayed over the program chosen again";

    // Chosen again as stored: the plug-in keeps what it holds, no step to undo either.
    juce::MemoryBlock before, after;
    p->getStateInformation (before);
    p->setCurrentProgram (2);
    p->getStateInformation (after);
    EXPECT_TRUE (before == after) << "the program chosen again as stored changed the plug-in's state";

    p->setStateInformation (editedSession.getData(), (int) editedSession.getSize());
    EXPECT_EQ (p->getCurrentProgram(), 2);
    EXPECT_EQ (depth.getCurrentValueAsText(), edited) << "the restore brought the preset back over its edit";
}

TEST_F (Vst3Host, LatencyFollowsQualityAndSampleRate)
{
    const struct
    {
        double rate;
        int latency[3]; // Quality Off, Normal, High
    } rows[] = { { 44100, { 0, 61, 92 } }, { 48000, { 0, 61, 92 } }, { 96000, { 0, 0, 61 } }, { 192000, { 0, 0, 0 } } };

    for (const auto& row : rows)
        for (int step = 0; step < 3; ++step)
        {
            auto p = load (row.rate);
            ASSERT_NE (p, nullptr);
            setParam (*p, 8, (float) step / 2.0f);
            prepare (*p, row.rate);
            EXPECT_EQ (PluginHost::awaitLatency (*p), row.latency[step]) << row.rate << " Hz, step " << step;
            p->releaseResources();
        }
}

TEST_F (Vst3Host, MonoAndStereoAreAcceptedOtherLayoutsRefused)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (setLayout (*p, Set::mono(), Set::mono()));
    EXPECT_TRUE (setLayout (*p, Set::stereo(), Set::stereo()));
    EXPECT_FALSE (setLayout (*p, Set::mono(), Set::stereo()));
    EXPECT_FALSE (setLayout (*p, Set::stereo(), Set::mono()));
    EXPECT_FALSE (setLayout (*p, Set::create5point1(), Set::create5point1()));
}

TEST_F (Vst3Host, FloatAndDoubleProcessingAgreeAndTheBandIsReduced)
{
    const auto demo = TestSignal::make (44100.0, 2.0, 2);

    auto single = load();
    auto twice = load();
    ASSERT_NE (single, nullptr);
    ASSERT_NE (twice, nullptr);
    ASSERT_TRUE (twice->supportsDoublePrecisionProcessing());

    for (auto* p : { single.get(), twice.get() })
    {
        p->setCurrentProgram (2); // Vocals: Freq 7 kHz, Depth 7
        setParam (*p, 3, 0.75f);  // Depth 15
    }
    prepare (*single, 44100.0);
    twice->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    prepare (*twice, 44100.0);

    const auto f = render<float> (*single, demo);
    const auto d = render<double> (*twice, demo);

    double worst = 0.0, removed = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < demo.getNumSamples(); ++i)
        {
            worst = std::max (worst, std::abs ((double) f.getSample (ch, i) - d.getSample (ch, i)));
            removed = std::max (removed, std::abs ((double) demo.getSample (ch, i) - d.getSample (ch, i)));
        }
    EXPECT_LT (worst, 1e-5);  // float rounding of the host buffer only
    EXPECT_GT (removed, 0.02); // the harsh bursts were pulled down
}

TEST_F (Vst3Host, StateRestoresIntoAnotherInstanceAndGarbageResetsToDefaults)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    // The host changes two of the preset's values right after the program
    // change and takes the state as soon as it shows them.
    a->setCurrentProgram (3); // Drums
    setParam (*a, 3, 0.6f);   // Depth 12
    setParam (*a, 6, 1.0f);   // Ch Mode S
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*a, { { 1, "4000" }, { 3, "12.0" }, { 6, "S" } }); }));

    juce::MemoryBlock state;
    a->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto b = load();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    auto sameAs = [] (juce::AudioPluginInstance& x, juce::AudioPluginInstance& y)
    {
        for (int i = 0; i < 11; ++i)
            if (x.getParameters()[i]->getCurrentValueAsText() != y.getParameters()[i]->getCurrentValueAsText())
                return false;
        return true;
    };
    PluginHost::pumpUntil ([&] { return sameAs (*a, *b); });
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (b->getParameters()[i]->getCurrentValueAsText(), a->getParameters()[i]->getCurrentValueAsText())
            << parameterNames[i];
    EXPECT_EQ (b->getCurrentProgram(), 3);

    // Garbage where the plug-in's own state block belongs (inside the host's
    // wrapping of the component state): the plug-in resets to its defaults.
    const char garbage[] = "this is not a plug-in state at all, just bytes";
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")
        ->addTextElement (juce::MemoryBlock (garbage, sizeof (garbage)).toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
    b->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    auto fresh = load();
    PluginHost::pumpUntil ([&] { return sameAs (*b, *fresh); });
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (b->getParameters()[i]->getCurrentValueAsText(), fresh->getParameters()[i]->getCurrentValueAsText())
            << parameterNames[i];
}

TEST_F (Vst3Host, StateStreamKeepsTheLayoutOfTheVst2Build)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    juce::MemoryBlock hostState;
    p->getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock stream;
    ASSERT_TRUE (stream.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()));
    ASSERT_GT (stream.getSize(), 16u + 160u + 8u);
    const auto* bytes = static_cast<const unsigned char*> (stream.getData());
    auto bigEndian = [bytes] (size_t at) { return juce::ByteOrder::bigEndianInt (bytes + at); };

    EXPECT_EQ (juce::String ((const char*) bytes, 4), "VstW");
    EXPECT_EQ (bigEndian (4), 8u);   // header size
    EXPECT_EQ (bigEndian (8), 1u);   // version
    EXPECT_EQ (juce::String ((const char*) bytes + 16, 4), "CcnK");
    EXPECT_EQ (juce::String ((const char*) bytes + 24, 4), "FBCh");
    EXPECT_EQ (bigEndian (28), 2u);  // bank version
    EXPECT_EQ (juce::String ((const char*) bytes + 32, 4), "Bd01");
    EXPECT_EQ (bigEndian (36), 0x10400u);
    const auto chunkSize = bigEndian (16 + 156);
    EXPECT_EQ (juce::String ((const char*) bytes + 16 + 160, 4), "VC2!"); // JUCE's binary XML block
    EXPECT_LE (16u + 160u + chunkSize, stream.getSize());

    const auto inner = juce::AudioProcessor::getXmlFromBinary (bytes + 16 + 160, (int) chunkSize);
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getTagName(), "Solvrin");
}

TEST_F (Vst3Host, HostBypassIsHeardAsTheDelayedDrySignal)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    p->setCurrentProgram (2);
    setParam (*p, 3, 1.0f); // Depth 20: the effect is clearly audible
    setParam (*p, 8, 0.5f); // Quality Normal: latency 61
    prepare (*p, 44100.0);
    const int latency = PluginHost::awaitLatency (*p);
    ASSERT_EQ (latency, 61);

    p->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto demo = TestSignal::make (44100.0, 3.0, 2);
    const auto out = render<float> (*p, demo);

    // The bypass fade re-anchors its 200 ms ramp every block, so the mix glides
    // towards the input, delayed by the latency: audibly different at first,
    // the dry signal (to float precision) after a few seconds.
    auto worstDifference = [&] (double from, double to)
    {
        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = (int) (from * 44100); i < (int) (to * 44100); ++i)
                worst = std::max (worst, std::abs ((double) out.getSample (ch, i) - demo.getSample (ch, i - latency)));
        return worst;
    };
    EXPECT_GT (worstDifference (0.002, 0.1), 0.05);
    EXPECT_LT (worstDifference (0.5, 1.0), 0.5 * worstDifference (0.002, 0.1));
    EXPECT_LT (worstDifference (2.5, 3.0), 1e-4);
}

//==============================================================================
namespace
{
    /** The component stream inside the host's wrapping of a plug-in state. */
    juce::MemoryBlock componentStream (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock stream;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (xml != nullptr)
            if (const auto* component = xml->getChildByName ("IComponent"))
                stream.fromBase64Encoding (component->getAllSubText());

        return stream;
    }

    juce::MemoryBlock wrapForHost (const juce::MemoryBlock& stream)
    {
        juce::XmlElement hostState ("VST3PluginState");
        hostState.createNewChildElement ("IComponent")->addTextElement (stream.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
        return wrapped;
    }

    void put32 (juce::MemoryBlock& b, size_t at, juce::uint32 v, bool bigEndian)
    {
        auto* p = static_cast<juce::uint8*> (b.getData()) + at;
        for (int i = 0; i < 4; ++i)
            p[i] = (juce::uint8) (v >> (bigEndian ? 24 - 8 * i : 8 * i));
    }

    void put64 (juce::MemoryBlock& b, size_t at, juce::uint64 v)
    {
        put32 (b, at, (juce::uint32) v, false);
        put32 (b, at + 4, (juce::uint32) (v >> 32), false);
    }

    /** The stream as a 'VST3' preset file holding it as its one "Comp" chunk. */
    juce::MemoryBlock presetFile (const juce::MemoryBlock& stream)
    {
        juce::MemoryOutputStream out;
        out.write ("VST3", 4);
        out.writeInt (1);
        out.write ("00000000000000000000000000000000", 32);
        out.writeInt64 (48 + (juce::int64) stream.getSize()); // chunk list offset
        out.write (stream.getData(), stream.getSize());
        out.write ("List", 4);
        out.writeInt (1);
        out.write ("Comp", 4);
        out.writeInt64 (48);
        out.writeInt64 ((juce::int64) stream.getSize());
        return out.getMemoryBlock();
    }
}

TEST_F (Vst3Host, DamagedStateStreamsRestoreAsStoredOrAsDefaultsAndNeverCrash)
{
    // A real state, then copies of it with every length field set to hostile
    // values, truncated, bit-flipped, and wrapped as a preset file; each is
    // restored through the host's own state call and then processed.
    auto a = load();
    ASSERT_NE (a, nullptr);
    a->setCurrentProgram (3); // Drums
    setParam (*a, 3, 0.6f);   // Depth 12
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return hostShows (*a, { { 1, "4000" }, { 3, "12.0" } }); }));
    juce::MemoryBlock hostState;
    a->getStateInformation (hostState);
    const auto stream = componentStream (hostState);
    ASSERT_GT (stream.getSize(), 16u + 160u + 8u);
    const auto n = (juce::uint32) stream.getSize();
    const auto chunkSize = juce::ByteOrder::bigEndianInt (static_cast<const char*> (stream.getData()) + 172);

    auto p = load();
    auto fresh = load();
    ASSERT_NE (p, nullptr);
    ASSERT_NE (fresh, nullptr);
    prepare (*p, 44100.0);
    const auto demo = TestSignal::make (44100.0, (double) blockSize / 44100.0, 2);

    auto sameAs = [] (juce::AudioPluginInstance& x, juce::AudioPluginInstance& y)
    {
        for (int i = 0; i < 11; ++i)
            if (x.getParameters()[i]->getCurrentValueAsText() != y.getParameters()[i]->getCurrentValueAsText())
                return false;
        return true;
    };

    // Restores one stream; false when the output was not finite.
    auto restoreAndProcess = [&] (const juce::MemoryBlock& s)
    {
        setParam (*p, 3, 0.3f); // Depth 6, neither stored nor default
        const auto wrapped = wrapForHost (s);
        p->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        const auto out = render<float> (*p, demo);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (!std::isfinite (out.getSample (ch, i)))
                    return false;
        return true;
    };
    int cases = 0;

    // Every length field: fitting exactly restores, anything else is either
    // the stored state or, when it does not fit, the factory defaults.
    struct Field
    {
        const char* name;
        size_t offset;
        int kind; // 0 big-endian 32, 1 little-endian 32, 2 little-endian 64
        juce::uint64 exact;
    };
    const Field fields[] = {
        { "'VstW' header size", 4, 0, 8 },
        { "bank size", 20, 0, 152 + chunkSize },
        { "chunk size", 172, 0, chunkSize },
        { "binary XML length", 180, 1, juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 180) },
        { "private data size", n - 15 - 8, 2, 0 },
    };
    const juce::uint64 hostile[] = { 0, 1, 4, 7, 9, 151, 159, 160, n - 177, n - 176, n - 1, n, n + 1, 0x7fffffff,
                                     0x80000000, 0xfffffff0, 0xffffffff, 0x8000000000000000ull,
                                     0xfffffffffffffff0ull, 0xffffffffffffffffull };

    for (const auto& f : fields)
    {
        for (auto value : hostile)
        {
            if (f.kind != 2 && value > 0xffffffffull)
                continue;
            auto s = stream;
            if (f.kind == 2)
                put64 (s, f.offset, value);
            else
                put32 (s, f.offset, (juce::uint32) value, f.kind == 0);

            EXPECT_TRUE (restoreAndProcess (s)) << f.name << " = " << value;
            PluginHost::pumpUntil ([&] { return sameAs (*p, *a) || sameAs (*p, *fresh); });
            EXPECT_TRUE (sameAs (*p, *a) || sameAs (*p, *fresh)) << f.name << " = " << value;
            ++cases;
        }

        auto s = stream;
        if (f.kind == 2)
            put64 (s, f.offset, f.exact);
        else
            put32 (s, f.offset, (juce::uint32) f.exact, f.kind == 0);
        EXPECT_TRUE (restoreAndProcess (s));
        PluginHost::pumpUntil ([&] { return sameAs (*p, *a); });
        EXPECT_TRUE (sameAs (*p, *a)) << f.name << " at its exact value";
    }

    // Cut anywhere, most densely inside the headers.
    for (juce::uint32 size = 0; size < n; size += (size < 200 ? 1 : 37))
    {
        juce::MemoryBlock s (stream.getData(), size);
        EXPECT_TRUE (restoreAndProcess (s)) << "cut at " << size;
        ++cases;
    }

    // Random bit flips: one to eight per copy, half of them in the headers.
    juce::Random random (20261214);
    for (int round = 0; round < 300; ++round)
    {
        auto s = stream;
        const int flips = 1 + random.nextInt (8);
        for (int i = 0; i < flips; ++i)
        {
            const int at = round % 2 == 0 ? random.nextInt (16 + 160 + 8) : random.nextInt ((int) n);
            s[(size_t) at] = (char) (s[(size_t) at] ^ (1 << random.nextInt (8)));
        }
        EXPECT_TRUE (restoreAndProcess (s)) << "flip round " << round;
        ++cases;
    }

    // The same stream as a preset file, sound and with hostile offsets.
    const auto file = presetFile (stream);
    EXPECT_TRUE (restoreAndProcess (file));
    PluginHost::pumpUntil ([&] { return sameAs (*p, *a); });
    EXPECT_TRUE (sameAs (*p, *a)) << "sound preset file";

    const size_t list = 48 + n;
    const struct
    {
        size_t offset;
        bool wide;
        juce::uint64 value;
    } presetCases[] = {
        { 40, false, 0xffffffff }, { 40, false, 0x7ffffff0 }, { 40, false, (juce::uint32) file.getSize() - 4 },
        { list + 4, false, 0x7fffffff }, { list + 4, false, 0x80000000 },
        { list + 12, true, 0xffffffffffffffd0ull }, { list + 12, true, 0x7fffffffffffffffull },
        { list + 20, true, 0xffffffffffffffffull }, { list + 20, true, n + 1 }, { list + 12, true, 49 },
    };
    for (const auto& c : presetCases)
    {
        auto s = file;
        if (c.wide)
            put64 (s, c.offset, c.value);
        else
            put32 (s, c.offset, (juce::uint32) c.value, false);
        EXPECT_TRUE (restoreAndProcess (s)) << "preset file field at " << c.offset << " = " << c.value;
        ++cases;
    }

    EXPECT_GT (cases, 500);
}
