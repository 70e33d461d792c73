// The configuration file's lock kept by another process (hung, or stopped
// in a debugger) while a host opens the editor on a fresh data folder: the
// editor stores every setting it finds missing as it opens. Each write once
// waited for the lock on its own, holding the host's message thread for one
// bound per setting; the settings now go to the file in one write on the
// file write queue, and the opening waits for no lock.

#include "PluginEditor.h"

#include "ConfigFileLock.h"
#include "FileWriteQueue.h"
#include "InfoBanner.h"
#include "PluginProcessor.h"
#include "parameters/HeldFileLock.h"
#include "parameters/TempDataFolder.h"
#include "support/AwaitWrites.h"

#include "support/RecordingEditorServices.h"
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sys/file.h>
#include <thread>

namespace
{
/** The editors these tests tick are counted as seen by the user, on the
    screen or not: what they tell is the question here, not whether a host
    shows them (UnseenEditorTest). */
const EveryEditorSeen everyEditorSeen;
/** Counts the file locks taken on the thread that made it, while it lives. */
class LocksOnThisThread
{
public:
    LocksOnThisThread() : previous (ConfigFileLock::setLockCall (&lock)) { owner = std::this_thread::get_id(); }
    ~LocksOnThisThread() { ConfigFileLock::setLockCall (previous); }

    static int count() { return taken.load(); }

private:
    static int lock (int fd, int operation)
    {
        if (std::this_thread::get_id() == owner)
            ++taken;

        return ::flock (fd, operation);
    }

    static inline std::thread::id owner;
    static inline std::atomic<int> taken { 0 };
    ConfigFileLock::LockCall previous;
};
} // namespace

TEST (LockHeldElsewhere, AnEditorOpensWithoutWaitingForTheLockAndTellsWhatItCouldNotStoreOnce)
{
    TempDataFolder temp;
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& front = dynamic_cast<SolvrinProcessor&> (*plugin).getUberParamManager();

    // The product's bound, not one shortened as other tests do.
    const HeldFileLock held (temp.file ("Solvrin.conf"), ConfigFileLock::maxWait());
    ASSERT_TRUE (held.isHeld());
    ASSERT_EQ (ConfigFileLock::maxWait(), 2000);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    {
        // The opening takes no file's lock on the host's thread: its settings
        // wait for the lock on the file write queue.
        const LocksOnThisThread locks;
        editor.reset (plugin->createEditorIfNeeded());
        EXPECT_EQ (LocksOnThisThread::count(), 0) << "the opening waited for the lock";
    }

    auto* solvrinEditor = dynamic_cast<SolvrinEditor*> (editor.get());
    ASSERT_NE (solvrinEditor, nullptr);

    // What it could not store is one trouble, told once, by the first tick
    // after the write gave up.
    ASSERT_TRUE (writesDone());
    solvrinEditor->timerCallback();
    ASSERT_NE (solvrinEditor->banner, nullptr);
    EXPECT_EQ (solvrinEditor->banner->text, "Setting not saved: Solvrin.conf was kept locked by another process.");
    EXPECT_EQ (front.getWriteReport().oldestUntold().sequence, 0u) << "nothing more to tell";
    solvrinEditor->timerCallback();
    EXPECT_EQ (solvrinEditor->banner->text, "Setting not saved: Solvrin.conf was kept locked by another process.");

    editor.reset();
}
