// A save the musician starts in the editor goes to the disk on the file
// write queue: the editor goes on while the disk takes its time, the preset
// shows as stored only once it is on the disk, a second save waits its turn,
// and a host that quits right after a save loses nothing.

#include "PluginEditor.h"

#include "BDPStruct.h"
#include "ConfigFileWriter.h"
#include "FileWriteQueue.h"
#include "FileWriteQueueSeam.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"
#include "support/MessagePump.h"
#include "support/NamedCode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using MessagePump::pumpUntil;

/** The disk, held: a document's sync waits at the gate while it is closed
    (for at most a bound, so that a failing test never hangs), and every
    step of a write is noted in order. */
class DiskGate
{
public:
    DiskGate()
        : previousSync (ConfigFileWriter::setSyncCall (&sync)), previousRename (ConfigFileWriter::setBeforeRename (&rename))
    {
        const std::lock_guard<std::mutex> hold (mutex);
        closed = false;
        waiting = 0;
        steps.clear();
    }

    ~DiskGate()
    {
        open();
        FileWriteQueue::waitForAll();
        ConfigFileWriter::setSyncCall (previousSync);
        ConfigFileWriter::setBeforeRename (previousRename);
    }

    void close()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        closed = true;
    }

    void open()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        closed = false;
        changed.notify_all();
    }

    /** Until a write waits at the gate; false after the bound. */
    bool awaitWaiting()
    {
        std::unique_lock<std::mutex> hold (mutex);
        return changed.wait_for (hold, std::chrono::milliseconds (MessagePump::generousMs), [] { return waiting > 0; });
    }

    std::vector<std::string> takeSteps()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return std::exchange (steps, {});
    }

private:
    static int sync (int fd, ConfigFileWriter::Synced what)
    {
        if (what == ConfigFileWriter::Synced::document)
        {
            std::unique_lock<std::mutex> hold (mutex);
            steps.push_back ("data");
            ++waiting;
            changed.notify_all();
            changed.wait_for (hold, std::chrono::milliseconds (MessagePump::generousMs), [] { return !closed; });
            --waiting;
            return ::fdatasync (fd);
        }

        return ::fsync (fd);
    }

    static void rename (const juce::File&, const juce::File& file)
    {
        const std::lock_guard<std::mutex> hold (mutex);
        steps.push_back ("rename " + file.getFileName().toStdString());
    }

    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool closed = false;
    static inline int waiting = 0;
    static inline std::vector<std::string> steps;

    ConfigFileWriter::SyncCall previousSync;
    ConfigFileWriter::BeforeRename previousRename;
};

/** The user slot that holds a stored preset of that name, or -1. */
int storedSlot (const UberParamManager& front, const juce::String& name)
{
    const auto& pm = front.getParamManager();

    for (int i = pm.num_factory_presets; i < (int) pm.presets.size(); ++i)
        if (pm.presets[(size_t) i].saved && pm.presets[(size_t) i].name == name)
            return i;

    return -1;
}

bool fileHolds (const juce::File& file, const juce::String& text)
{
    return file.loadFileAsString().contains (text);
}

/** An open editor, its opening's writes done, and the disk held from then on. */
class SaveOnDiskEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (pumpUntil ([&] { return editor->curtain.getParentComponent() == nullptr; }));
        ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
        disk.emplace();
        disk->close();
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
    std::unique_ptr<SolvrinEditor> editor = std::make_unique<SolvrinEditor> (processor.get());
    UberParamManager& front = processor->getUberParamManager();
    std::optional<DiskGate> disk;
};
} // namespace

TEST_F (SaveOnDiskEditor, APresetShowsStoredOnlyOnceOnTheDiskWhileTheEditorGoesOnAndASecondSaveWaitsItsTurn)
{
    const auto conf = home.file ("Solvrin.conf");

    // The musician pastes a named code: the preset is written behind the editor.
    const auto started = std::chrono::steady_clock::now();
    editor->paste (namedCode (front, "Held 1", 0.4f));
    const auto returned = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE (disk->awaitWaiting()) << "the write never reached the disk";
    EXPECT_LT (returned, std::chrono::milliseconds (MessagePump::generousMs)) << "the editor waited for the disk";

    // While the disk holds it, the editor ticks, and nothing shows it stored.
    for (int i = 0; i < 10; ++i)
        editor->timerCallback();
    EXPECT_EQ (storedSlot (front, "Held 1"), -1) << "shown stored before it is on the disk";
    EXPECT_FALSE (fileHolds (conf, "Held 1"));

    // A second save meanwhile: "Save As Default State", behind the first.
    editor->actionListenerCallback ("overwriteDefaultPresetOverlay_overwrite");
    for (int i = 0; i < 10; ++i)
        editor->timerCallback();
    EXPECT_FALSE (front.getParamManager().presets[0].saved);

    disk->open();
    ASSERT_TRUE (FileWriteQueue::waitForAll (MessagePump::generousMs));
    editor->timerCallback();

    // Both on the disk, one after the other: the second read what the first wrote.
    EXPECT_EQ (disk->takeSteps(), (std::vector<std::string> { "data", "rename Solvrin.conf", "data", "rename Solvrin.conf" }));
    EXPECT_GE (storedSlot (front, "Held 1"), 0);
    EXPECT_TRUE (front.getParamManager().presets[0].saved);
    EXPECT_TRUE (fileHolds (conf, "Held 1"));
    EXPECT_TRUE (fileHolds (conf, "_No_=\"1\"")) << "the default";

}

TEST_F (SaveOnDiskEditor, AHostThatQuitsRightAfterASaveLosesNothing)
{

    // A preset, a setting and a shared preference, each on its way to the
    // disk as the host tears the instance down.
    editor->paste (namedCode (front, "Last Words", 0.7f));
    editor->setScale (1.5f);
    auto& globals = processor->getGlobalParams();
    auto* sensitivity = globals[GlobalParamList::mouseSensitivity];
    sensitivity->setLogicalValue (42, true);
    globals.saveConfigLater (GlobalParamList::mouseSensitivity);
    ASSERT_TRUE (disk->awaitWaiting());

    // The disk lets go once the host's teardown waits for the writes (or,
    // when it does not wait, after the bound, so that the test ends).
    std::atomic<bool> teardownWaited {false};
    std::thread later (
        [this, &teardownWaited]
        {
            teardownWaited = FileWriteQueueSeam::awaitWaiter (MessagePump::generousMs);
            disk->open();
        });

    editor.reset();
    processor.reset();
    later.join();
    EXPECT_TRUE (teardownWaited) << "the teardown went on without waiting for the writes";

    // What a new session reads.
    EXPECT_TRUE (fileHolds (home.file ("Solvrin.conf"), "Last Words"));
    EXPECT_EQ (home.storedConfig ("ui_scale", "scale"), "1.50");
    EXPECT_TRUE (fileHolds (home.file ("global.conf"), "<mouseSensitivity>42</mouseSensitivity>"));
}
