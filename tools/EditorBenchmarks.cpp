// Speed of the product editor: opening it (construction to the first painted
// frame) and the cost of one 1/60 s frame of an open editor whose meters move,
// given as the share of one core at 60 frames per second.
//
// Run it on a display (tests/support/with_xvfb.sh build/tools/solvrin_editor_bench).
// The configuration goes to a temporary HOME, never to the user's own.

#include "BDPStruct.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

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
} // namespace

BENCHMARK (BM_EditorOpen)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Unit (benchmark::kMillisecond)
    ->Iterations (20);
BENCHMARK (BM_EditorFrame)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Unit (benchmark::kMicrosecond);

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
