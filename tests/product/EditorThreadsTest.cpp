// The product editor, the audio thread and host automation at the same time,
// as a DAW runs them. Built into its own small binary so that the
// ThreadSanitizer recipe of the README can run it; in the ordinary builds it
// checks that everything arrives where it belongs once the threads stop.

#include "PluginEditor.h"

#include "BDPStruct.h"
#include "InfoBanner.h"
#include "PluginProcessor.h"
#include "processor/ProcessorRig.h"
#include "support/MessagePump.h"

#include "support/RecordingEditorServices.h"
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ProcessorRig;

namespace
{
/** The editors these tests tick are counted as seen by the user, on the
    screen or not: what they tell is the question here, not whether a host
    shows them (UnseenEditorTest). */
const EveryEditorSeen everyEditorSeen;
/** Records what the poller brings to the editor, on the message thread. */
struct SourceRecorder : BD_UI_State::Listener
{
    void uiStateChanged (int index, double, unsigned flags) override
    {
        if (index == BDP.freq && (flags & UberParamManager::FROM_HOST) != 0)
            ++freqFromHost;
        if (index == BDP.depth && (flags & UberParamManager::FROM_UI) != 0)
            ++depthFromEditor;
    }
    int freqFromHost = 0, depthFromEditor = 0;
};
} // namespace

using MessagePump::pumpUntil;

using EditorThreads = ProcessorTest;

TEST_F (EditorThreads, AnEditorTicksWhileAudioRunsAndTheHostAutomates)
{
    SolvrinProcessor processor;
    prepare (processor, 48000.0, 256, 2);
    auto editor = std::make_unique<SolvrinEditor> (&processor);
    SourceRecorder recorder;
    editor->uiState.addListener (&recorder);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // The host's audio thread: automation of Freq arrives with each block, and
    // the block runs under the callback lock, as JUCE's VST3 client does.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer blockMidi;
        juce::Random random (3);
        for (long long start = 0; !stop; start += 256)
        {
            processor.getHostParameter (BDP.freq)->setValue (random.nextFloat());
            fill (buffer, start, 48000.0);
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (buffer, blockMidi);
            ++blocks;
        }
    });

    // A host thread of its own: Quality (so the latency changes while audio
    // runs), Depth, Delta and Include Compensate.
    std::thread host ([&]
    {
        juce::Random random (5);
        const int indices[] = { BDP.oversampling, BDP.depth, BDP.delta, BDP.delta_include_compensate };
        while (!stop)
        {
            processor.getHostParameter (indices[random.nextInt (4)])->setValue (random.nextFloat());
            // Paces the automation like a host's, so the audio and message
            // threads get their turns; nothing here waits for a result.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The message thread: editor ticks (the editor's own thread posts them),
    // the panel's meter timer, editor changes and the Include Compensate menu.
    // Three seconds of it, and longer until every kind of event has come
    // through, however slowly a loaded machine lets the threads run; the
    // generous bound only ends a hang.
    juce::Random random (9);
    const auto everythingArrived = [&]
    {
        return blocks.load() > 0 && editor->tickCount == 50 && recorder.freqFromHost > 0
               && recorder.depthFromEditor > 0;
    };
    const auto started = juce::Time::getMillisecondCounter();
    const auto elapsed = [started] { return (int) (juce::Time::getMillisecondCounter() - started); };
    while (elapsed() < 3000 || (!everythingArrived() && elapsed() < 3000 + MessagePump::generousMs))
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        processor.setParameterNotifyingHost (BDP.depth, random.nextFloat());
        editor->deltaModeMenuResult (SolvrinEditor::includeCompensateMenuId);
    }

    stop = true;
    host.join();
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (editor->tickCount, 50) << "the editor's tick thread kept ticking";
    EXPECT_GT (recorder.freqFromHost, 0);
    EXPECT_GT (recorder.depthFromEditor, 0);

    // Quiet now: a Quality change reaches the signal path with the next block
    // and the editor's next tick shows the latency the processor reported.
    const int before = processor.getReportedLatency();
    const int quality = before == 0 ? 2 : 0;
    processor.getHostParameter (BDP.oversampling)
        ->setValue (param (processor, BDP.oversampling).logicalToNormalized (quality));
    juce::AudioBuffer<float> buffer (2, 256);
    fill (buffer, 0, 48000.0);
    processor.processBlock (buffer, midi);
    const int after = processor.getReportedLatency();
    ASSERT_NE (after, before);

    const auto expected = after != 0 ? "Plugin latency changed to " + juce::String (after) + " samples."
                                     : juce::String ("Latency compensation removed (zero latency).");
    EXPECT_TRUE (pumpUntil ([&] { return editor->banner != nullptr && editor->banner->text == expected; }))
        << "awaited the banner \"" << expected << "\", saw \""
        << (editor->banner != nullptr ? editor->banner->text : juce::String ("no banner")) << "\"";

    editor->uiState.removeListener (&recorder);
    editor.reset();
}
