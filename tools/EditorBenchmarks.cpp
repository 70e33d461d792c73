// Speed of the product editor: opening it (construction to the first painted
// frame), the cost of one 1/60 s frame of an open editor whose meters move,
// given as the share of one core at 60 frames per second, and opening the
// preset box over a large user preset file, unchanged or just changed by
// another instance, and how long a save holds the editor's thread while
// another program writes heavily to the same disk.
//
// Run it on a display (tests/support/with_xvfb.sh build/tools/solvrin_editor_bench).
// The configuration goes to a temporary HOME, never to the user's own.

#include "BDPStruct.h"
#include "FileWriteQueue.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
    /** The temporary HOME the benchmarks store into (set by main). */
    juce::File benchmarkHome;

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    /** A benchmark starts with nothing stored: the product's file, which must
        lie in the benchmark's own HOME, removed. False, with the benchmark
        skipped and told why, when it lies elsewhere or is still there. */
    bool startWithNothingStored (benchmark::State& state)
    {
        const juce::File data (ParamList::getConfigFileFullPath ({}));

        if (!data.isAChildOf (benchmarkHome))
            state.SkipWithError (("the configuration file " + data.getFullPathName() + " lies outside the benchmark's home")
                                     .toRawUTF8());
        else if (!data.deleteRecursively() || data.exists())
            state.SkipWithError (("the configuration file " + data.getFullPathName() + " could not be removed").toRawUTF8());
        else
            return true;

        return false;
    }

    float scaleOf (const benchmark::State& state) { return (float) state.range (0) / 100.0f; }

    /** Construction, the scale, and one paint of the whole editor. */
    void BM_EditorOpen (benchmark::State& state)
    {
        SolvrinProcessor processor;
        for (auto _ : state)
        {
            const double start = nowMs();
            auto editor = std::make_unique<SolvrinEditor> (&processor);
            editor->setScale (scaleOf (state));
            auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            benchmark::DoNotOptimize (frame);
            state.SetIterationTime ((nowMs() - start) / 1000.0);
            editor.reset();
        }
    }

    /** One frame: the engine's two meter pushes, the editor tick, the panel's
        and the meters' timers, and the repaint of what moved (the two meters
        over their part of the background). */
    void BM_EditorFrame (benchmark::State& state)
    {
        SolvrinProcessor processor;
        auto editor = std::make_unique<SolvrinEditor> (&processor);
        editor->setScale (scaleOf (state));
        auto& panel = editor->mainComponent;
        auto* bridge = processor.getEngine().getGuiBridge();

        const auto dirty = panel.meterLeft.getBoundsInParent()
                               .getUnion (panel.meterRight.getBoundsInParent())
                               .translated (panel.getX(), panel.getY());
        juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); // background raster

        BD_Algorithm_GUI_Bridge::MeterData push (2, arma::Col<double> (1));
        juce::Random random (1);
        double elapsed = 0.0;
        int frames = 0;
        for (auto _ : state)
        {
            const double start = nowMs();
            for (int k = 0; k < 2; ++k)
            {
                push[0][0] = -20.0 * random.nextDouble();
                push[1][0] = -20.0 * random.nextDouble();
                bridge->pushData (push);
            }
            editor->timerCallback();
            panel.timerCallback();
            panel.meterLeft.timerCallback();
            panel.meterRight.timerCallback();
            {
                juce::Graphics g (canvas);
                g.reduceClipRegion (dirty);
                editor->paintEntireComponent (g, true);
            }
            const double ms = nowMs() - start;
            elapsed += ms;
            ++frames;
            state.SetIterationTime (ms / 1000.0);
        }
        state.counters["core_percent_at_60fps"] = frames > 0 ? elapsed / frames * 60.0 / 1000.0 * 100.0 : 0.0;
    }

    /** A user preset file of 20 user slots with long names: about 1.2 MB
        (size 0) or 3.8 MB (size 1), stored by an instance as a user would. */
    juce::String longName (int size, int slot, int version)
    {
        const int length = size == 0 ? 58000 : 188000;
        return juce::String::repeatedString ("Lead", length / 4) + juce::String (slot) + "-" + juce::String (version);
    }

    void storeLongPresets (SolvrinProcessor& writer, int size, int version)
    {
        auto& front = writer.getUberParamManager();
        const auto& pm = front.getParamManager();

        for (int slot = pm.num_factory_presets; slot < pm.getNumPresets(); ++slot)
            front.saveCurrentFactoryPresetAsUserFromUI (slot, longName (size, slot, version));
    }

    /** What opening the preset box runs before the list shows: reading the
        stored presets and filling the list. With changed, another instance
        stores one preset again between two openings (not timed). */
    void BM_PresetBoxOpen (benchmark::State& state)
    {
        const int size = (int) state.range (0);
        const bool changed = state.range (1) != 0;
        if (!startWithNothingStored (state))
            return;

        SolvrinProcessor writer;
        storeLongPresets (writer, size, 0);
        SolvrinProcessor processor;
        auto editor = std::make_unique<SolvrinEditor> (&processor);
        editor->presetBox.onListOpening(); // the first opening reads every slot
        auto& front = writer.getUberParamManager();
        const int slot = front.getParamManager().num_factory_presets;
        int version = 0;
        std::vector<double> times;

        for (auto _ : state)
        {
            if (changed)
            {
                front.selectPresetFromUI (slot);
                front.overwriteCurrentUserPresetFromUI (longName (size, slot, ++version));
            }

            const double start = nowMs();
            editor->presetBox.onListOpening();
            times.push_back (nowMs() - start);
            state.SetIterationTime (times.back() / 1000.0);
        }

        std::sort (times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["worst_ms"] = times.back();
        state.counters["file_mb"] = (double) juce::File (ParamList::getConfigFileFullPath ("Solvrin.conf")).getSize() / 1.0e6;
        editor.reset();
    }

    /** Another program writing heavily to the disk that holds the data
        folder, as a DAW recording or rendering does, while it lives. */
    class HeavyWriter
    {
    public:
        HeavyWriter() : file (juce::File (ParamList::getConfigFileFullPath ({})).getSiblingFile ("heavy.bin"))
        {
            // 512 MB written again and again: the disk stays busy, and full
            // only of what it holds already.
            writer.start (juce::StringArray { "sh", "-c",
                                              "while :; do dd if=/dev/zero of=\"$0\" bs=1M count=512 status=none; done",
                                              file.getFullPathName() });
            // Until its writes fill the disk's queue.
            while (file.getSize() < 256 * 1024 * 1024 && writer.isRunning())
                juce::Thread::sleep (10);
        }

        ~HeavyWriter()
        {
            writer.kill();
            file.deleteFile();
        }

    private:
        juce::File file;
        juce::ChildProcess writer;
    };

    /** A share code that names a preset, as another musician mails it. */
    juce::String namedCode (UberParamManager& front, const juce::String& name)
    {
        juce::XmlElement code ("Solvrin");
        code.setAttribute ("_preset_name", name);
        front.getStateForCopy (code);
        return code.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    /** The longest the editor's thread is held by a save while another
        program writes heavily to the same disk: each iteration one save of
        the editor's (a pasted named preset, "Save As Default State", a new
        scale, a shared preference, in turn) and the editor's next three
        ticks, timed on the message thread. way 0: as the editor saves, on the
        file write queue (waited for untimed before the next save); way 1: the
        same writes run on the message thread itself, as the editor wrote
        before the queue, each waiting for the disk there. */
    void BM_EditorSaveStall (benchmark::State& state)
    {
        const bool onMessageThread = state.range (0) != 0;
        if (!startWithNothingStored (state))
            return;

        SolvrinProcessor processor;
        auto editor = std::make_unique<SolvrinEditor> (&processor);
        auto& front = processor.getUberParamManager();
        auto& globals = processor.getGlobalParams();
        FileWriteQueue::waitForAll();

        const HeavyWriter heavy;
        std::vector<double> stalls, onDisk;
        int n = 0;

        for (auto _ : state)
        {
            const int step = n++ % 4;
            const auto name = "Stall " + juce::String (n % 16);
            const double start = nowMs();

            if (onMessageThread)
            {
                switch (step)
                {
                    case 0:  front.saveCurrentPresetAsNewUserFromUI (name); break;
                    case 1:  front.saveCurrentPresetAsDefaultFromUI(); break;
                    case 2:  front.setConfigValue ("ui_scale", "scale", n % 8 < 4 ? "1.25" : "1.00");
                             FileWriteQueue::waitForAll(); break;
                    default: globals[GlobalParamList::mouseSensitivity]->setLogicalValue (1 + n % 200, true);
                             globals.saveConfig (GlobalParamList::mouseSensitivity); break;
                }
            }
            else
            {
                switch (step)
                {
                    case 0:  editor->paste (namedCode (front, name)); break;
                    case 1:  editor->actionListenerCallback ("overwriteDefaultPresetOverlay_overwrite"); break;
                    case 2:  editor->setScale (n % 8 < 4 ? 1.25f : 1.0f); break;
                    default: globals[GlobalParamList::mouseSensitivity]->setLogicalValue (1 + n % 200, true);
                             globals.saveConfigLater (GlobalParamList::mouseSensitivity); break;
                }
            }

            for (int i = 0; i < 3; ++i)
                editor->timerCallback();

            stalls.push_back (nowMs() - start);
            state.SetIterationTime (stalls.back() / 1000.0);

            // A slot freed for the next round of names, and the save on the
            // disk before the next one starts (untimed).
            FileWriteQueue::waitForAll();
            onDisk.push_back (nowMs() - start);

            if (step == 0 && n >= 16)
                front.deleteCurrentUserPreset();
        }

        std::sort (stalls.begin(), stalls.end());
        std::sort (onDisk.begin(), onDisk.end());
        state.counters["longest_stall_ms"] = stalls.back();
        state.counters["median_stall_ms"] = stalls[stalls.size() / 2];
        state.counters["median_on_disk_ms"] = onDisk[onDisk.size() / 2];
        state.counters["longest_on_disk_ms"] = onDisk.back();
        editor.reset();
    }
} // namespace

BENCHMARK (BM_EditorOpen)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Unit (benchmark::kMillisecond)
    ->Iterations (20);
BENCHMARK (BM_EditorFrame)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PresetBoxOpen)->ArgNames ({"size", "changed"})->ArgsProduct ({{0, 1}, {0, 1}})->UseManualTime()
    ->Unit (benchmark::kMillisecond)->Iterations (100);
BENCHMARK (BM_EditorSaveStall)->ArgName ("way")->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond)
    ->Iterations (60);

int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("solvrin-bench-home");
    home.createDirectory();
    benchmarkHome = home;
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return result;
}
