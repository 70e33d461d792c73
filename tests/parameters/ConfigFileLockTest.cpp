#include "ConfigFileLock.h"
#include "ConfigFileNames.h"
#include "ConfigStore.h"
#include "GlobalParamList.h"
#include "HeldFileLock.h"
#include "ImportStaging.h"
#include "LocksUnavailable.h"
#include "ProductParameterTable.h"
#include "TempDataFolder.h"

#include "support/FileModesObeyed.h"
#include "support/NoReplaceUnsupported.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The lock every process takes around a read, change and write of a
// configuration file, as its writers meet it: the configuration store
// ("Solvrin.conf") and the shared preferences ("global.conf").
namespace
{
/** The product's store and one instance's shared preferences, in a data folder of their own. */
struct Writers : ::testing::Test
{
    TempDataFolder temp;
    std::unique_ptr<ParamManager> params = ProductParameterTable::build();
    ConfigStore store{*params, "Solvrin.conf"};
    GlobalParamList shared{GlobalParamList::numSharedPreferences};
    int changes = 0;

    Writers()
    {
        shared.addSharedPreferences (7);
        shared.commit();
        shared.setConfigFileName ("global.conf");
    }

    juce::String bytesOf (const char* name) const { return temp.file (name).loadFileAsString(); }
};

/** One write of each file, as the user starts it; what it came to. */
struct FileWrite
{
    const char* name;
    std::function<bool (Writers&)> write;
    std::function<ConfigFileWriter::Outcome (Writers&)> told;
};

const FileWrite files[] = {
    {"Solvrin.conf",
     [] (Writers& w) { return storeAndWait (w.store, "theme", "selected", "T" + juce::String (++w.changes)); },
     [] (Writers& w) { return w.store.getWriteReport().lastFailure().outcome; }},
    {"global.conf",
     [] (Writers& w)
     {
         auto& p = *w.shared[GlobalParamList::mouseSensitivity];
         p.setLogicalValue (1 + (++w.changes % 200), true);
         return w.shared.saveConfig (GlobalParamList::mouseSensitivity);
     },
     [] (Writers& w) { return w.shared.getWriteReport().lastFailure().outcome; }},
};

/** Writers wait for a lock held elsewhere this long while it lives. */
struct ShortWait
{
    ShortWait() : previous (ConfigFileLock::setMaxWait (200)) {}
    ~ShortWait() { ConfigFileLock::setMaxWait (previous); }
    int previous;
};

/** Replaces the lock call while it lives. */
struct LockCallReplaced
{
    explicit LockCallReplaced (ConfigFileLock::LockCall call) : previous (ConfigFileLock::setLockCall (call)) {}
    ~LockCallReplaced() { ConfigFileLock::setLockCall (previous); }
    ConfigFileLock::LockCall previous;
};

/** Between a writer's opening of the lock file and its lock, another program
    removes the lock file and another writer makes a new one and locks it. */
struct RemovalBeforeLock
{
    static inline juce::File file;
    static inline std::unique_ptr<HeldFileLock> other;

    static int lock (int fd, int operation)
    {
        if (other == nullptr)
        {
            ::unlink (file.getSiblingFile (ConfigFileLock::lockFileName (file.getFileName())).getFullPathName().toRawUTF8());
            other = std::make_unique<HeldFileLock> (file);
        }

        return ::flock (fd, operation);
    }
};

/** While it lives, the temporary of every write vanishes right before its
    rename, as when another writer whose lock file was made anew takes it
    for stale, or a cleaner goes through the folder. */
struct TemporaryRemovedBeforeRename
{
    TemporaryRemovedBeforeRename() : previous (ConfigFileWriter::setBeforeRename (&remove)) {}
    ~TemporaryRemovedBeforeRename() { ConfigFileWriter::setBeforeRename (previous); }

    static void remove (const juce::File& temporary, const juce::File&)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
    }

    ConfigFileWriter::BeforeRename previous;
};

/** A temporary of a write of `name` as a process killed mid-write leaves it, a minute old. */
juce::File staleTemporaryOf (const TempDataFolder& temp, const juce::String& name)
{
    const auto file = temp.file (name.upToLastOccurrenceOf (".", false, false) + "_temp5eed.conf");
    EXPECT_TRUE (file.replaceWithText ("<QuillonBraeLabs><cut"));
    EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (60)));
    return file;
}
} // namespace

// A lock file removed (by a cleaner, a user, an import's swap) between a
// writer's opening of it and its lock: the lock taken on the removed file
// excludes no one, since the next writer makes a new one. The writer takes
// the one at the name, and waits for whoever holds it.
TEST_F (Writers, ALockFileRemovedBeforeItWasLockedIsTakenAgainAtItsName)
{
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        ASSERT_TRUE (f.write (*this));
        const auto stored = bytesOf (f.name);

        {
            const ShortWait shortWait;
            RemovalBeforeLock::file = temp.file (f.name);
            const LockCallReplaced replaced (&RemovalBeforeLock::lock);
            EXPECT_FALSE (f.write (*this)) << "written while another writer held the lock";
            ASSERT_NE (RemovalBeforeLock::other, nullptr);
            EXPECT_TRUE (RemovalBeforeLock::other->isHeld());
            EXPECT_EQ (f.told (*this).fault, ConfigFileWriter::Fault::lockTimedOut);
            EXPECT_EQ (bytesOf (f.name), stored);
            RemovalBeforeLock::other.reset();
        }

        EXPECT_TRUE (f.write (*this)) << "the other writer is done";
        EXPECT_NE (bytesOf (f.name), stored);
    }
}

// A lock file removed while its lock is held (by a cleaner, a user): the
// lock excludes no one from then on, and another writer may store under a
// lock file of the name made anew. The write checks its lock right before
// its rename: it lands only on the file as it was when its lock was taken,
// and is refused otherwise, told for what it is, the other's write kept.
TEST_F (Writers, AWriteWhoseLockFileWasRemovedLandsOnlyOnTheFileAsItWasLocked)
{
    const auto file = temp.file ("Solvrin.conf");
    ASSERT_TRUE (file.replaceWithText ("<QuillonBraeLabs><theme selected=\"Classic\"/></QuillonBraeLabs>"));
    const auto lockFile = temp.file (ConfigFileLock::lockFileName ("Solvrin.conf"));

    for (const bool otherStores : {false, true})
    {
        SCOPED_TRACE (otherStores ? "another writer stored meanwhile" : "no one stored meanwhile");
        const auto before = file.loadFileAsString();
        const ConfigFileLock lock (file);
        ASSERT_TRUE (lock.isHeld());
        ASSERT_TRUE (lockFile.deleteFile());

        juce::String theirs;
        if (otherStores)
        {
            ConfigStore other (*params, "Solvrin.conf");
            ASSERT_TRUE (storeAndWait (other, "theme", "selected", "Theirs"));
            theirs = file.loadFileAsString();
            ASSERT_NE (theirs, before);
        }

        juce::XmlElement ours ("QuillonBraeLabs");
        ours.createNewChildElement ("theme")->setAttribute ("selected", "Ours");
        const auto outcome = ConfigFileWriter::write (ours, lock);

        if (otherStores)
        {
            EXPECT_EQ (outcome.fault, ConfigFileWriter::Fault::lockRemoved);
            EXPECT_EQ (ConfigFileWriter::describe (outcome),
                       "Solvrin.conf's lock file .Solvrin.conf.lock was removed during the write");
            EXPECT_EQ (file.loadFileAsString(), theirs);
        }
        else
        {
            EXPECT_TRUE (outcome.ok()) << ConfigFileWriter::describe (outcome);
            EXPECT_TRUE (file.loadFileAsString().contains ("Ours"));
        }

        EXPECT_EQ (temp.dataFolder().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);
    }
}

// A process killed mid-write leaves the temporary its write went through.
// Writes go through their temporaries under the lock, so one seen while the
// lock is held belongs to no live writer: the next writer of that file
// removes it, and nothing else. A young one is left: it may be the
// temporary of a writer whose lock file was removed while it wrote.
TEST_F (Writers, TemporariesLeftByAKilledWriterAreRemovedByTheNextWriterOfTheirFile)
{
    const struct
    {
        const char* name;
        bool folder;
        int age; ///< seconds
        const char* removedBy; ///< the file whose writer removes it, or nullptr
    } cases[] = {
        {"Solvrin_temp1a2b3c4d.conf", false, 60, "Solvrin.conf"},
        {"Solvrin_tempffffff9c_2.conf", false, 3600, "Solvrin.conf"},
        {"global_temp7f.conf", false, 60, "global.conf"},
        {"Solvrin_temp5e.conf", false, 0, nullptr},       // a writer may be at it
        {"global_temp5e.conf", false, 1, nullptr},
        {"Solvrin_tempo.conf", false, 60, nullptr},       // a file of its own
        {"Sibling_temp12ab.conf", false, 60, nullptr},    // another product's, for its writer
        {"Solvrin_temp99.conf", true, 60, nullptr},       // not a file
        {"Solvrin_temp1a2b.conf.lock", false, 60, nullptr},
    };

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);

        for (const auto& c : cases)
        {
            const auto entry = temp.file (c.name);
            entry.deleteRecursively();
            ASSERT_TRUE (c.folder ? entry.createDirectory().wasOk() : entry.replaceWithText ("<QuillonBraeLabs><cut"));
            ASSERT_TRUE (entry.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (c.age)));
        }

        ASSERT_TRUE (f.write (*this));

        for (const auto& c : cases)
            EXPECT_EQ (temp.file (c.name).exists(), c.removedBy == nullptr || juce::String (c.removedBy) != f.name)
                << c.name;
    }
}

// A power cut between a temporary's write and its rename leaves it behind,
// as a crash does. Its name tells its writer (process and boot): the next
// writer of its file removes it once that writer is gone, at any age (the
// age rule alone, read against this machine's clock, kept one made a few
// seconds before, and one whose time a clock set back after the cut puts
// in the future, for as long as that lasts), and keeps a live writer's at
// any age. Only regular files of its own name pattern directly in the
// folder, never a link or what it leads to.
TEST_F (Writers, ATemporaryIsRemovedOnceItsWriterIsGoneAndKeptWhileItLives)
{
    // A process that has ended (reaped, so its number is free).
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    ASSERT_GT (child, 0);
    ASSERT_EQ (::waitpid (child, nullptr, 0), child);

    const auto self = ConfigFileNames::thisWriter();
    const ConfigFileNames::Writer gone {child, self.boot};
    const ConfigFileNames::Writer earlierBoot {self.pid, self.boot == "deadbeef" ? "feedface" : "deadbeef"};
    const auto outside = temp.dataFolder().getSiblingFile ("outside.conf");

    enum class Kind { file, folder, link };
    const struct
    {
        const char* what;
        ConfigFileNames::Writer writer;
        int age; ///< seconds
        Kind kind;
        bool removed;
    } cases[] = {
        {"a process gone, a moment ago", gone, 0, Kind::file, true},
        {"a process gone, an hour ago", gone, 3600, Kind::file, true},
        {"an earlier boot, a moment ago", earlierBoot, 0, Kind::file, true},
        {"this process, a moment ago", self, 0, Kind::file, false},
        {"this process, an hour ago", self, 3600, Kind::file, false},
        {"a link of a process gone", gone, 60, Kind::link, false},
        {"a folder of a process gone", gone, 60, Kind::folder, false},
    };

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        ASSERT_TRUE (f.write (*this));
        ASSERT_TRUE (outside.replaceWithText ("not ours"));
        juce::StringArray names;
        std::uint64_t mark = 0x5eed;

        for (const auto& c : cases)
        {
            const auto name = ConfigFileNames::temporaryName (f.name, ++mark, c.writer);
            ASSERT_TRUE (ConfigFileNames::isTemporaryOf (name, f.name) && ConfigFileNames::isTemporary (name)) << name;
            names.add (name);
            const auto entry = temp.file (name);

            if (c.kind == Kind::link)
                ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), entry.getFullPathName().toRawUTF8()), 0);
            else
                ASSERT_TRUE (c.kind == Kind::folder ? entry.createDirectory().wasOk()
                                                    : entry.replaceWithText ("<QuillonBraeLabs><cut"));

            ASSERT_TRUE (entry.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (c.age)));
        }

        ASSERT_TRUE (f.write (*this));

        for (int i = 0; i < (int) std::size (cases); ++i)
        {
            struct stat info = {};
            EXPECT_EQ (::lstat (temp.file (names[i]).getFullPathName().toRawUTF8(), &info) != 0, cases[i].removed)
                << cases[i].what;
        }

        EXPECT_EQ (outside.loadFileAsString(), "not ours");

        for (const auto& name : names)
            if (::unlink (temp.file (name).getFullPathName().toRawUTF8()) != 0)
                temp.file (name).deleteRecursively();
    }
}

// A power cut between the two renames of an import's swap, on a file
// system that offers no exchange of two names, leaves the data folder set
// aside ("<data>.staging") and none at its name: the next look at a file
// brought an empty folder in its place, and the plug-in started with no
// presets. The set-aside folder is brought back instead, unless an import
// under way still holds it (its lock kept): that one is left to it. The
// file systems without that exchange are those without a rename that never
// replaces (RENAME_NOREPLACE): there too.
TEST_F (Writers, ADataFolderAnImportSetAsideIsBroughtBackRatherThanMadeAnew)
{
    for (const int noReplace : {0, EINVAL, ENOSYS})
    for (const bool importUnderWay : {false, true})
    {
        SCOPED_TRACE (juce::String (importUnderWay ? "an import under way" : "an import cut off")
                      + (noReplace == 0 ? "" : noReplace == EINVAL ? ", no RENAME_NOREPLACE (EINVAL)"
                                                                   : ", no RENAME_NOREPLACE (ENOSYS)"));
        std::unique_ptr<NoReplaceUnsupported> withoutNoReplace;

        if (noReplace != 0)
            withoutNoReplace = std::make_unique<NoReplaceUnsupported> (noReplace);

        ASSERT_TRUE (files[0].write (*this));
        const auto stored = bytesOf (files[0].name);
        const auto aside = temp.dataFolder().getSiblingFile (ImportStaging::folderName (temp.dataFolder().getFileName()));
        ASSERT_TRUE (temp.dataFolder().moveFileTo (aside));

        {
            std::unique_ptr<HeldFileLock> import;

            if (importUnderWay)
            {
                import = std::make_unique<HeldFileLock> (aside.getChildFile ("global.conf"));
                ASSERT_TRUE (import->isHeld());
            }

            EXPECT_TRUE (files[0].write (*this));
        }

        if (importUnderWay)
        {
            EXPECT_EQ (aside.getChildFile (files[0].name).loadFileAsString(), stored) << "left to the import";
            EXPECT_TRUE (temp.dataFolder().isDirectory());
            temp.dataFolder().deleteRecursively();
            ASSERT_TRUE (aside.moveFileTo (temp.dataFolder()));
        }
        else
        {
            EXPECT_FALSE (aside.exists());
            const auto read = juce::parseXML (temp.file (files[0].name));
            ASSERT_NE (read, nullptr);
            EXPECT_NE (read->getChildByName ("theme"), nullptr) << "the presets and settings brought back, and written over";
            EXPECT_TRUE (bytesOf (files[1].name).isNotEmpty()) << "the shared file brought back too";

            // Not brought back: as it was, for the next case.
            if (aside.exists())
            {
                temp.dataFolder().deleteRecursively();
                ASSERT_TRUE (aside.moveFileTo (temp.dataFolder()));
            }
        }
    }
}

// A temporary that vanishes between its write and its rename: the rename
// fails, the file is as it was, and the write is told failed, for what it
// is. JUCE's move fell back to a copy from the missing temporary that
// emptied the file first, and counted its 0 bytes copied as done: every
// preset and setting gone, told stored.
TEST_F (Writers, ATemporaryRemovedBeforeItsRenameLeavesTheFileAsItWasAndIsToldFailed)
{
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        ASSERT_TRUE (f.write (*this));
        const auto stored = bytesOf (f.name);
        ASSERT_TRUE (stored.isNotEmpty());

        {
            const TemporaryRemovedBeforeRename removed;
            EXPECT_FALSE (f.write (*this)) << "told stored";
        }

        EXPECT_EQ (bytesOf (f.name), stored);
        EXPECT_EQ (ConfigFileWriter::describe (f.told (*this)),
                   juce::String (f.name) + "'s new copy was removed before it took its place");
        EXPECT_EQ (temp.dataFolder().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);

        EXPECT_TRUE (f.write (*this)) << "the next write";
        EXPECT_NE (bytesOf (f.name), stored);
    }
}

// A file system without working locks (an NFS home without a lock service
// answers ENOLCK, others EOPNOTSUPP): every write there was refused for good
// when the lock came. It is written as before, still through a temporary
// renamed into place, and a temporary a killed writer left is removed there
// too once it is stale.
TEST_F (Writers, OnAFileSystemWithoutLocksEveryWriteStillGoesThrough)
{
    const struct
    {
        const char* what;
        int error;
    } cases[] = {
        {"ENOLCK", ENOLCK},
        {"EOPNOTSUPP", EOPNOTSUPP},
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (files[0].write (*this)) << "locked";
        const LocksUnavailable withoutLocks (c.error);

        for (const auto& f : files)
        {
            SCOPED_TRACE (juce::String (c.what) + ", " + f.name);
            const auto stored = bytesOf (f.name);
            const auto stale = staleTemporaryOf (temp, f.name);
            EXPECT_TRUE (f.write (*this)) << ConfigFileWriter::describe (f.told (*this));
            EXPECT_FALSE (stale.exists());
            EXPECT_NE (bytesOf (f.name), stored);
            EXPECT_NE (juce::parseXML (temp.file (f.name)), nullptr);
            EXPECT_EQ (temp.dataFolder().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);
        }

        // For the editor to tell once: the first file written unlocked, and
        // nothing more while locks stay unavailable.
        SCOPED_TRACE (c.what);
        EXPECT_EQ (ConfigFileLock::takeUnlockedNotice(), std::optional (temp.file (files[0].name)));
        EXPECT_TRUE (files[1].write (*this));
        EXPECT_EQ (ConfigFileLock::takeUnlockedNotice(), std::nullopt);
    }
}

// A data folder the user may not write (mode 0555; a read-only mount is told
// the same) is told as read-only, whether or not the lock files were made
// before: without them, the lock file's making failed first and was taken for
// a folder that cannot be made.
TEST_F (Writers, AReadOnlyDataFolderIsToldAsReadOnlyWithOrWithoutLockFiles)
{
    for (const bool lockFiles : {true, false})
    {
        for (const auto& f : files)
        {
            SCOPED_TRACE (juce::String (lockFiles ? "with" : "without") + " lock files, " + f.name);
            ASSERT_TRUE (f.write (*this));
            const auto lockFile = temp.file (ConfigFileLock::lockFileName (f.name));

            if (!lockFiles)
            {
                ASSERT_TRUE (lockFile.deleteFile());
            }

            const auto stored = bytesOf (f.name);
            const auto folder = temp.dataFolder().getFullPathName();
            ASSERT_EQ (::chmod (folder.toRawUTF8(), 0555), 0);
            {
                FileModesObeyed modes;
                ASSERT_TRUE (modes.obeyed());
                EXPECT_FALSE (f.write (*this));
            }
            ASSERT_EQ (::chmod (folder.toRawUTF8(), 0755), 0);

            EXPECT_EQ (ConfigFileWriter::describe (f.told (*this)), "the folder of " + juce::String (f.name) + " is read-only");
            EXPECT_EQ (bytesOf (f.name), stored);
            EXPECT_EQ (lockFile.exists(), lockFiles);
        }
    }
}
