// Speed of the product editor: opening it (construction to the first painted
// frame), the cost of one 1/60 s frame of an open editor whose meters move,
// given as the share of one core at 60 frames per second, and opening the
// preset box over a large user preset file, unchanged or just changed by
// another instance.
//
// Run it on a display (tests/support/with_xvfb.sh build/tools/solvrin_editor_bench).
// The configuration goes to a temporary HOME, never to the user's own.

#include "BDPStruct.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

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
        const juce::File data (ParamList::getConfigFileFullPath ({}));
        data.deleteRecursively();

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
} // namespace

BENCHMARK (BM_EditorOpen)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Unit (benchmark::kMillisecond)
    ->Iterations (20);
BENCHMARK (BM_EditorFrame)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PresetBoxOpen)->ArgNames ({"size", "changed"})->ArgsProduct ({{0, 1}, {0, 1}})->UseManualTime()
    ->Unit (benchmark::kMillisecond)->Iterations (100);

int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("solvrin-bench-home");
    home.createDirectory();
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
