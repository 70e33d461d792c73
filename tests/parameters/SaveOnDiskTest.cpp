#include "PresetTestSupport.h"

#include "ConfigFileNames.h"
#include "ConfigFileReader.h"
#include "FileWriteQueue.h"
#include "GlobalParamList.h"
#include "LoadProblems.h"
#include "support/DiskFaults.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace PresetTestSupport;

// A save told stored survives a power cut: the document's data reach the
// disk before its rename makes it the file, and every rename is followed by
// its folder's entries (a rename over the file is a change of the folder
// too, which the file system commits seconds later). What a power cut may
// still leave of a file written by another program, a file of no bytes,
// holds nothing to keep: it is read as absent and written anew.
namespace
{
/** The steps of every write, in order, as the disk sees them. */
class DiskSteps
{
public:
    DiskSteps()
        : previousSync (ConfigFileWriter::setSyncCall (&sync)), previousRename (ConfigFileWriter::setBeforeRename (&rename))
    {
        const std::lock_guard<std::mutex> hold (mutex);
        steps.clear();
        failData = false;
        folderError = 0;
    }

    ~DiskSteps()
    {
        ConfigFileWriter::setSyncCall (previousSync);
        ConfigFileWriter::setBeforeRename (previousRename);
    }

    /** Each step: "data <file name>", "rename <file name> over <name>", "folder <folder name>". */
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return std::exchange (steps, {});
    }

    /** From now on a document's sync fails as a disk's I/O error does. */
    static void failDataSyncs() { failData = true; }

    /** From now on a folder's sync fails with the error (EIO: a disk error;
        EINVAL: a file system that cannot sync a folder). */
    static void failFolderSyncs (int error) { folderError = error; }

private:
    static std::string nameOf (int fd)
    {
        char path[PATH_MAX] = {};
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);
        const std::string full (path, (size_t) std::max<ssize_t> (0, length));
        return full.substr (full.find_last_of ('/') + 1);
    }

    static int sync (int fd, ConfigFileWriter::Synced what)
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            steps.push_back ((what == ConfigFileWriter::Synced::document ? "data " : "folder ") + nameOf (fd));
        }

        if (what == ConfigFileWriter::Synced::document && failData)
        {
            errno = EIO;
            return -1;
        }

        if (what == ConfigFileWriter::Synced::folder && folderError != 0)
        {
            errno = folderError;
            return -1;
        }

        return what == ConfigFileWriter::Synced::document ? ::fdatasync (fd) : ::fsync (fd);
    }

    static void rename (const juce::File& temporary, const juce::File& file)
    {
        const std::lock_guard<std::mutex> hold (mutex);
        steps.push_back ("rename " + temporary.getFileName().toStdString() + " over " + file.getFileName().toStdString());
    }

    static inline std::mutex mutex;
    static inline std::vector<std::string> steps;
    static inline std::atomic<bool> failData { false };
    static inline std::atomic<int> folderError { 0 };

    ConfigFileWriter::SyncCall previousSync;
    ConfigFileWriter::BeforeRename previousRename;
};

/** One instance's three kinds of write, each as the editor starts it and
    waited for: true when it was told stored. */
struct Instance
{
    std::unique_ptr<UberParamManager> front = buildFront();
    GlobalParamList shared{GlobalParamList::numSharedPreferences};
    int changes = 0;

    Instance()
    {
        shared.addSharedPreferences (7);
        shared.commit();
    }

    void bindShared() { shared.setConfigFileName ("global.conf"); }
};

struct Write
{
    const char* what;
    const char* file;
    std::function<bool (Instance&)> write;
};

const Write writes[] = {
    {"a setting", "Solvrin.conf",
     [] (Instance& i) { return storeAndWait (*i.front, "theme", "selected", "T" + juce::String (++i.changes)); }},
    {"a new user preset", "Solvrin.conf",
     [] (Instance& i) { return i.front->saveCurrentPresetAsNewUserFromUI ("P" + juce::String (++i.changes)); }},
    {"a shared preference", "global.conf",
     [] (Instance& i)
     {
         // The failures told so far, before the save is posted: one it
         // tells may come before this thread looks again.
         const auto told = i.shared.getWriteReport().lastFailure().sequence;
         auto& p = *i.shared[GlobalParamList::mouseSensitivity];
         p.setLogicalValue (1 + (++i.changes % 200), true);
         i.shared.saveConfigLater (GlobalParamList::mouseSensitivity);
         return FileWriteQueue::waitForAll() && i.shared.getWriteReport().lastFailure().sequence == told;
     }},
};

bool isTemporaryOf (const std::string& name, const char* file)
{
    return ConfigFileNames::isTemporaryOf (juce::String (name), file);
}
} // namespace

TEST (SaveOnDisk, TheDataReachTheDiskBeforeTheRenameAndTheFolderAfterEveryRename)
{
    for (const auto& w : writes)
    {
        SCOPED_TRACE (w.what);
        TempDataFolder temp;
        Instance instance;
        const std::string file = w.file;

        {
            // The first save: no file there yet (the shared list, bound to
            // its file, makes it as it is bound).
            DiskSteps disk;
            if (juce::String (w.file) == "global.conf")
                instance.bindShared();
            else
                ASSERT_TRUE (w.write (instance));

            const auto steps = disk.take();
            ASSERT_EQ (steps.size(), 4u) << ::testing::PrintToString (steps);
            EXPECT_EQ (steps[0].rfind ("data ", 0), 0u);
            EXPECT_TRUE (isTemporaryOf (steps[0].substr (5), w.file)) << steps[0];
            EXPECT_EQ (steps[1], "rename " + steps[0].substr (5) + " over " + file) << "synced, then renamed";
            EXPECT_EQ (steps[2], "folder " + temp.dataFolder().getFileName().toStdString());
            EXPECT_EQ (steps[3], "folder " + temp.dataFolder().getParentDirectory().getFileName().toStdString())
                << "the folder's own entry, the folder may be as new as the file";
        }

        if (juce::String (w.file) != "global.conf")
            instance.bindShared();

        {
            // A save over the file: the new name is a change of the folder
            // too, which reaches the disk only when the file system next
            // commits; until then a power cut brings back the old file.
            DiskSteps disk;
            ASSERT_TRUE (w.write (instance));
            const auto steps = disk.take();
            ASSERT_EQ (steps.size(), 3u) << ::testing::PrintToString (steps);
            EXPECT_TRUE (isTemporaryOf (steps[0].substr (5), w.file)) << steps[0];
            EXPECT_EQ (steps[0].rfind ("data ", 0), 0u);
            EXPECT_EQ (steps[1], "rename " + steps[0].substr (5) + " over " + file);
            EXPECT_EQ (steps[2], "folder " + temp.dataFolder().getFileName().toStdString()) << "synced after the rename";
        }

        {
            // A disk that cannot take the data: nothing renamed, the file as
            // it was, no copy left behind, and told for what it is.
            const auto before = temp.file (w.file).loadFileAsString();
            DiskSteps disk;
            DiskSteps::failDataSyncs();
            EXPECT_FALSE (w.write (instance));
            const auto steps = disk.take();
            ASSERT_EQ (steps.size(), 1u) << ::testing::PrintToString (steps);
            EXPECT_EQ (steps[0].rfind ("data ", 0), 0u);
            EXPECT_EQ (temp.file (w.file).loadFileAsString(), before);
            EXPECT_EQ (temp.dataFolder().getNumberOfChildFiles (juce::File::findFiles, "*temp*"), 0);
            const auto& report = juce::String (w.file) == "global.conf" ? instance.shared.getWriteReport()
                                                                         : instance.front->getWriteReport();
            EXPECT_EQ (report.lastFailure().outcome.fault, ConfigFileWriter::Fault::ioError);
            EXPECT_EQ (ConfigFileWriter::describe (report.lastFailure().outcome),
                       "the disk reported an error storing " + juce::String (w.file));
        }
    }
}

// The folder's sync after the rename is part of the write: one that fails
// (an I/O error) is not told stored, since the new name may not last, but
// as what it is: the file holds the new document; a file system that cannot
// sync a folder at all (EINVAL) stores as well as it can, and the write is
// stored.
TEST (SaveOnDisk, AFolderSyncThatFailsIsNotStoredAndOneTheFileSystemCannotDoIsNone)
{
    const struct
    {
        const char* what;
        int error;
        bool stored;
    } syncs[] = {
        {"an I/O error", EIO, false},
        {"a file system that cannot sync a folder", EINVAL, true},
    };

    for (const auto& w : writes)
    {
        for (const auto& sync : syncs)
        {
            for (const bool first : {true, false})
            {
                const bool shared = juce::String (w.file) == "global.conf";

                // The shared file is first made as its list is bound, told to no one.
                if (first && shared)
                    continue;

                SCOPED_TRACE (juce::String (w.what) + ", " + sync.what + (first ? ", the first save" : ", a save over the file"));
                TempDataFolder temp;
                Instance instance;

                if (!first)
                {
                    instance.bindShared();
                    ASSERT_TRUE (w.write (instance));
                }

                DiskSteps disk;
                DiskSteps::failFolderSyncs (sync.error);
                const auto& report = shared ? instance.shared.getWriteReport() : instance.front->getWriteReport();
                const auto told = report.lastFailure().sequence;

                EXPECT_EQ (w.write (instance), sync.stored);

                const auto steps = disk.take();
                ASSERT_GE (steps.size(), 3u) << ::testing::PrintToString (steps);
                EXPECT_EQ (steps[2], "folder " + temp.dataFolder().getFileName().toStdString());

                if (sync.stored)
                {
                    EXPECT_EQ (report.lastFailure().sequence, told);
                }
                else
                {
                    ASSERT_NE (report.lastFailure().sequence, told) << "told stored";
                    EXPECT_EQ (report.lastFailure().outcome.fault, ConfigFileWriter::Fault::ioError);
                    EXPECT_TRUE (report.lastFailure().outcome.notOnDisk) << "in the file";
                }

                // Never half a document, nor a copy left behind.
                EXPECT_TRUE (ConfigFileReader::read (temp.file (w.file)).isDocument());
                EXPECT_EQ (temp.dataFolder().getNumberOfChildFiles (juce::File::findFiles, "*temp*"), 0);
            }
        }
    }
}

TEST (SaveOnDisk, AFileOfNoBytesHoldsNothingToKeepAndIsWrittenAnew)
{
    const struct
    {
        const char* what;
        const char* bytes; ///< what stands at the file's name before the save
        bool writtenAnew;
    } contents[] = {
        {"a file of no bytes, as a power cut leaves one", "", true},
        // (A file cut in its text is set aside, and a new one written: SetAsideTest.)
        {"a document the reading gate refuses, kept as it is",
         "<!DOCTYPE QuillonBraeLabs><QuillonBraeLabs><theme selected=\"a\"/></QuillonBraeLabs>", false},
    };

    for (const auto& w : writes)
    {
        for (const auto& c : contents)
        {
            SCOPED_TRACE (juce::String (w.what) + ", " + c.what);
            TempDataFolder temp;
            ASSERT_TRUE (temp.dataFolder().createDirectory());
            const auto file = temp.file (w.file);
            ASSERT_TRUE (file.replaceWithText (c.bytes));
            while (LoadProblems::takeUntold().has_value())
            {
            }

            Instance instance;
            instance.bindShared();

            if (juce::String (w.file) == "global.conf")
            {
                // Bound to its file, the list reads it; one of no bytes is
                // made anew with every preference at once.
                EXPECT_EQ (file.getSize() > 0 && ConfigFileReader::read (file).isDocument(), c.writtenAnew);
            }

            EXPECT_EQ (w.write (instance), c.writtenAnew);
            EXPECT_EQ (ConfigFileReader::read (file).isDocument(), c.writtenAnew);

            if (c.writtenAnew)
            {
                EXPECT_FALSE (LoadProblems::takeUntold().has_value()) << "nothing to tell of a file of no bytes";
            }
            else
            {
                EXPECT_EQ (file.loadFileAsString(), c.bytes) << "left as it is";
            }
        }
    }
}

namespace
{
/** What the shared files hold and what an instance shows of them, in one
    line each, for the two to be compared: the user presets listed (by slot
    and name) and "Default" stored or not, a setting, a shared preference. */
struct Seen
{
    juce::String presets, setting, shared;

    bool operator== (const Seen& other) const
    {
        return presets == other.presets && setting == other.setting && shared == other.shared;
    }
};

void PrintTo (const Seen& seen, std::ostream* os)
{
    *os << "presets {" << seen.presets << "}, theme " << seen.setting << ", mouseSensitivity " << seen.shared;
}

/** What an instance lists and holds. */
Seen seenBy (Instance& i)
{
    Seen seen;
    const auto view = i.front->takePresetView (false, true);

    for (const auto& [index, name] : view.listed)
        if (index >= i.front->getParamManager().num_factory_presets)
            seen.presets << index << " " << name << "; ";

    seen.presets << (view.defaultStored ? "Default stored" : "Default as shipped");
    i.front->getConfigValue ("theme", "selected", seen.setting);
    seen.shared = i.shared[GlobalParamList::mouseSensitivity]->getValueText();
    return seen;
}

/** What the files hold, read as a next load reads them: a new instance. A
    new instance reads the user slots alone (a stored "Default" comes with a
    host's state): that one is read from the file. */
Seen seenByTheNextLoad (const TempDataFolder& temp)
{
    TempDataFolder::dropStoreTree();
    Instance next;
    next.bindShared();
    next.front->refreshUserPresetsFromFile();
    auto seen = seenBy (next);

    bool defaultStored = false;
    const auto root = juce::parseXML (temp.file ("Solvrin.conf"));
    if (const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr)
        for (const auto* entry : presets->getChildWithTagNameIterator ("preset"))
            defaultStored =
                defaultStored || (entry->getIntAttribute ("_No_") == 1 && !entry->getBoolAttribute ("_Deleted_"));

    seen.presets = seen.presets.upToLastOccurrenceOf ("Default", false, false) +
                   (defaultStored ? "Default stored" : "Default as shipped");
    return seen;
}
} // namespace

// A document renamed into its file's place whose folder's sync then fails
// (an I/O error, a full disk or quota, a file system turned read-only) is
// what the file holds and every reader finds: the instance takes it in as
// written, and tells it for what it is, so that what it lists, the file and
// the next load agree; the same click again neither stores a second preset
// of the name nor is refused as another instance's change.
TEST (SaveOnDisk, AWriteInPlaceWhoseFolderSyncFailsIsTakenInAsTheFileHoldsItAndToldForItsCause)
{
    const struct
    {
        const char* what;
        int error;
        ConfigFileWriter::Fault told;
    } errors[] = {
        {"EIO", EIO, ConfigFileWriter::Fault::ioError},
        {"ENOSPC", ENOSPC, ConfigFileWriter::Fault::writeFailed},
        {"EDQUOT", EDQUOT, ConfigFileWriter::Fault::writeFailed},
        {"EROFS", EROFS, ConfigFileWriter::Fault::ioError},
    };

    const auto depth = [] (Instance& i, double value)
    {
        auto& p = *i.front->getParamManager()[3];
        i.front->changeParameterFromUI (3, (float)p.logicalToNormalized (value));
    };

    const struct
    {
        const char* what;
        bool shared; ///< a write of global.conf
        std::function<void (Instance&)> write;
        std::function<bool (Instance&)> retry; ///< the same click again: true when it goes ahead as it should
    } calls[] = {
        {"Save As New", false, [] (Instance& i) { i.front->saveCurrentPresetAsNewUserFromUI ("Fresh"); },
         [] (Instance& i) { return i.front->isPresetNameTaken ("fresh", true); }},
        {"overwrite", false,
         [&] (Instance& i)
         {
             depth (i, 9.0);
             i.front->overwriteCurrentUserPresetFromUI ("Kept");
         },
         [&] (Instance& i)
         {
             depth (i, 7.0);
             return i.front->overwriteCurrentUserPresetFromUI ("Kept");
         }},
        {"rename", false, [] (Instance& i) { i.front->overwriteCurrentUserPresetFromUI ("Renamed"); },
         [] (Instance& i) { return i.front->overwriteCurrentUserPresetFromUI ("Again"); }},
        {"delete", false, [] (Instance& i) { i.front->deleteCurrentUserPreset(); },
         [] (Instance& i) { return !i.front->isPresetNameTaken ("Kept", false); }},
        {"Save As Default", false,
         [&] (Instance& i)
         {
             depth (i, 9.0);
             i.front->saveCurrentPresetAsDefaultFromUI();
         },
         [&] (Instance& i)
         {
             depth (i, 7.0);
             return i.front->saveCurrentPresetAsDefaultFromUI();
         }},
        {"revert default", false, [] (Instance& i) { i.front->revertDefaultPresetFromUI(); },
         [] (Instance& i) { return !i.front->takePresetView (false, false).defaultStored; }},
        {"a setting", false,
         [] (Instance& i)
         {
             i.front->setConfigValue ("theme", "selected", "Retro");
             FileWriteQueue::waitForAll();
         },
         [] (Instance& i) { return storeAndWait (*i.front, "theme", "selected", "Copper"); }},
        {"a shared preference", true,
         [] (Instance& i)
         {
             i.shared[GlobalParamList::mouseSensitivity]->setLogicalValue (150, true);
             i.shared.saveConfigLater (GlobalParamList::mouseSensitivity);
             FileWriteQueue::waitForAll();
             i.shared.idleCheck();
         },
         [] (Instance& i)
         {
             i.shared[GlobalParamList::mouseSensitivity]->setLogicalValue (120, true);
             return i.shared.saveConfig (GlobalParamList::mouseSensitivity);
         }},
    };

    for (const auto& call : calls)
    {
        for (const auto& e : errors)
        {
            SCOPED_TRACE (juce::String (call.what) + ", the folder's sync failing with " + e.what);
            TempDataFolder temp;
            Instance i;
            i.bindShared();

            // Stored before: "Kept" (current), "Default" of our own, a theme.
            const int kept = i.front->getParamManager().num_factory_presets;
            ASSERT_TRUE (i.front->saveCurrentFactoryPresetAsUserFromUI (kept, "Kept"));
            ASSERT_TRUE (i.front->saveCurrentPresetAsDefaultFromUI());
            i.front->selectPresetFromUI (kept);
            ASSERT_TRUE (storeAndWait (*i.front, "theme", "selected", "Nordic"));
            ASSERT_EQ (seenBy (i), seenByTheNextLoad (temp));
            const auto& report = call.shared ? i.shared.getWriteReport() : i.front->getWriteReport();
            const auto toldBefore = report.lastFailure().sequence;

            {
                DiskFaults::FolderSyncFails failing (e.error);
                call.write (i);
                ASSERT_TRUE (FileWriteQueue::waitForAll());
            }

            // Told once, for its cause.
            const auto told = report.lastFailure();
            ASSERT_NE (told.sequence, toldBefore) << "told stored";
            EXPECT_EQ (told.outcome.fault, e.told);

            // What the instance shows is what the file holds, and what the next load finds.
            EXPECT_EQ (seenBy (i), seenByTheNextLoad (temp));

            // The same click again.
            EXPECT_TRUE (call.retry (i));
            EXPECT_EQ (seenBy (i), seenByTheNextLoad (temp));
        }
    }
}

// A read the disk fails (an I/O error) says nothing of what the file holds:
// each reader of the shared files tells it once, in those words, and reads
// the file again at its next look, however its stamp stands.
TEST (SaveOnDisk, AReadTheDiskFailsIsToldOnceAndTheNextLookReadsTheFileAgain)
{
    const struct
    {
        const char* what;
        const char* file;
        std::function<juce::String (Instance&)> look; ///< what the reader finds in the file
    } readers[] = {
        {"the user presets", "Solvrin.conf",
         [] (Instance& i)
         {
             i.front->refreshUserPresetsFromFile();
             return seenBy (i).presets;
         }},
        {"the configuration store", "Solvrin.conf",
         [] (Instance& i)
         {
             juce::String theme;
             i.front->getConfigValue ("theme", "selected", theme);
             return theme;
         }},
        {"the shared preferences", "global.conf",
         [] (Instance& i)
         {
             i.shared.idleCheck();
             return i.shared[GlobalParamList::mouseSensitivity]->getValueText();
         }},
    };

    for (const auto& r : readers)
    {
        SCOPED_TRACE (r.what);
        TempDataFolder temp;
        juce::String stored;

        {
            Instance writer;
            writer.bindShared();
            ASSERT_TRUE (writer.front->saveCurrentFactoryPresetAsUserFromUI (
                writer.front->getParamManager().num_factory_presets, "Kept"));
            ASSERT_TRUE (storeAndWait (*writer.front, "theme", "selected", "Nordic"));
            writer.shared[GlobalParamList::mouseSensitivity]->setLogicalValue (150, true);
            ASSERT_TRUE (writer.shared.saveConfig (GlobalParamList::mouseSensitivity));
            stored = r.look (writer);
        }

        TempDataFolder::dropStoreTree();
        while (LoadProblems::takeUntold().has_value())
        {
        }

        juce::int64 now = 1'000'000;
        Instance i;
        i.shared.setClock ([&now] { return now; });

        {
            // The first read of the file fails (its first look: the shared
            // list's as it is bound, the others' here).
            DiskFaults::ReadFails failing (r.file, 1);
            i.bindShared();

            if (juce::String (r.file) != "global.conf")
                r.look (i);

            ASSERT_GE (failing.reads(), 1);
        }

        const auto problem = LoadProblems::takeUntold();
        EXPECT_EQ (problem.has_value() ? problem->reason : juce::String ("<nothing told>"),
                   juce::String (r.file) + " can't be read (the disk reported an error)");

        // The next look, the file unchanged.
        now += 1000;
        EXPECT_EQ (r.look (i), stored);
        EXPECT_FALSE (LoadProblems::takeUntold().has_value()) << "told once";
    }
}
