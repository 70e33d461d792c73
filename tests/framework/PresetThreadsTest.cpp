// The editor's tick beside what changes the preset table on other threads:
// preset writes finishing on the file write queue's thread, and a host's
// program changes on a thread of its own. Its own small binary, so that the
// ThreadSanitizer build (scripts/test-tsan.sh) runs it; in the ordinary
// builds it checks that the box shows what the table holds once the threads
// have stopped.

#include "EditorRig.h"

#include "support/AwaitWrites.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace EditorRig;

TEST_F (EditorTest, TheTickReadsThePresetsWhileWritesFinishAndTheHostChangesPrograms)
{
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (pm.num_factory_presets, "Mine"));
    auto editor = makeEditor();

    // The host's thread: program changes, paced as a host's, until told to stop.
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread host (
        [&]
        {
            const int programs[] = { 1, pm.num_factory_presets, 2, 0 };
            for (int i = 0; !stop; ++i)
            {
                processor->setCurrentProgram (programs[i % 4]);
                ++changes;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

    // The message thread: the default saved and reverted in turn, each
    // finishing on the queue's thread, while the editor ticks; until enough
    // of both happened, however slowly a loaded machine runs the threads
    // (the generous bound only ends a hang).
    int asked = 0;
    const auto started = juce::Time::getMillisecondCounter();
    const auto elapsed = [started] { return (int) (juce::Time::getMillisecondCounter() - started); };
    while ((asked < 40 || changes.load() < 40) && elapsed() < MessagePump::generousMs)
    {
        editor->actionListenerCallback (asked++ % 2 == 0 ? "overwriteDefaultPresetOverlay_overwrite"
                                                          : "revertDefaultPresetOverlay_revert");
        for (int i = 0; i < 4; ++i)
        {
            editor->timerCallback();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    stop = true;
    host.join();
    ASSERT_TRUE (writesDone());
    EXPECT_GE (asked, 40);
    EXPECT_GE (changes.load(), 40);

    // Quiet now: the box shows what the table holds.
    editor->timerCallback();
    EXPECT_EQ (editor->presetBox.getText(), front.getCurrentPresetName());
    EXPECT_EQ (editor->presetBox.revertDefaultEnabled, pm.presets[0].saved);
}
