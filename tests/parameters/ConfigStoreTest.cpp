#include "ConfigStore.h"
#include "FileWriteQueue.h"
#include "HeldFileLock.h"
#include "ProductParameterTable.h"
#include "TempDataFolder.h"

#include "BDPStruct.h"
#include "support/FileModesObeyed.h"
#include "support/FullDisk.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
/** Two plug-in instances of one process, each with its own parameters and store. */
struct TwoInstances : ::testing::Test
{
    TempDataFolder temp;
    std::unique_ptr<ParamManager> paramsA = ProductParameterTable::build();
    std::unique_ptr<ParamManager> paramsB = ProductParameterTable::build();
    ConfigStore a{*paramsA, "Solvrin.conf"};
    ConfigStore b{*paramsB, "Solvrin.conf"};

    juce::File conf() const { return temp.file ("Solvrin.conf"); }

    juce::String read (ConfigStore& store, const juce::String& section, const juce::String& key)
    {
        juce::String out ("<none>");
        store.getConfigValue (section, key, out);
        return out;
    }
};

std::vector<double> snapsOf (const Parameter& p)
{
    return {p.getSnapValueArray().begin(), p.getSnapValueArray().end()};
}
} // namespace

TEST_F (TwoInstances, AValueStoredByOneIsReadByTheOtherAtOnce)
{
    storeAndWait (a, "theme", "selected", "Classic");
    EXPECT_EQ (read (b, "theme", "selected"), "Classic");

    EXPECT_TRUE (b.isConfigModified (true, true)) << "the other instance's first value is news";
    EXPECT_FALSE (b.isConfigModified (true, true));
    storeAndWait (a, "ui_scale", "scale", "1.50");
    EXPECT_EQ (read (b, "ui_scale", "scale"), "1.50");
    EXPECT_TRUE (b.isConfigModified (true, true));
    EXPECT_FALSE (b.isConfigModified (true, true));

    auto root = juce::parseXML (conf());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.50");
}

TEST_F (TwoInstances, FirstReadCreatesTheFolderButNotTheFile)
{
    juce::String out;
    EXPECT_FALSE (a.getConfigValue ("rendering", "always_highest_quality", out));
    EXPECT_TRUE (temp.dataFolder().isDirectory());
    EXPECT_FALSE (conf().exists());

    storeAndWait (a, "rendering", "always_highest_quality", "no");
    auto root = juce::parseXML (conf());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 1);
    EXPECT_EQ (root->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "no");
}

TEST_F (TwoInstances, StoringAnEqualValueWritesNothing)
{
    storeAndWait (a, "theme", "selected", "Classic");
    const auto before = conf().getLastModificationTime();
    conf().setLastModificationTime (before - juce::RelativeTime::seconds (10));
    a.syncConfigValues();
    const auto stamped = conf().getLastModificationTime();
    const int revision = ConfigStore::config_root_revision.load();

    storeAndWait (a, "theme", "selected", "Classic");
    EXPECT_EQ (conf().getLastModificationTime(), stamped);
    EXPECT_EQ (ConfigStore::config_root_revision.load(), revision);

    storeAndWait (a, "theme", "selected", "classic"); // case counts
    EXPECT_NE (conf().getLastModificationTime(), stamped);
}

// A value whose write failed is not taken for stored: chosen again, it is
// written again, and told again while the disk stays full, or while another
// process that hangs keeps the file's lock.
TEST_F (TwoInstances, AValueThatWasNotWrittenIsWrittenWhenChosenAgain)
{
    const struct
    {
        const char* what;
        ConfigFileWriter::Fault fault;
        std::function<std::shared_ptr<void>()> start;
    } spoils[] = {
        {"a full disk", ConfigFileWriter::Fault::writeFailed, [] { return std::make_shared<FullDisk>(); }},
        {"the lock kept elsewhere", ConfigFileWriter::Fault::lockTimedOut,
         [this] { return std::make_shared<HeldFileLock> (conf()); }},
    };

    const struct
    {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"a theme", "theme", "selected", "Retro"},
        {"a scale", "ui_scale", "scale", "1.50"},
        {"a shortcut key", "shortcuts", "depth_up", "87"},
    };

    ASSERT_TRUE (storeAndWait (a, "theme", "selected", "Classic"));
    ASSERT_TRUE (storeAndWait (a, "ui_scale", "scale", "1.00"));

    for (const auto& spoil : spoils)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (spoil.what) + ", " + c.what);
            ASSERT_TRUE (storeAndWait (a, c.section, c.key, "before"));
            const auto stored = conf().loadFileAsString();

            for (int attempt = 0; attempt < 2; ++attempt)
            {
                const auto failures = a.getWriteReport().lastFailure().sequence;
                const auto spoiled = spoil.start();
                EXPECT_FALSE (storeAndWait (a, c.section, c.key, c.value)) << "attempt " << attempt;
                EXPECT_GT (a.getWriteReport().lastFailure().sequence, failures) << "told, attempt " << attempt;
                EXPECT_EQ (a.getWriteReport().lastFailure().outcome.fault, spoil.fault);
                EXPECT_EQ (conf().loadFileAsString(), stored);
            }

            EXPECT_TRUE (storeAndWait (a, c.section, c.key, c.value));
            EXPECT_EQ (temp.storedConfig (c.section, c.key), juce::String (c.value));

            // What the next session reads.
            TempDataFolder::dropStoreTree();
            EXPECT_EQ (read (b, c.section, c.key), juce::String (c.value));
        }
    }
}

// The lock file is only ever a plain file of its own name in the data
// folder: what else stands there is not followed, not changed, and every
// write is refused, told for what it is.
TEST_F (TwoInstances, ALockFileThatIsNoPlainFileIsNeverFollowedAndEveryWriteIsRefused)
{
    const auto outside = temp.home().getChildFile ("outside");
    const auto lockFile = temp.file (".Solvrin.conf.lock");
    const struct
    {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"a link to a file elsewhere",
         [&]
         {
             EXPECT_TRUE (outside.replaceWithText ("someone's"));
             ::symlink (outside.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8());
         }},
        {"a link to nothing elsewhere",
         [&] { ::symlink (outside.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()); }},
        {"a folder", [&] { EXPECT_TRUE (lockFile.createDirectory()); }},
        {"a pipe", [&] { ::mkfifo (lockFile.getFullPathName().toRawUTF8(), 0600); }},
    };

    ASSERT_TRUE (storeAndWait (a, "theme", "selected", "Classic"));
    const auto stored = conf().loadFileAsString();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ::unlink (lockFile.getFullPathName().toRawUTF8());
        lockFile.deleteRecursively();
        outside.deleteFile();
        c.place();
        const bool wasOutside = outside.exists();

        EXPECT_FALSE (storeAndWait (a, "theme", "selected", "Retro"));
        const auto failure = a.getWriteReport().lastFailure();
        EXPECT_EQ (failure.outcome.fault, ConfigFileWriter::Fault::lockUnusable);
        EXPECT_EQ (ConfigFileWriter::describe (failure.outcome),
                   "Solvrin.conf's lock file .Solvrin.conf.lock can't be used");
        EXPECT_EQ (conf().loadFileAsString(), stored);
        EXPECT_EQ (outside.exists(), wasOutside);
        if (wasOutside)
        {
            EXPECT_EQ (outside.loadFileAsString(), "someone's");
        }
    }
}

TEST_F (TwoInstances, ADeletedFileStartsAgainFromAnEmptyTree)
{
    storeAndWait (a, "theme", "selected", "Classic");
    storeAndWait (a, "ui_scale", "scale", "2.00");
    conf().deleteFile();

    storeAndWait (b, "refreshRate", "fps", "60");
    auto root = juce::parseXML (conf());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 1);
    EXPECT_NE (root->getChildByName ("refreshRate"), nullptr);
}

TEST_F (TwoInstances, AFileThatIsNotOursGivesNoTreeAndIsLeftByteForByte)
{
    const struct
    {
        const char* what;
        juce::String text;
        bool loadedBefore; ///< a tree of ours was loaded before the file changed
        ConfigFileWriter::Fault fault;
    } cases[] = {
        // A document, well-formed, that the reading gate refuses (a file cut
        // short is set aside instead: SetAsideTest).
        {"a document with a DTD", "<!DOCTYPE QuillonBraeLabs><QuillonBraeLabs><theme selected=\"Cla\"/></QuillonBraeLabs>",
         false, ConfigFileWriter::Fault::fileUnreadable},
        {"a document of another kind", "<?xml version=\"1.0\"?><html><body/></html>", false,
         ConfigFileWriter::Fault::foreignDocument},
        {"a document of another kind in place of ours", "<?xml version=\"1.0\"?><html><body/></html>", true,
         ConfigFileWriter::Fault::foreignDocument},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder::dropStoreTree();
        temp.dataFolder().createDirectory();
        conf().deleteFile();

        if (c.loadedBefore)
        {
            ASSERT_TRUE (storeAndWait (a, "theme", "selected", "Classic"));
            conf().replaceWithText (c.text);
            conf().setLastModificationTime (conf().getLastModificationTime() + juce::RelativeTime::seconds (5));
        }
        else
        {
            conf().replaceWithText (c.text);
        }

        juce::String out ("kept");
        if (!c.loadedBefore)
        {
            EXPECT_FALSE (a.getConfigValue ("theme", "selected", out));
        }

        EXPECT_FALSE (storeAndWait (a, "theme", "selected", "Dark"));
        EXPECT_EQ (a.getWriteReport().lastFailure().outcome.fault, c.fault);
        EXPECT_EQ (a.getWriteReport().lastFailure().outcome.file, conf());
        EXPECT_EQ (ConfigStore::config_root, nullptr);
        EXPECT_FALSE (b.getConfigValue ("theme", "selected", out));
        EXPECT_EQ (out, "kept");
        EXPECT_EQ (conf().loadFileAsString(), c.text);
    }
}

// A file refused as it stands (up to the reader's whole size read each time)
// is read again only once it changes: an editor looks up dozens of settings as
// it opens, and ticks on. A mode put right, which leaves the file's time, is
// such a change.
TEST_F (TwoInstances, AFileRefusedAsItStandsIsReadAgainOnlyOnceItChanges)
{
    FileModesObeyed modes;
    ASSERT_TRUE (modes.obeyed());
    temp.dataFolder().createDirectory();
    const juce::String good = "<QuillonBraeLabs><theme selected=\"Copper\"/></QuillonBraeLabs>";
    ASSERT_TRUE (conf().replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE QuillonBraeLabs>" + good));

    // Every opening of the file, by anyone (with the closings between, so
    // that inotify does not fold the openings into one).
    const int watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watch, 0);
    const auto countOpenings = [watch]
    {
        int n = 0;
        alignas (inotify_event) char events[4096];
        for (ssize_t got; (got = ::read (watch, events, sizeof (events))) > 0;)
            for (ssize_t at = 0; at < got; at += (ssize_t) sizeof (inotify_event) + ((inotify_event*) (events + at))->len)
                n += (((inotify_event*) (events + at))->mask & IN_OPEN) != 0;
        return n;
    };
    const auto lookAround = [&]
    {
        for (int i = 0; i < 50; ++i)
        {
            read (i % 2 == 0 ? a : b, "theme", "selected");
            b.isConfigModified (true, false);
        }
    };
    ASSERT_GE (::inotify_add_watch (watch, conf().getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE_NOWRITE), 0);

    lookAround();
    EXPECT_EQ (read (a, "theme", "selected"), "<none>");
    EXPECT_EQ (countOpenings(), 1);
    EXPECT_FALSE (storeAndWait (a, "theme", "selected", "Dark"));
    EXPECT_EQ (a.getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::fileUnreadable);

    // The document whole, but no one may read it: refused again, once.
    {
        const auto time = conf().getLastModificationTime();
        ASSERT_TRUE (conf().replaceWithText (good));
        ASSERT_TRUE (conf().setLastModificationTime (time));
        ASSERT_EQ (::chmod (conf().getFullPathName().toRawUTF8(), 0), 0);
    }
    lookAround();
    EXPECT_EQ (read (b, "theme", "selected"), "<none>");

    ASSERT_EQ (::chmod (conf().getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (read (a, "theme", "selected"), "Copper");
    EXPECT_EQ (read (b, "theme", "selected"), "Copper");
    ::close (watch);
}

// A value chosen while the file is sound is still on its way to it when
// another program puts a document there that the store cannot use (bytes
// that are no document at all are set aside instead: SetAsideTest) and an
// editor's look finds it so: the value goes with the tree, and its store is
// told it was not stored.
TEST_F (TwoInstances, AValueOnItsWayWhenTheFileTurnsUnreadableIsToldNotStored)
{
    ASSERT_TRUE (storeAndWait (a, "theme", "selected", "Classic"));
    const auto failures = a.getWriteReport().lastFailure().sequence;

    // The queue kept busy (the gate is the job's own) until the look is done.
    const auto gate = std::make_shared<juce::WaitableEvent>();
    FileWriteQueue::post ([gate] { gate->wait (30000); });
    a.setConfigValue ("theme", "selected", "Dark");
    const juce::String refused = "<!DOCTYPE QuillonBraeLabs><QuillonBraeLabs><theme selected=\"Cla\"/></QuillonBraeLabs>";
    ASSERT_TRUE (conf().replaceWithText (refused));
    b.syncConfigValues();
    gate->signal();
    ASSERT_TRUE (FileWriteQueue::waitForAll (30000));

    EXPECT_GT (a.getWriteReport().lastFailure().sequence, failures) << "the value dropped untold";
    EXPECT_EQ (a.getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::fileUnreadable);
    EXPECT_EQ (conf().loadFileAsString(), refused) << "the file left as it is";
}

TEST_F (TwoInstances, ChangesFromOutsideAreSeenAfterTheTreeIsDroppedOrTheFileMoves)
{
    storeAndWait (a, "theme", "selected", "Classic");

    // Another process rewrites the file.
    ParamManager::setConfigValue_slow ("Solvrin.conf", "theme", "selected", "Dark");
    conf().setLastModificationTime (conf().getLastModificationTime() + juce::RelativeTime::seconds (5));
    EXPECT_EQ (read (a, "theme", "selected"), "Classic"); // the tree is not compared with the file on reads

    EXPECT_TRUE (b.isConfigModified (true, false));
    EXPECT_EQ (read (a, "theme", "selected"), "Dark");

    ParamManager::setConfigValue_slow ("Solvrin.conf", "theme", "selected", "Light");
    a.cleanupLastInstance();
    EXPECT_EQ (read (b, "theme", "selected"), "Light");
}

TEST_F (TwoInstances, AlternativeKeyIsANameNotADefault)
{
    storeAndWait (a, "ui_scale", "legacy_scale", "1.25");
    juce::String out;
    EXPECT_TRUE (b.getConfigValue ("ui_scale", "scale", "legacy_scale", out));
    EXPECT_EQ (out, "1.25");
    EXPECT_FALSE (b.getConfigValue ("ui_scale", "scale", "", out));
}

TEST_F (TwoInstances, SnapOverridesReplaceTheGivenListButNotTheKnobMap)
{
    storeAndWait (a, ConfigStore::SNAP_SECTION, "knob_depth_param", "0,6,12");
    storeAndWait (a, ConfigStore::SNAP_SECTION, "knob_freq_param", "100,1k");
    ProductParameterTable::registerKnobMaps (a);

    EXPECT_EQ (snapsOf (*(*paramsA)[BDP.depth]), (std::vector<double>{0, 6, 12, 20}));
    EXPECT_EQ (snapsOf (*(*paramsA)[BDP.freq]), (std::vector<double>{50, 100, 1000, 12000}));
    EXPECT_EQ ((*paramsA)[BDP.freq]->getInterpolationMap().points.size(), 21u);

    // An empty stored list counts as present.
    storeAndWait (b, ConfigStore::SNAP_SECTION, "knob_depth_param", "");
    b.setSnapValues (BDP.depth, ProductParameterTable::depthSnap, true);
    EXPECT_EQ (snapsOf (*(*paramsB)[BDP.depth]), (std::vector<double>{20}));

    b.setSnapValues (BDP.depth, "5", false);
    EXPECT_EQ (snapsOf (*(*paramsB)[BDP.depth]), (std::vector<double>{0, 5, 20}));
}

TEST_F (TwoInstances, AnEndlessSnapRangeInTheFileIsIgnoredAtLoad)
{
    for (const char* bad : {":0:20:-1", ":0:20:0.0000001", ":0:20:-5S"})
    {
        storeAndWait (a, ConfigStore::SNAP_SECTION, "knob_depth_param", bad);
        auto fresh = ProductParameterTable::build();
        ConfigStore store (*fresh, "Solvrin.conf");
        const auto automatic = snapsOf (*(*fresh)[BDP.depth]);
        store.setSnapValues (BDP.depth, ProductParameterTable::depthSnap, true);
        EXPECT_EQ (snapsOf (*(*fresh)[BDP.depth]), automatic) << bad;
    }
}

TEST_F (TwoInstances, DumpWritesSnapListsWithoutOverwritingStoredOnes)
{
    ProductParameterTable::registerKnobMaps (a);
    storeAndWait (a, ConfigStore::SNAP_SECTION, "knob_depth_param", "1,2");
    a.dumpSnapValues (false);

    EXPECT_EQ (read (b, ConfigStore::SNAP_SECTION, "knob_depth_param"), "1,2");
    EXPECT_EQ (read (b, ConfigStore::SNAP_SECTION, "knob_q_param"), (*paramsA)[BDP.q]->getSnapValues());

    a.dumpSnapValues (true);
    EXPECT_EQ (read (b, ConfigStore::SNAP_SECTION, "knob_depth_param"), (*paramsA)[BDP.depth]->getSnapValues());
}

// The two process-wide locks were once taken in opposite orders by a reload
// (tree lock, then file lock) and by a snap override (file lock, then tree
// lock). Both paths run here from two threads; with the old order they
// deadlock within a few iterations, and the watchdog ends the process.
TEST_F (TwoInstances, ReloadAndSnapOverrideFromTwoThreadsNeverDeadlock)
{
    storeAndWait (a, ConfigStore::SNAP_SECTION, "knob_depth_param", "0,10");
    constexpr int iterations = 2000;
    std::atomic<int> running{2};
    juce::WaitableEvent bothDone;

    auto finish = [&]
    {
        if (--running == 0)
            bothDone.signal();
    };

    std::thread reloader (
        [&]
        {
            for (int i = 0; i < iterations; ++i)
            {
                a.cleanupLastInstance();
                juce::String out;
                a.getConfigValue (ConfigStore::SNAP_SECTION, "knob_depth_param", out);
                a.isConfigModified (true, false);
            }

            finish();
        });

    std::thread snapper (
        [&]
        {
            for (int i = 0; i < iterations; ++i)
            {
                b.setSnapValues (BDP.depth, ProductParameterTable::depthSnap, true);

                if (i % 50 == 0)
                    storeAndWait (b, "counter", "i", juce::String (i));
            }

            finish();
        });

    if (!bothDone.wait (60000))
    {
        std::fprintf (stderr, "Configuration store deadlocked\n");
        std::_Exit (1); // the stuck threads cannot be joined
    }

    reloader.join();
    snapper.join();
    EXPECT_EQ (read (a, "counter", "i"), juce::String (iterations - 50));
}
