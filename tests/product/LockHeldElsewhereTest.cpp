// The configuration file's lock kept by another process (hung, or stopped
// in a debugger) while a host opens the editor on a fresh data folder: the
// editor stores every setting it finds missing as it opens. Each write once
// waited for the lock on its own, holding the host's message thread for one
// bound per setting; the settings now go to the file in one write on the
// file write queue, and the opening waits for none of it.

#include "PluginEditor.h"

#include "ConfigFileLock.h"
#include "FileWriteQueue.h"
#include "InfoBanner.h"
#include "PluginProcessor.h"
#include "parameters/HeldFileLock.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

TEST (LockHeldElsewhere, AnEditorOpensWithinOneWaitAndTellsWhatItCouldNotStoreOnce)
{
    TempDataFolder temp;
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& front = dynamic_cast<SolvrinProcessor&> (*plugin).getUberParamManager();

    // The product's bound, not one shortened as other tests do.
    const HeldFileLock held (temp.file ("Solvrin.conf"), ConfigFileLock::maxWait());
    ASSERT_TRUE (held.isHeld());
    ASSERT_EQ (ConfigFileLock::maxWait(), 2000);

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    const auto took = std::chrono::steady_clock::now() - start;
    auto* solvrinEditor = dynamic_cast<SolvrinEditor*> (editor.get());
    ASSERT_NE (solvrinEditor, nullptr);

    // The opening itself, without the lock's wait of 2 s (a wait per missing
    // setting took 20 s). Generous, for a loaded machine.
    EXPECT_LT (std::chrono::duration<double> (took).count(), 1.9) << "seconds";

    // What it could not store is one trouble, told once, by the first tick
    // after the write gave up.
    ASSERT_TRUE (FileWriteQueue::waitForAll (30000));
    solvrinEditor->timerCallback();
    ASSERT_NE (solvrinEditor->banner, nullptr);
    EXPECT_EQ (solvrinEditor->banner->text, "Setting not saved: Solvrin.conf was kept locked by another process.");
    EXPECT_EQ (front.getWriteReport().oldestUntold().sequence, 0u) << "nothing more to tell";
    solvrinEditor->timerCallback();
    EXPECT_EQ (solvrinEditor->banner->text, "Setting not saved: Solvrin.conf was kept locked by another process.");

    editor.reset();
}
