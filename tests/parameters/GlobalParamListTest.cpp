#include "GlobalParamList.h"
#include "FileWriteQueue.h"
#include "FileWriteQueueSeam.h"
#include "HeldFileLock.h"
#include "LoadProblems.h"
#include "TempDataFolder.h"

#include "support/FileModesObeyed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/** One instance's shared preferences with a hand-driven clock. */
struct Instance
{
    explicit Instance (int randomId) : list (GlobalParamList::numSharedPreferences)
    {
        list.addSharedPreferences (randomId);
        list.commit();
        list.setClock ([this] { return now; });
        list.setConfigFileName ("global.conf");
    }

    Parameter& pref (int index) { return *list[index]; }

    juce::int64 now = 1'000'000;
    GlobalParamList list;
};

// Modification times have whole-second resolution: move the file's time
// on instead of waiting for the clock.
void touchLater (const juce::File& f, int seconds = 5)
{
    f.setLastModificationTime (f.getLastModificationTime() + juce::RelativeTime::seconds (seconds));
}
} // namespace

TEST (GlobalParamList, FirstInstanceWritesTheSevenPreferencesAndItsIdPersists)
{
    TempDataFolder temp;

    // Large ids need all their digits to survive a reload.
    for (int id : {12345678, 87654321, 99999999, 0})
    {
        temp.file ("global.conf").deleteFile();
        Instance first (id);

        auto root = juce::parseXML (temp.file ("global.conf"));
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getNumChildElements(), 7);

        for (auto* name : {"sliderMode", "mouseSensitivity", "useOpenGL", "checkForUpdate", "showUpdateNotifications",
                           "cacheAnalyzedAudioFiles", "id"})
            EXPECT_NE (root->getChildByName (name), nullptr) << name;

        EXPECT_EQ (root->getChildByName ("id")->getAllSubText(), juce::String (id));
        EXPECT_EQ (root->getChildByName ("sliderMode")->getAllSubText(), "velocity");
        EXPECT_EQ (root->getChildByName ("mouseSensitivity")->getAllSubText(), "100");

        Instance later (4242);
        EXPECT_EQ (later.pref (GlobalParamList::id).getValueInt(), id);
        EXPECT_EQ (later.pref (GlobalParamList::id).getValueText(), juce::String (id));

        later.list.saveConfig();
        Instance third (1);
        EXPECT_EQ (third.pref (GlobalParamList::id).getValueText(), juce::String (id));
    }
}

TEST (GlobalParamList, OtherInstancesReloadAChangeButNotTheirOwnSave)
{
    TempDataFolder temp;
    Instance a (7), b (7);

    a.pref (GlobalParamList::sliderMode).setNormalizedValue (1.0f, true, 0xffff);
    a.list.saveConfig();
    touchLater (temp.file ("global.conf"));

    a.pref (GlobalParamList::sliderMode).isChangedReset (0xffffffff);
    b.pref (GlobalParamList::sliderMode).isChangedReset (0xffffffff);

    // The save may land in the second b last saw; the touch stands for a
    // later second.
    b.now += 1000;
    b.list.idleCheck();
    EXPECT_EQ (b.pref (GlobalParamList::sliderMode).getValueInt(), 1);
    EXPECT_TRUE (b.pref (GlobalParamList::sliderMode).isChanged (Parameter::changedForEditor));

    // Nothing changed since: no reload, no marks.
    b.pref (GlobalParamList::sliderMode).isChangedReset (0xffffffff);
    b.now += 5000;
    b.list.idleCheck();
    EXPECT_EQ (b.pref (GlobalParamList::sliderMode).getChangedBits(), 0u);
}

TEST (GlobalParamList, OwnSaveIsNotTakenForAnOutsideChange)
{
    TempDataFolder temp;
    Instance a (7);
    touchLater (temp.file ("global.conf"), -30); // our save below lands in another second
    a.list.idleCheck();
    a.pref (GlobalParamList::mouseSensitivity).isChangedReset (0xffffffff);

    a.pref (GlobalParamList::mouseSensitivity).setLogicalValue (150.0, true);
    a.list.saveConfig();
    a.pref (GlobalParamList::mouseSensitivity).isChangedReset (0xffffffff);

    a.now += 2000;
    a.list.idleCheck();
    EXPECT_EQ (a.pref (GlobalParamList::mouseSensitivity).getChangedBits(), 0u);
}

TEST (GlobalParamList, LooksAtTheFileAtMostOnceASecond)
{
    TempDataFolder temp;
    Instance a (7), b (7);
    b.now += 1000;
    b.list.idleCheck(); // the check happens now; nothing changed

    a.pref (GlobalParamList::checkForUpdate).setLogicalValue (1.0, true);
    a.list.saveConfig();
    touchLater (temp.file ("global.conf"));

    b.now += 999;
    b.list.idleCheck();
    EXPECT_EQ (b.pref (GlobalParamList::checkForUpdate).getValueInt(), 0);

    b.now += 1;
    b.list.idleCheck();
    EXPECT_EQ (b.pref (GlobalParamList::checkForUpdate).getValueInt(), 1);
}

TEST (GlobalParamList, SavingKeepsSiblingElements)
{
    TempDataFolder temp;
    temp.dataFolder().createDirectory();
    temp.file ("global.conf")
        .replaceWithText ("<QuillonBraeLabs><siblingPref>yes</siblingPref><id>555</id></QuillonBraeLabs>");

    Instance a (7);
    EXPECT_EQ (a.pref (GlobalParamList::id).getValueInt(), 555);
    EXPECT_TRUE (a.list.saveConfig());
    auto root = juce::parseXML (temp.file ("global.conf"));
    EXPECT_EQ (root->getNumChildElements(), 8);
    EXPECT_EQ (root->getChildByName ("siblingPref")->getAllSubText(), "yes");
}

// The shared file holds the preferences of every product of the maker: a
// document in it that cannot be read is never written over, whatever is saved
// meanwhile, and it is read again once it has been mended. (Bytes that are no
// document at all, cut short or not UTF-8 text, are set aside: SetAsideTest.)
TEST (GlobalParamList, AFileThatCannotBeReadIsKeptByteForByteAndEverySaveIsRefused)
{
    const std::string ours = "<QuillonBraeLabs><sliderMode>linear</sliderMode>"
                             "<mouseSensitivity>150</mouseSensitivity>";
    const struct
    {
        const char* what;
        std::string bytes;
        ConfigFileWriter::Fault fault;
    } cases[] = {
        {"a DTD", "<!DOCTYPE QuillonBraeLabs>" + ours + "<siblingName>Mix</siblingName></QuillonBraeLabs>",
         ConfigFileWriter::Fault::fileUnreadable},
        {"a processing instruction", ours + "<?sibling mix?></QuillonBraeLabs>", ConfigFileWriter::Fault::fileUnreadable},
        {"a foreign root element", "<OtherMaker><sliderMode>linear</sliderMode></OtherMaker>",
         ConfigFileWriter::Fault::foreignDocument},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        const auto file = temp.file ("global.conf");
        temp.dataFolder().createDirectory();
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto stored = [&]
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
        };

        Instance a (7);
        EXPECT_EQ (a.pref (GlobalParamList::sliderMode).getValueText(), "velocity") << "nothing is read";
        EXPECT_EQ (a.pref (GlobalParamList::mouseSensitivity).getValueInt(), 100);

        a.pref (GlobalParamList::mouseSensitivity).setLogicalValue (60.0, true);
        EXPECT_FALSE (a.list.saveConfig());
        const auto failure = a.list.getWriteReport().lastFailure();
        EXPECT_EQ (failure.outcome.fault, c.fault);
        EXPECT_EQ (failure.outcome.file, file);
        EXPECT_EQ (failure.action, WriteReport::Action::setting);
        EXPECT_EQ (stored(), c.bytes);

        // Looked at again: still nothing read, nothing written, and the
        // session keeps the preference the user chose.
        touchLater (file);
        a.now += 1000;
        a.list.idleCheck();
        EXPECT_EQ (stored(), c.bytes);
        EXPECT_EQ (a.pref (GlobalParamList::mouseSensitivity).getValueInt(), 60);

        // Mended by whoever broke it: read, and saved into again.
        file.replaceWithText ("<QuillonBraeLabs><sliderMode>linear</sliderMode><sibling>kept</sibling>"
                              "</QuillonBraeLabs>");
        touchLater (file, 10);
        a.now += 1000;
        a.list.idleCheck();
        EXPECT_EQ (a.pref (GlobalParamList::sliderMode).getValueText(), "linear");
        EXPECT_TRUE (a.list.saveConfig());
        const auto root = juce::parseXML (file);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getChildByName ("sibling")->getAllSubText(), "kept");
        EXPECT_EQ (root->getChildByName ("mouseSensitivity")->getAllSubText(), "60");
    }
}

// A file that could not be read when this instance looked, and was mended
// since without its time moving (a mode put right, a rewrite within the same
// second): a save reads it again first and writes only what the user changed,
// never the values this instance holds without having read them.
TEST (GlobalParamList, ASaveIntoAFileThatCouldNotBeReadReadsItAgainAndWritesOnlyTheChange)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs>"
                              "<sliderMode>linear</sliderMode><mouseSensitivity>150</mouseSensitivity>"
                              "<useOpenGL>no</useOpenGL><id>4242</id><siblingPref>kept</siblingPref>"
                              "</QuillonBraeLabs>\r\n";
    const struct
    {
        const char* what;
        /** Makes the file unreadable for the instance's look; what it returns mends it. */
        std::function<std::function<void()> (const juce::File&)> spoil;
    } cases[] = {
        {"a mode that let no one read it",
         [] (const juce::File& file)
         {
             EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
             return [file] { EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0); };
         }},
        {"a processing instruction the reading gate refuses, rewritten within the same second",
         [good] (const juce::File& file)
         {
             const auto time = file.getLastModificationTime();
             EXPECT_TRUE (file.replaceWithText (good.replace ("<id>", "<?x?><id>"), false, false, nullptr));
             EXPECT_TRUE (file.setLastModificationTime (time));
             return [file, good, time]
             {
                 EXPECT_TRUE (file.replaceWithText (good, false, false, nullptr));
                 EXPECT_TRUE (file.setLastModificationTime (time));
             };
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        const auto file = temp.file ("global.conf");
        temp.dataFolder().createDirectory();
        ASSERT_TRUE (file.replaceWithText (good, false, false, nullptr));
        const auto time = file.getLastModificationTime();

        std::unique_ptr<Instance> a;
        std::function<void()> mend;
        {
            FileModesObeyed modes;
            ASSERT_TRUE (modes.obeyed());
            mend = c.spoil (file);
            a = std::make_unique<Instance> (7);
        }
        EXPECT_EQ (a->pref (GlobalParamList::mouseSensitivity).getValueInt(), 100) << "nothing was read";
        EXPECT_TRUE (LoadProblems::isUnreadable (file));

        mend();
        EXPECT_EQ (file.getLastModificationTime(), time);

        auto& openGL = a->pref (GlobalParamList::useOpenGL);
        openGL.setNormalizedValue (openGL.logicalToNormalized (1.0), true, 0xffff);
        EXPECT_TRUE (a->list.saveConfig());

        const auto root = juce::parseXML (file);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getChildByName ("useOpenGL")->getAllSubText(), juce::String ("yes")) << "the user's change";
        EXPECT_EQ (root->getChildByName ("mouseSensitivity")->getAllSubText(), juce::String ("150"));
        EXPECT_EQ (root->getChildByName ("sliderMode")->getAllSubText(), juce::String ("linear"));
        EXPECT_EQ (root->getChildByName ("id")->getAllSubText(), juce::String ("4242"));
        EXPECT_EQ (root->getChildByName ("siblingPref")->getAllSubText(), juce::String ("kept"));

        // The instance holds what the file holds now.
        EXPECT_EQ (a->pref (GlobalParamList::mouseSensitivity).getValueInt(), 150);
        EXPECT_EQ (a->pref (GlobalParamList::sliderMode).getValueText(), juce::String ("linear"));
        EXPECT_EQ (a->pref (GlobalParamList::id).getValueInt(), 4242);
        EXPECT_EQ (a->pref (GlobalParamList::useOpenGL).getValueText(), juce::String ("yes"));
        EXPECT_FALSE (LoadProblems::isUnreadable (file));
    }
}

// Another process that hangs with the file's lock: a save waits for it only
// so long, writes nothing and is told; the preference is saved with the next
// save, beside what another instance saved meanwhile.
TEST (GlobalParamList, ASaveGivesUpOnALockKeptElsewhereAndTheChangeIsSavedNextTime)
{
    TempDataFolder temp;
    const auto file = temp.file ("global.conf");
    Instance a (7), b (7);
    const auto stored = file.loadFileAsString();

    a.pref (GlobalParamList::mouseSensitivity).setLogicalValue (150.0, true);
    {
        HeldFileLock held (file);
        ASSERT_TRUE (held.isHeld());
        EXPECT_FALSE (a.list.saveConfig());
    }
    EXPECT_EQ (a.list.getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::lockTimedOut);
    EXPECT_EQ (file.loadFileAsString(), stored);

    b.pref (GlobalParamList::sliderMode).setNormalizedValue (1.0f, true, 0xffff);
    ASSERT_TRUE (b.list.saveConfig());
    ASSERT_TRUE (a.list.saveConfig());

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("mouseSensitivity")->getAllSubText(), juce::String ("150"));
    EXPECT_EQ (root->getChildByName ("sliderMode")->getAllSubText(), juce::String ("linear"));
}

// A preference told as not saved (another process kept the lock) is never
// saved later over a value another instance saved since: a save of another
// preference, or a look at the file, leaves the newer value, and the instance
// takes it. While the file still holds what it held, the preference stays the
// instance's choice, also across a look at the file, and goes with its next
// save; chosen again, it is saved whatever the file holds.
TEST (GlobalParamList, APreferenceNotSavedNeverLandsOverOneSavedSinceAndIsSavedWhenChosenAgain)
{
    constexpr auto sensitivity = GlobalParamList::mouseSensitivity;
    const auto choose = [] (Instance& i, int index, double value)
    {
        i.pref (index).setLogicalValue (value, true);
        return i.list.saveConfig (index);
    };
    const auto lookAtTheFile = [] (Instance& i)
    {
        i.now += 1000;
        i.list.idleCheck();
    };

    const struct
    {
        const char* what;
        std::function<bool (Instance& b)> otherSaves;
        std::function<bool (Instance& a)> thenA;
        const char* stored;
    } cases[] = {
        {"30 saved by another, then another preference saved",
         [&] (Instance& b) { return choose (b, sensitivity, 30); },
         [&] (Instance& a) { return choose (a, GlobalParamList::checkForUpdate, 1); }, "30"},
        {"30 saved by another, the file looked at, then another preference saved",
         [&] (Instance& b) { return choose (b, sensitivity, 30); },
         [&] (Instance& a)
         {
             lookAtTheFile (a);
             return choose (a, GlobalParamList::checkForUpdate, 1);
         }, "30"},
        {"30 saved by another, then 20 chosen again",
         [&] (Instance& b) { return choose (b, sensitivity, 30); },
         [&] (Instance& a) { return choose (a, sensitivity, 20); }, "20"},
        {"another preference saved by another, the file looked at, then another preference saved",
         [&] (Instance& b) { return choose (b, GlobalParamList::sliderMode, 1); },
         [&] (Instance& a)
         {
             lookAtTheFile (a);
             return choose (a, GlobalParamList::checkForUpdate, 1);
         }, "20"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        const auto file = temp.file ("global.conf");
        Instance a (7), b (7);

        {
            HeldFileLock held (file);
            ASSERT_TRUE (held.isHeld());
            EXPECT_FALSE (choose (a, sensitivity, 20));
        }

        ASSERT_TRUE (c.otherSaves (b));
        ASSERT_TRUE (c.thenA (a));

        const auto root = juce::parseXML (file);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getChildByName ("mouseSensitivity")->getAllSubText(), juce::String (c.stored));
        EXPECT_EQ (root->getChildByName ("checkForUpdate")->getAllSubText(),
                   juce::String (a.pref (GlobalParamList::checkForUpdate).getValueText()));
        EXPECT_EQ (a.pref (sensitivity).getValueText(), juce::String (c.stored)) << "a holds what the file holds";
    }
}

// The shared file's section store (nothing in this product uses it) tells a
// value it could not write, as every other write does.
TEST (GlobalParamList, ASectionValueThatIsNotWrittenIsTold)
{
    TempDataFolder temp;
    const auto file = temp.file ("global.conf");
    Instance a (7);
    const auto stored = file.loadFileAsString();

    {
        HeldFileLock held (file);
        ASSERT_TRUE (held.isHeld());
        a.list.setConfigValue ("section", "key", "v");
    }
    EXPECT_EQ (a.list.getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::lockTimedOut);
    EXPECT_EQ (file.loadFileAsString(), stored);

    a.list.setConfigValue ("section", "key", "v");
    EXPECT_EQ (a.list.getWriteReport().lastFailure().sequence, a.list.getWriteReport().oldestUntold().sequence)
        << "nothing more told";
    juce::String out;
    EXPECT_TRUE (a.list.getConfigValue ("section", "key", out));
    EXPECT_EQ (out, "v");
}

TEST (GlobalParamList, RefusesGeneralParametersAndIndicesOutsideTheList)
{
    GlobalParamList list (7);
    Parameter general ("g", "G", "", 0.0, 1.0, 0.0, 0, "", 0);
    list.addParameter (0, &general);
    EXPECT_EQ (list[0], &ParamList::fake_parameter);

    DiscreteParameter outside ("o", "", "", 0, 1, 0, "", 0);
    list.addParameter (7, &outside);
    EXPECT_EQ (list[7], &ParamList::fake_parameter);
}

TEST (GlobalParamList, DeletedFileIsWrittenAgainOnTheNextCheck)
{
    TempDataFolder temp;
    Instance a (31);
    temp.file ("global.conf").deleteFile();
    a.now += 1000;
    a.list.idleCheck();
    EXPECT_TRUE (temp.file ("global.conf").existsAsFile());
    EXPECT_EQ (juce::parseXML (temp.file ("global.conf"))->getChildByName ("id")->getAllSubText(), "31");
}

//==============================================================================
namespace
{
/** How long a test waits for what it did to happen: a loaded 2-core runner,
    under the sanitizers too, lags by seconds. */
constexpr int generousMs = 30000;

/** The file write queue held by a job of the test's until released (or the
    generous bound has passed): what is posted meanwhile waits behind it. */
class QueueHeld
{
public:
    QueueHeld()
    {
        FileWriteQueue::post ([gate = gate] { gate->wait (generousMs); });
    }

    ~QueueHeld() { release(); }

    void release() { gate->signal(); }

private:
    std::shared_ptr<juce::WaitableEvent> gate = std::make_shared<juce::WaitableEvent> (true);
};

/** Counts the documents synced to the disk, one per write of a file, and
    can hold the next one on its way there, as a slow disk does. */
class DiskWrites
{
public:
    DiskWrites() : previous (ConfigFileWriter::setSyncCall (&sync))
    {
        count = 0;
        holding = false;
        arrived.reset();
        released.reset();
    }

    ~DiskWrites()
    {
        release();
        ConfigFileWriter::setSyncCall (previous);
    }

    int writes() const { return count.load(); }

    /** The next document synced waits in its sync until release(). */
    void holdNext()
    {
        arrived.reset();
        released.reset();
        holding = true;
    }

    /** Until a held document waits: its save is running. */
    bool awaitHeld() { return arrived.wait (generousMs); }

    void release() { released.signal(); }

private:
    static int sync (int fd, ConfigFileWriter::Synced what)
    {
        if (what != ConfigFileWriter::Synced::document)
            return ::fsync (fd);

        ++count;

        if (holding.exchange (false))
        {
            arrived.signal();
            released.wait (generousMs);
        }

        return ::fdatasync (fd);
    }

    static inline std::atomic<int> count{0};
    static inline std::atomic<bool> holding{false};
    static inline juce::WaitableEvent arrived{true}, released{true};

    ConfigFileWriter::SyncCall previous;
};

/** The preference's value as the shared file holds it. */
juce::String stored (const TempDataFolder& temp, const char* name)
{
    const auto root = juce::parseXML (temp.file ("global.conf"));
    const auto* element = root != nullptr ? root->getChildByName (name) : nullptr;
    return element != nullptr ? element->getAllSubText() : juce::String ("<none>");
}

/** Destroys the instance on a thread of its own while `meanwhile` runs on
    this one: true when that ended within the bound. `letGo` then lets go of
    whatever the teardown may still wait for, and the thread is joined. */
bool destroyedWithin (std::unique_ptr<Instance>& instance, int ms, const std::function<void()>& meanwhile,
                      const std::function<void()>& letGo)
{
    const auto gone = std::make_shared<juce::WaitableEvent> (true);
    std::thread teardown (
        [&instance, gone]
        {
            instance.reset();
            gone->signal();
        });

    if (meanwhile)
        meanwhile();

    const bool ended = gone->wait (ms);
    letGo();
    teardown.join();
    return ended;
}
} // namespace

// The editor saves a preference at every step of a slider: the steps taken
// before a save begins go in that one save, and the last value chosen is
// the one stored, also one that the file held before the burst.
TEST (GlobalParamList, ABurstOfChangesIsOneWriteOfTheLastValue)
{
    for (const int last : {137, 100})
    {
        SCOPED_TRACE ("the burst ends at " + std::to_string (last));
        TempDataFolder temp;
        Instance a (7);
        ASSERT_EQ (stored (temp, "mouseSensitivity"), "100");
        DiskWrites disk;
        auto& sensitivity = a.pref (GlobalParamList::mouseSensitivity);

        {
            // The queue busy with other work as the burst begins.
            QueueHeld busy;

            for (int n = 0; n < 1000; ++n)
            {
                sensitivity.setLogicalValue (n == 999 ? last : 1 + (n * 7) % 200, true);
                a.list.saveConfigLater (GlobalParamList::mouseSensitivity);
            }
        }

        ASSERT_TRUE (FileWriteQueue::waitForAll (generousMs));
        EXPECT_EQ (disk.writes(), 1) << "writes for 1,000 changes";
        EXPECT_EQ (stored (temp, "mouseSensitivity"), juce::String (last));

        a.now += 1000;
        a.list.idleCheck();
        EXPECT_EQ (sensitivity.getValueInt(), last) << "the list holds what it stored";
        EXPECT_EQ (Instance (8).pref (GlobalParamList::mouseSensitivity).getValueInt(), last);
    }
}

// A change made while a save is on its way to the disk goes in the next
// save, one more write, whatever the running save writes.
TEST (GlobalParamList, AChangeMadeWhileASaveIsRunningGoesInTheNextSave)
{
    struct Change
    {
        int index;
        int value;
    };

    const struct
    {
        const char* what;
        std::vector<Change> changes;
        const char* sensitivity;
        const char* sliderMode;
    } cases[] = {
        {"two values of the same preference",
         {{GlobalParamList::mouseSensitivity, 120}, {GlobalParamList::mouseSensitivity, 42}},
         "42",
         "velocity"},
        {"the value the file held before, chosen back",
         {{GlobalParamList::mouseSensitivity, 120}, {GlobalParamList::mouseSensitivity, 100}},
         "100",
         "velocity"},
        {"another preference", {{GlobalParamList::sliderMode, 1}}, "150", "linear"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        Instance a (7);
        DiskWrites disk;

        disk.holdNext();
        a.pref (GlobalParamList::mouseSensitivity).setLogicalValue (150, true);
        a.list.saveConfigLater (GlobalParamList::mouseSensitivity);
        ASSERT_TRUE (disk.awaitHeld()) << "the first save running";

        for (const auto& change : c.changes)
        {
            a.pref (change.index).setLogicalValue (change.value, true);
            a.list.saveConfigLater (change.index);
        }

        disk.release();
        ASSERT_TRUE (FileWriteQueue::waitForAll (generousMs));
        EXPECT_EQ (disk.writes(), 2);
        EXPECT_EQ (stored (temp, "mouseSensitivity"), juce::String (c.sensitivity));
        EXPECT_EQ (stored (temp, "sliderMode"), juce::String (c.sliderMode));

        a.now += 1000;
        a.list.idleCheck();
        EXPECT_EQ (a.pref (GlobalParamList::mouseSensitivity).getValueText(), juce::String (c.sensitivity))
            << "the list holds what it stored";
        EXPECT_EQ (a.pref (GlobalParamList::sliderMode).getValueText(), juce::String (c.sliderMode));
    }
}

// A preference whose save failed goes with a later save only while the file
// holds what it held; picked again, it is saved over whatever the file
// holds, also when the pick is one of several changes that one save takes.
TEST (GlobalParamList, AFailedSavesRetryRuleHoldsWhenChangesShareASave)
{
    const struct
    {
        const char* what;
        bool otherSavesMeanwhile; ///< another instance saves 30 after the failure
        bool pickedAgain;         ///< 20 chosen again within the burst
        const char* stored;
    } cases[] = {
        {"the file unchanged since", false, false, "20"},
        {"another instance saved since", true, false, "30"},
        {"another instance saved since, then picked again", true, true, "20"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        const auto file = temp.file ("global.conf");
        Instance a (7), b (7);
        auto& sensitivity = a.pref (GlobalParamList::mouseSensitivity);

        {
            HeldFileLock held (file);
            ASSERT_TRUE (held.isHeld());
            sensitivity.setLogicalValue (20, true);
            a.list.saveConfigLater (GlobalParamList::mouseSensitivity);
            ASSERT_TRUE (FileWriteQueue::waitForAll (generousMs));
        }
        ASSERT_EQ (a.list.getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::lockTimedOut);

        if (c.otherSavesMeanwhile)
        {
            b.pref (GlobalParamList::mouseSensitivity).setLogicalValue (30, true);
            ASSERT_TRUE (b.list.saveConfig (GlobalParamList::mouseSensitivity));
        }

        {
            QueueHeld busy;

            if (c.pickedAgain)
            {
                sensitivity.setLogicalValue (20, true);
                a.list.saveConfigLater (GlobalParamList::mouseSensitivity);
            }

            a.pref (GlobalParamList::checkForUpdate).setLogicalValue (1, true);
            a.list.saveConfigLater (GlobalParamList::checkForUpdate);
        }

        ASSERT_TRUE (FileWriteQueue::waitForAll (generousMs));
        a.list.idleCheck();
        EXPECT_EQ (stored (temp, "mouseSensitivity"), juce::String (c.stored));
        EXPECT_EQ (stored (temp, "checkForUpdate"), juce::String ("yes"));
        EXPECT_EQ (sensitivity.getValueText(), juce::String (c.stored)) << "a holds what the file holds";
    }
}

// A host that quits right after a change loses nothing, and an instance's
// teardown waits for its own save, not for another instance's held behind it.
TEST (GlobalParamList, TheTeardownWaitsForItsOwnSaveOnly)
{
    TempDataFolder temp;
    auto a = std::make_unique<Instance> (7);
    Instance b (7);
    DiskWrites disk;

    disk.holdNext();
    a->pref (GlobalParamList::mouseSensitivity).setLogicalValue (42, true);
    a->list.saveConfigLater (GlobalParamList::mouseSensitivity);
    ASSERT_TRUE (disk.awaitHeld());

    QueueHeld other;
    b.pref (GlobalParamList::checkForUpdate).setLogicalValue (1, true);
    b.list.saveConfigLater (GlobalParamList::checkForUpdate);

    // The disk lets a's save go once the teardown waits for it; what the
    // file holds is looked at as the teardown ends, b's save still held.
    bool waited = false;
    juce::String sensitivity;
    const bool ended = destroyedWithin (
        a, generousMs,
        [&]
        {
            waited = FileWriteQueueSeam::awaitWaiter (generousMs);
            disk.release();
        },
        [&]
        {
            sensitivity = stored (temp, "mouseSensitivity");
            other.release();
        });
    ASSERT_TRUE (FileWriteQueue::waitForAll (generousMs));

    EXPECT_TRUE (waited) << "the teardown went on without waiting for its save";
    EXPECT_TRUE (ended) << "the teardown waited for another instance's save";
    EXPECT_EQ (sensitivity, "42") << "stored as the teardown ended";
    EXPECT_EQ (stored (temp, "checkForUpdate"), "yes");
}

// A teardown that gives up waiting leaves its save to the queue: the save
// writes the file when it runs, the list long gone (the sanitizer build
// tells a save that reached into it).
TEST (GlobalParamList, ASaveThatOutlivesItsListWritesTheFileAlone)
{
    TempDataFolder temp;
    auto a = std::make_unique<Instance> (7);
    QueueHeld busy;

    for (const int value : {40, 41, 42})
    {
        a->pref (GlobalParamList::mouseSensitivity).setLogicalValue (value, true);
        a->list.saveConfigLater (GlobalParamList::mouseSensitivity);
    }

    const int bound = FileWriteQueueSeam::setTeardownWaitMs (50);
    const bool ended = destroyedWithin (a, generousMs, {}, [&] { busy.release(); });
    FileWriteQueueSeam::setTeardownWaitMs (bound);
    ASSERT_TRUE (FileWriteQueue::waitForAll (generousMs));

    EXPECT_TRUE (ended) << "the teardown waited past its bound";
    EXPECT_EQ (stored (temp, "mouseSensitivity"), "42");
    EXPECT_EQ (Instance (8).pref (GlobalParamList::mouseSensitivity).getValueInt(), 42);
}
