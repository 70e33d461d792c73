#include "ProcessorRig.h"
#include "OutsideText.h"
#include "support/BadUtf8.h"
#include "support/HeldQueueJob.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <set>
#include <thread>

using namespace ProcessorRig;

using SolvrinHostParameters = ProcessorTest;

TEST_F (SolvrinHostParameters, BypassWrapperReportsHostBypassOrBypassMasterAndNeverChangesBypassMaster)
{
    struct Row
    {
        float hostValue;
        bool bypassMaster;
        float reported;
    };
    const Row rows[] = {
        {0.0f, false, 0.0f}, {1.0f, false, 1.0f}, {0.7f, false, 1.0f},
        {0.0f, true, 1.0f},  {1.0f, true, 1.0f},  {std::numeric_limits<float>::quiet_NaN(), false, 1.0f},
    };

    SolvrinProcessor p;
    auto* bypass = p.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, p.getHostParameter (BDP.bypass_master));

    for (const auto& r : rows)
    {
        setBypassMaster (p, r.bypassMaster);
        bypass->setValue (r.hostValue);
        EXPECT_EQ (bypass->getValue(), r.reported) << "host " << r.hostValue << ", Bypass Master " << r.bypassMaster;
        EXPECT_EQ (param (p, BDP.bypass_master).getValueBool(), r.bypassMaster) << "host " << r.hostValue;
        EXPECT_EQ (p.isHostBypassed(), r.hostValue != 0.0f) << "host " << r.hostValue;
    }
}

TEST_F (SolvrinHostParameters, AnEditorChangeIsItsOwnGestureUnlessTheUserHoldsTheControl)
{
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        int values = 0, begins = 0, ends = 0;
    };

    SolvrinProcessor p;
    auto* depth = p.getHostParameter (BDP.depth);
    ASSERT_NE (depth, nullptr);
    GestureCounter counter;
    depth->addListener (&counter);
    auto normalized = [&] (double logical) { return (float) param (p, BDP.depth).logicalToNormalized (logical); };

    // A click or a typed value: one change, wrapped in a gesture of its own.
    p.setParameterNotifyingHost (BDP.depth, normalized (6.0));
    EXPECT_EQ (counter.values, 1);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    // A drag: the control's own gesture spans every change it makes.
    counter = {};
    p.getUberParamManager().touchParameterFromUI (BDP.depth);
    p.beginParameterChangeGesture (BDP.depth);
    for (double v : { 7.0, 8.0, 9.0 })
    {
        p.setParameterNotifyingHost (BDP.depth, normalized (v));
        EXPECT_EQ (counter.begins, 1) << "inside the drag at " << v;
        EXPECT_EQ (counter.ends, 0) << "inside the drag at " << v;
    }
    p.getUberParamManager().releaseParameterFromUI (BDP.depth);
    p.endParameterChangeGesture (BDP.depth);
    EXPECT_EQ (counter.values, 3);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    depth->removeListener (&counter);
}

TEST_F (SolvrinHostParameters, WrappersDescribeTheirParametersToTheHost)
{
    struct Row
    {
        int index;
        const char* name;
        const char* label;
        bool discrete, boolean;
        int steps;
        juce::StringArray valueStrings;
    };
    const juce::StringArray onOff{"Off", "On"};
    const Row rows[] = {
        {BDP.active, "Active", "", true, true, 2, onOff},
        {BDP.freq, "Freq", "Hz", false, false, 2147483647, {}},
        {BDP.q, "Q", "", false, false, 2147483647, {}},
        {BDP.depth, "Depth", "", false, false, 2147483647, {}},
        {BDP.ch_mode, "Ch Mode", "", true, false, 5, {"L+R", "L/R", "M/S", "M", "S"}},
        {BDP.bypass_master, "Bypass Master", "", true, true, 2, onOff},
        {BDP.oversampling, "Quality", "", true, false, 3, {"Off", "Normal", "High"}},
        {BDP.delta_include_compensate, "Delta Include Compensate", "", true, true, 2, onOff},
    };

    SolvrinProcessor p;
    EXPECT_EQ (p.getParameters().size(), 11);
    for (const auto& r : rows)
    {
        const auto* w = p.getHostParameter (r.index);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getName (4), r.name) << "the length limit is not applied";
        EXPECT_EQ (w->getLabel(), r.label) << r.name;
        EXPECT_EQ (w->isDiscrete(), r.discrete) << r.name;
        EXPECT_EQ (w->isBoolean(), r.boolean) << r.name;
        EXPECT_EQ (w->getNumSteps(), r.steps) << r.name;
        EXPECT_EQ (w->getAllValueStrings(), r.valueStrings) << r.name;
        EXPECT_TRUE (w->isAutomatable()) << r.name;
        EXPECT_FALSE (w->isMetaParameter()) << r.name;
    }
}

TEST_F (SolvrinHostParameters, UnreadableTextNeverReachesTheHostAsAValueOutsideZeroToOne)
{
    SolvrinProcessor p;
    const char* garbage[] = {"", "abc", "--", "Hz", "nan", "-nan", "inf", "-inf", "1e999", "On/Off"};

    for (auto* w : p.getParameters())
        for (const char* text : garbage)
        {
            const float v = w->getValueForText (text);
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f)
                << w->getName (100) << " for \"" << text << "\" gave " << v;
        }

    // Readable texts still map to their values.
    EXPECT_FLOAT_EQ (p.getHostParameter (BDP.freq)->getValueForText ("1000"),
                     param (p, BDP.freq).logicalToNormalized (1000.0));
    EXPECT_FLOAT_EQ (p.getHostParameter (BDP.ch_mode)->getValueForText ("M/S"),
                     param (p, BDP.ch_mode).logicalToNormalized (2.0));
}

TEST_F (SolvrinHostParameters, ProgramIndicesOutsideThePresetTableAreRefused)
{
    SolvrinProcessor p;
    auto& front = p.getUberParamManager();
    ASSERT_EQ (p.getNumPrograms(), 26);
    p.setCurrentProgram (3); // "Drums"
    ASSERT_EQ (p.getCurrentProgram(), 3);
    ASSERT_EQ (p.getProgramName (3), "Drums");
    const double freq = param (p, BDP.freq).getLogicalValue();
    const auto lastUndo = front.getUndoItemText (0);

    for (int index : {-1, -26, std::numeric_limits<int>::min(), 26, 27, std::numeric_limits<int>::max()})
    {
        front.resetParamChangeFlags (-1);
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 3) << "program " << index;
        EXPECT_EQ (param (p, BDP.freq).getLogicalValue(), freq) << "program " << index;
        EXPECT_EQ (front.getParamChangeFlags (-1), 0u) << "program " << index << " marked a change";
        EXPECT_EQ (front.getUndoItemText (0), lastUndo) << "program " << index << " recorded a step";
        EXPECT_EQ (p.getProgramName (index), juce::String()) << "program " << index;
        p.changeProgramName (index, "Renamed");
    }
    for (int i = 0; i < 26; ++i)
        EXPECT_NE (p.getProgramName (i), "Renamed");
}

TEST_F (SolvrinHostParameters, HostTextsThatAreNotUtf8ChangeNoValueAndNoName)
{
    SolvrinProcessor p;
    p.setCurrentProgram (3); // "Drums"
    auto* freq = p.getHostParameter (BDP.freq);
    const float current = freq->getValue();

    for (const auto& row : BadUtf8::rows())
    {
        if (row.holdsZero) // a String made of them ends at the zero: nothing left to refuse
            continue;
        SCOPED_TRACE (row.what);
        // A readable number before the bad bytes must not be taken for the text.
        EXPECT_EQ (freq->getValueForText (BadUtf8::asString ("1000" + row.bytes)), current);
        EXPECT_EQ (freq->getValueForText (BadUtf8::asString (row.bytes + "1000")), current);

        p.changeProgramName (3, BadUtf8::asString ("Mine" + row.bytes));
        EXPECT_EQ (p.getProgramName (3), "Drums");
    }
}

//==============================================================================
using SolvrinHostState = ProcessorTest;

TEST_F (SolvrinHostState, StateSavedFromOneInstanceRestoresIntoAnother)
{
    SolvrinProcessor source;
    setFromHost (source, BDP.freq, 5500.0);
    setFromHost (source, BDP.q, 2.0);
    setFromHost (source, BDP.depth, 7.5);
    setFromHost (source, BDP.compensate, 0.0);
    setFromHost (source, BDP.ch_mode, 2.0);
    setFromHost (source, BDP.oversampling, 2.0);
    setFromHost (source, BDP.delta, 1.0);
    setBypassMaster (source, true);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    SolvrinProcessor restored;
    prepare (restored, 44100, 256, 2);
    restored.setStateInformation (block.getData(), (int)block.getSize());

    for (int i = 0; i < BDP.numParams; ++i)
        EXPECT_EQ (param (restored, i).getLogicalValue(), param (source, i).getLogicalValue())
            << param (source, i).getName();

    // The restored values reach the signal path within the next blocks' budgets.
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 3; ++i)
    {
        fill (buffer, i * 256, 44100.0);
        restored.processBlock (buffer, midi, false);
    }
    EXPECT_EQ (mainStackValue (restored, BDP.depth), 7.5f);
    EXPECT_EQ (mainStackValue (restored, BDP.ch_mode), 2.0f);
    EXPECT_EQ (restored.getEngine().getOversamplingFactor(), 4);
}

TEST_F (SolvrinHostState, UserPresetsStoredBeforeAreEveryNewInstancesProgramsAndARestoredStateStillWins)
{
    // One instance stores two presets and goes on editing the second.
    SolvrinProcessor first;
    auto& front = first.getUberParamManager();
    for (const auto& [name, depth] : {std::pair<const char*, double> {"Warm", 4.0}, {"Cold", 6.0}})
    {
        setFromHost (first, BDP.depth, depth);
        int slot;
        {
            const juce::ScopedLock sl (UberParamManager::file_guard);
            slot = front.getParamManager().getFreeUserPreset (front.getConfigFileName());
        }
        ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (slot, name));
    }
    setFromHost (first, BDP.depth, 9.0);
    juce::MemoryBlock block;
    first.getStateInformation (block);

    const auto programs = [] (SolvrinProcessor& p)
    {
        juce::StringArray names;
        for (int i = 6; i < 9; ++i)
            names.add (p.getProgramName (i));
        return names.joinIntoString (", ");
    };
    const juce::String stored ("Warm, Cold, USER003");
    const auto depth = [] (SolvrinProcessor& p) { return param (p, BDP.depth).getValueText(); };

    // Built afterwards: the stored presets are its programs, its live values
    // still the factory default's, and the host can choose them.
    SolvrinProcessor second;
    EXPECT_EQ (programs (second), stored);
    EXPECT_EQ (depth (second), juce::String ("0.0"));
    second.setCurrentProgram (6);
    EXPECT_EQ (second.getCurrentProgram(), 6);
    EXPECT_EQ (depth (second), juce::String ("4.0"));

    // The host restores the first one's state afterwards: its values and its
    // current preset, edit included, over the stored ones.
    SolvrinProcessor third;
    third.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (third.getCurrentProgram(), 7);
    EXPECT_EQ (depth (third), juce::String ("9.0"));
    EXPECT_EQ (programs (third), stored);
}

namespace
{
/** Stores the live state of `p`, Depth set first, as a new user preset; the slot it took. */
int storeAsNew (SolvrinProcessor& p, const juce::String& name, double depth)
{
    auto& front = p.getUberParamManager();
    setFromHost (p, BDP.depth, depth);
    int slot;
    {
        const juce::ScopedLock sl (UberParamManager::file_guard);
        slot = front.getParamManager().getFreeUserPreset (front.getConfigFileName());
    }
    EXPECT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (slot, name)) << name;
    return slot;
}

/** The user presets the preset box of `p` lists, in its order. */
juce::String listedUserPresets (SolvrinProcessor& p)
{
    const auto& pm = p.getUberParamManager().getParamManager();
    juce::StringArray names;
    for (int i = pm.num_factory_presets; i < pm.getNumPresets(); ++i)
        if (!pm.isEmptyUserPreset (i))
            names.add (pm.presets[(size_t)i].name);
    return names.joinIntoString (", ");
}
} // namespace

TEST_F (SolvrinHostState, ARestoredPresetShowsUnsavedBesideWhatTheFileHoldsInItsSlotNow)
{
    // A stores "Keep 22"; B picks it, maybe turns Depth, maybe goes back to
    // "Default"; A then changes what the file holds in that slot; B's state is
    // restored into a new instance (a restart). Its box lists what the file
    // holds, its live values are B's, and B's preset is shown by its name, as
    // an unsaved state, unless the file still holds it there (renamed or not). Where B's box
    // opened before its state was saved, B shows the same beforehand.
    enum class Elsewhere { nothing, deleted, replaced, renamed, renamedDeletedReplaced, fileGone };
    struct Row
    {
        const char* what;
        bool edited;         // B turned Depth
        bool current;        // "Keep 22" still B's current preset
        Elsewhere elsewhere; // what A did afterwards
        bool unreadable;     // the file cannot be read when the state is restored
        const char* listed;  // the new instance's user presets
        const char* shown;   // its current preset's name
        bool boxOpened;      // B's box opened after A acted, before the state was saved
    };
    const Row rows[] = {
        {"another preset took the slot", true, true, Elsewhere::replaced, false, "Qw sw 11", "Keep 22", false},
        {"another preset took the slot, no edit", false, true, Elsewhere::replaced, false, "Qw sw 11", "Keep 22",
         false},
        {"the slot is empty", true, true, Elsewhere::deleted, false, "", "Keep 22", false},
        {"the slot is empty, no edit", false, true, Elsewhere::deleted, false, "", "Keep 22", false},
        // The state names its preset's identity: the same preset, renamed, is followed.
        {"renamed in its slot", true, true, Elsewhere::renamed, false, "Moved 22", "Moved 22", false},
        {"an edit kept while Default is current, another preset in the slot", true, false, Elsewhere::replaced, false,
         "Qw sw 11", "Default", false},
        {"no file at all", true, true, Elsewhere::fileGone, false, "", "Keep 22", false},
        {"another preset in the slot, the file unreadable at the restore", true, true, Elsewhere::replaced, true,
         "Qw sw 11", "Keep 22", false},
        {"the file still holds it there", true, true, Elsewhere::nothing, false, "Keep 22", "Keep 22", false},
        {"renamed in its slot, seen", true, true, Elsewhere::renamed, false, "Moved 22", "Moved 22", true},
        {"renamed, deleted and its slot given to another preset unseen", true, true, Elsewhere::renamedDeletedReplaced,
         false, "Qw sw 11", "Keep 22", true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TempDataFolder own;
        SolvrinProcessor a, b;
        const int slot = storeAsNew (a, "Keep 22", 4.0);

        auto& there = b.getUberParamManager();
        there.refreshUserPresetsFromFile();
        there.selectPresetFromUI (slot);
        if (row.edited)
            setFromHost (b, BDP.depth, 9.0);
        if (!row.current)
            there.selectPresetFromUI (0);

        switch (row.elsewhere)
        {
            case Elsewhere::nothing:
                break;
            case Elsewhere::deleted:
                ASSERT_TRUE (a.getUberParamManager().deleteCurrentUserPreset());
                break;
            case Elsewhere::replaced:
                ASSERT_TRUE (a.getUberParamManager().deleteCurrentUserPreset());
                ASSERT_EQ (storeAsNew (a, "Qw sw 11", 11.0), slot);
                break;
            case Elsewhere::renamed:
                setFromHost (a, BDP.depth, 5.0);
                ASSERT_TRUE (a.getUberParamManager().overwriteCurrentUserPresetFromUI ("Moved 22"));
                break;
            case Elsewhere::renamedDeletedReplaced:
                ASSERT_TRUE (a.getUberParamManager().overwriteCurrentUserPresetFromUI ("Moved 22"));
                ASSERT_TRUE (a.getUberParamManager().deleteCurrentUserPreset());
                ASSERT_EQ (storeAsNew (a, "Qw sw 11", 11.0), slot);
                break;
            case Elsewhere::fileGone:
                ASSERT_TRUE (own.file ("Solvrin.conf").deleteFile());
                break;
        }

        if (row.boxOpened)
        {
            there.refreshUserPresetsFromFile();
            EXPECT_EQ (listedUserPresets (b), juce::String (row.listed));
            EXPECT_EQ (there.getCurrentPresetName(), juce::String (row.shown));
            EXPECT_EQ (param (b, BDP.depth).getValueText(), juce::String ("9.0"));
        }

        juce::MemoryBlock block;
        b.getStateInformation (block);
        const auto liveDepth = param (b, BDP.depth).getValueText();

        SolvrinProcessor restarted;
        ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
        const auto stored = own.file ("Solvrin.conf").loadFileAsString();
        // The restore's read posts the spoiled file's set-aside to the queue;
        // held there, the file stays unreadable for the whole restore, and
        // once mended the set-aside finds it changed and leaves it.
        std::optional<HeldQueueJob> setAsideHeld;
        if (row.unreadable)
        {
            setAsideHeld.emplace();
            ASSERT_TRUE (own.file ("Solvrin.conf").replaceWithText ("<QuillonBraeLabs><presets>"));
        }
        restarted.setStateInformation (block.getData(), (int)block.getSize());
        if (row.unreadable)
        {
            ASSERT_TRUE (own.file ("Solvrin.conf").replaceWithText (stored));
            setAsideHeld.reset();
            ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
            ASSERT_TRUE (own.file ("Solvrin.conf").loadFileAsString().contains ("Qw sw 11")) << "a mended file was set aside";
        }
        auto& front = restarted.getUberParamManager();
        const juce::String listed (row.listed);

        EXPECT_EQ (listedUserPresets (restarted), listed);
        EXPECT_EQ (front.getCurrentPresetName(), juce::String (row.shown));
        EXPECT_EQ (param (restarted, BDP.depth).getValueText(), liveDepth);
        if (listed.isNotEmpty())
        {
            EXPECT_EQ (restarted.getProgramName (slot), listed);
        }

        if (!row.current || listed == row.shown || listed.isEmpty())
            continue;

        // Nothing is stored over the preset the file holds while another
        // name is shown; chosen, it comes with its own values and name.
        EXPECT_FALSE (front.overwriteCurrentUserPresetFromUI (row.shown));
        EXPECT_FALSE (front.deleteCurrentUserPreset());
        EXPECT_EQ (listedUserPresets (restarted), listed);
        EXPECT_EQ (param (restarted, BDP.depth).getValueText(), liveDepth);

        front.selectPresetFromUI (slot);
        EXPECT_EQ (front.getCurrentPresetName(), listed);
        EXPECT_EQ (param (restarted, BDP.depth).getValueText(),
                   juce::String (row.elsewhere == Elsewhere::renamed ? "5.0" : "11.0"));
    }
}

TEST_F (SolvrinHostState, ABlockThatIsNotOursResetsToFactoryDefaults)
{
    // Another product of the maker may well use the same attribute names.
    juce::MemoryBlock otherProduct;
    {
        juce::XmlElement other ("OtherPlugin");
        other.setAttribute ("knob_freq_param", "5500");
        other.setAttribute ("knob_depth_param", "12.0");
        juce::AudioProcessor::copyXmlToBinary (other, otherProduct);
    }
    juce::MemoryBlock truncated;
    {
        SolvrinProcessor source;
        source.getStateInformation (truncated);
        truncated.setSize (truncated.getSize() / 2);
    }
    const juce::String text ("this is not a state");

    struct Row
    {
        const char* name;
        const void* data;
        int size;
    };
    const Row rows[] = {
        {"another product", otherProduct.getData(), (int)otherProduct.getSize()},
        {"truncated", truncated.getData(), (int)truncated.getSize()},
        {"text", text.toRawUTF8(), (int)text.getNumBytesAsUTF8()},
        {"empty", "", 0},
        {"null", nullptr, 0},
    };

    // A preset stored before: the file keeps it, whatever the state was.
    {
        SolvrinProcessor storing;
        storeAsNew (storing, "Kept", 4.0);
    }

    for (const auto& r : rows)
    {
        SolvrinProcessor fresh, p;
        setFromHost (p, BDP.freq, 5500.0);
        setFromHost (p, BDP.depth, 12.0);
        setFromHost (p, BDP.ch_mode, 4.0);
        setBypassMaster (p, true);

        p.setStateInformation (r.data, r.size);
        for (int i = 0; i < BDP.numParams; ++i)
            EXPECT_EQ (param (p, i).getLogicalValue(), param (fresh, i).getLogicalValue())
                << r.name << ": " << param (p, i).getName();
        EXPECT_EQ (listedUserPresets (p), juce::String ("Kept")) << r.name;
    }
}

TEST_F (SolvrinHostState, HostileStateTextResetsToFactoryDefaultsWithoutCrashOrHang)
{
    // Each text is a state of ours in shape; JUCE's parser alone overflows the
    // stack on the deep ones, reads past the end of the invalid UTF-8 and
    // never returns from the processing instruction.
    std::string deep;
    for (int i = 0; i < 30000; ++i)
        deep += "<e>";
    const std::string state = "<Solvrin knob_depth_param=\"12.0\" knob_freq_param=\"5500\">";

    struct Row
    {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"30000 nested elements", state + deep + "</Solvrin>"},
        {"nesting inside the undo history", state + "<undo><ui op=\"1\"><sp>" + deep + "</sp></ui></undo></Solvrin>"},
        {"processing instruction inside an element", state + "<?x?>b</Solvrin>"},
        {"invalid UTF-8 at the end", state + "</Solvrin>\xf0"},
        {"entity from a DTD", "<!DOCTYPE Solvrin [<!ENTITY e \"9.0\">]><Solvrin knob_depth_param=\"&e;\"/>"},
    };

    for (const auto& r : rows)
    {
        juce::MemoryOutputStream block;
        block.writeInt (0x21324356);
        block.writeInt ((int)r.text.size());
        block.write (r.text.data(), r.text.size());
        block.writeByte (0);

        SolvrinProcessor fresh, p;
        setFromHost (p, BDP.depth, 6.0);
        setFromHost (p, BDP.ch_mode, 4.0);

        p.setStateInformation (block.getData(), (int)block.getDataSize());
        for (int i = 0; i < BDP.numParams; ++i)
            EXPECT_EQ (param (p, i).getLogicalValue(), param (fresh, i).getLogicalValue())
                << r.name << ": " << param (p, i).getName();
    }
}

TEST_F (SolvrinHostParameters, ValuesReadWithoutTheFrontsLockWhileAnotherThreadWritesThemAreOldOrNew)
{
    // The host wrapper, the audio thread's bypass check and the editor read
    // parameter values without the front's lock while host threads change
    // them under it (automation, state loads). Every read must give one of
    // the written values; a ThreadSanitizer build also checks the accesses.
    SolvrinProcessor p;
    prepare (p, 44100, 64, 2);
    auto& front = p.getUberParamManager();
    const float lowDepth = param (p, BDP.depth).logicalToNormalized (3.0);
    const float highDepth = param (p, BDP.depth).logicalToNormalized (15.0);

    juce::MemoryBlock lowState, highState;
    setFromHost (p, BDP.depth, 3.0);
    p.getStateInformation (lowState);
    setFromHost (p, BDP.depth, 15.0);
    p.getStateInformation (highState);

    std::atomic<bool> writing { true };
    std::thread writer (
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                if (i % 100 == 0)
                    p.setStateInformation (((i / 100) % 2 == 0 ? lowState : highState).getData(), (int) lowState.getSize());
                front.setParameterFromHost (BDP.depth, i % 2 == 0 ? lowDepth : highDepth);
                front.setParameterFromHost (BDP.bypass_master, (float) (i % 2));
            }
            writing = false;
        });

    auto* depthWrapper = p.getHostParameter (BDP.depth);
    juce::AudioBuffer<float> buffer (2, 64);
    int reads = 0, strange = 0;
    while (writing.load() || reads < 100)
    {
        const float host = depthWrapper->getValue();
        const double editor = front.getValue (BDP.depth);
        strange += (host == lowDepth || host == highDepth) ? 0 : 1;
        strange += (editor == 3.0 || editor == 15.0) ? 0 : 1;
        fill (buffer, 0, 44100.0);
        p.processBlock (buffer, midi); // reads the bypass wrapper
        ++reads;
    }
    writer.join();
    EXPECT_EQ (strange, 0) << "of " << reads << " reads";
}

//==============================================================================
using SolvrinInstanceNames = ProcessorTest;

TEST_F (SolvrinInstanceNames, NewInstancesTakeTheSmallestFreeNumber)
{
    ASSERT_TRUE (QuillonBraeLabsAudioProcessor::enumerateInstances().isEmpty());

    auto first = std::make_unique<SolvrinProcessor>();
    auto second = std::make_unique<SolvrinProcessor>();
    auto third = std::make_unique<SolvrinProcessor>();
    EXPECT_EQ (first->getInstanceName(), "Solvrin (1)");
    EXPECT_EQ (second->getInstanceName(), "Solvrin (2)");
    EXPECT_EQ (third->getInstanceName(), "Solvrin (3)");
    EXPECT_TRUE (first->isAutoInstanceName());

    first.reset();
    SolvrinProcessor fourth;
    EXPECT_EQ (fourth.getInstanceName(), "Solvrin (1)");
    EXPECT_EQ (QuillonBraeLabsAudioProcessor::enumerateInstances().size(), 3);
}

TEST_F (SolvrinInstanceNames, RenamingFollowsTheCollisionRules)
{
    struct Row
    {
        const char* other;     // the other instance's name
        const char* requested; // nullptr: the instance's own current name
        const char* expected;  // nullptr: unchanged
    };
    const Row rows[] = {
        // clang-format off
        { "Bass 2", "Bass 2", "Bass (1)" }, // collision with a trailing number: renumbered from its stem
        { "Bass",   "Bass 2", "Bass 2" },
        { "Bass",   "Bass",   nullptr },    // collision without a number: refused
        { "Bass 2", "Bass2",  "Bass2" },
        { "Lead",   nullptr,  nullptr },    // its own name is free for itself
        // clang-format on
    };

    for (const auto& r : rows)
    {
        SolvrinProcessor other, p;
        other.setInstanceName (r.other, false);
        ASSERT_EQ (other.getInstanceName(), r.other);

        const auto before = p.getInstanceName();
        const juce::String requested = r.requested != nullptr ? juce::String (r.requested) : before;
        p.setInstanceName (requested, false);
        EXPECT_EQ (p.getInstanceName(), r.expected != nullptr ? juce::String (r.expected) : before)
            << "\"" << requested << "\" next to \"" << r.other << "\"";
    }

    SolvrinProcessor p;
    EXPECT_FALSE (p.isInstanceNameUnique (p.getInstanceName())) << "the instance itself counts";
    EXPECT_TRUE (p.isInstanceNameUnique ("Nobody"));
}

TEST_F (SolvrinInstanceNames, TheHostTrackNameNamesAnUnnamedInstanceOnce)
{
    SolvrinProcessor p;
    const auto generated = p.getInstanceName();

    p.updateTrackProperties ({});
    EXPECT_EQ (p.getInstanceName(), generated);
    EXPECT_TRUE (p.isAutoInstanceName());

    juce::AudioProcessor::TrackProperties vocals;
    vocals.name = "Vocals";
    p.updateTrackProperties (vocals);
    EXPECT_EQ (p.getInstanceName(), "Vocals (1)");
    EXPECT_FALSE (p.isAutoInstanceName());

    juce::AudioProcessor::TrackProperties drums;
    drums.name = "Drums";
    p.updateTrackProperties (drums);
    EXPECT_EQ (p.getInstanceName(), "Vocals (1)");

    SolvrinProcessor userNamed;
    userNamed.setInstanceName ("Lead", false);
    userNamed.updateTrackProperties (drums);
    EXPECT_EQ (userNamed.getInstanceName(), "Lead");
}

TEST_F (SolvrinInstanceNames, ATrackNameThatIsNotUtf8IsShownWithReplacementCharacters)
{
    for (const auto& row : BadUtf8::rows())
    {
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        SolvrinProcessor p;
        juce::AudioProcessor::TrackProperties track;
        track.name = BadUtf8::asString ("Vocals " + row.bytes);
        p.updateTrackProperties (track);

        const auto name = p.getInstanceName();
        EXPECT_TRUE (OutsideText::isValid (name));
        EXPECT_EQ (name, OutsideText::decodeForDisplay (("Vocals " + row.bytes).c_str()) + " (1)");
        EXPECT_TRUE (name.containsChar (0xfffd));
    }
}

TEST_F (SolvrinInstanceNames, InstancesConstructedAtOnceOnSeveralThreadsGetDistinctNames)
{
    // Hosts build instances on several threads when a project loads.
    constexpr int threads = 6, rounds = 50;
    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<SolvrinProcessor>> made ((size_t) threads);
        std::atomic<int> ready { 0 };
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back (
                [&, t]
                {
                    ++ready;
                    while (ready.load() < threads)
                        std::this_thread::yield();
                    made[(size_t) t] = std::make_unique<SolvrinProcessor>();
                });
        for (auto& w : workers)
            w.join();

        std::set<juce::String> names;
        for (auto& p : made)
            names.insert (p->getInstanceName());
        ASSERT_EQ ((int) names.size(), threads) << "round " << round;
        EXPECT_EQ (QuillonBraeLabsAudioProcessor::enumerateInstances().size(), threads);
    }
}

TEST_F (ProcessorTest, JuceKeepsTheHostsPlayHeadAndTheProductReadsItThroughTheWrapper)
{
    // JUCE's VST3 client clears the play head at teardown only when it finds its
    // own pointer there: it must see the host's play head, not our wrapper.
    SolvrinProcessor p;
    FakePlayHead head;
    head.playing = true;
    head.timeInSamples = 4410;
    p.setPlayHead (&head);
    EXPECT_EQ (p.getPlayHead(), &head);
    ASSERT_NE (p.getProductPlayHead(), nullptr);
    const auto position = p.getProductPlayHead()->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getTimeInSamples(), 4410);

    p.setPlayHead (nullptr);
    EXPECT_EQ (p.getPlayHead(), nullptr);
    EXPECT_FALSE (p.getProductPlayHead()->getPosition().hasValue());
}
