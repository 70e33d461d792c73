// A processor torn down on a host's thread while JUCE's message thread tells
// the host of a save the file write queue has just finished. On Linux a VST3
// host calls from threads of its own while JUCE's message thread is another,
// and the last reference to the processor may go on a host's thread (the
// controller's terminate lets go of it without the message manager's lock).

#include "BDPStruct.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace
{
/** A save as the editor hands it over: the preset stored on the queue, the
    values changed with it (every parameter, so that telling the host of
    them takes a while), and the host told of both on the message thread. */
void saveAsNewLater (SolvrinProcessor& processor, int round)
{
    auto* front = &processor.getUberParamManager();

    processor.writeLater (
        [front, round]
        {
            front->saveCurrentPresetAsNewUserFromUI ("Round " + juce::String (round));

            for (int i = 0; i < front->getNumParameters(); ++i)
                front->changeParameterFromUI (i, (float) ((round + i) % 10) / 10.0f);

            return QuillonBraeLabsAudioProcessor::noticeValues | QuillonBraeLabsAudioProcessor::noticeDisplay;
        });
}
} // namespace

/** Built on the message thread, a save on its way, then deleted on another
    thread 0-30 ms later while the message thread dispatches: the notice of
    the finished save either ran before the teardown began or never runs.
    Before the teardown closed the instance's writes in the final class,
    "pure virtual method called" ended the process within a few rounds. */
TEST (ProcessorTeardown, ANoticeOfAFinishedSaveNeverRunsIntoATeardownOnAHostThread)
{
    TempDataFolder home;
    std::mt19937 random (20240611);
    std::uniform_int_distribution<int> delayMs (0, 30);

    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto* processor = new SolvrinProcessor();
        saveAsNewLater (*processor, round);

        // Owned by both: a teardown that hangs is left behind, the test fails.
        const auto gone = std::make_shared<std::atomic<bool>> (false);
        std::thread host (
            [processor, gone, delay = delayMs (random)]
            {
                // The moment the host lets go of it, against the queue and
                // the message thread: part of the race, not a wait for a result.
                std::this_thread::sleep_for (std::chrono::milliseconds (delay));
                delete processor;
                *gone = true;
            });

        if (!MessagePump::pumpUntil ([&] { return gone->load(); }))
        {
            host.detach();
            FAIL() << "the teardown did not end";
        }

        host.join();
    }
}
