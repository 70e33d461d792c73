#include "ConfigFileLock.h"
#include "ConfigFileNames.h"
#include "ConfigStore.h"
#include "GlobalParamList.h"
#include "HeldFileLock.h"
#include "ImportStaging.h"
#include "LocksUnavailable.h"
#include "ProductParameterTable.h"
#include "TempDataFolder.h"

#include "support/ChildRun.h"
#include "support/FileModesObeyed.h"
#include "support/NoReplaceUnsupported.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

/** The inode number of this process's PID namespace, in hexadecimal digits. */
juce::String ownPidSpace()
{
    struct stat info = {};
    EXPECT_EQ (::stat ("/proc/self/ns/pid", &info), 0);
    return juce::String::toHexString ((juce::int64) info.st_ino);
}

/** A temporary's name as a writer of fileName makes it: a random mark, its
    process, its boot and its PID namespace; without a namespace, as a
    writer of the form before it was named made it. */
juce::String temporaryNameOf (const juce::String& fileName, std::uint64_t mark, juce::int64 pid,
                              const juce::String& boot, const std::optional<juce::String>& pidSpace)
{
    return fileName.upToLastOccurrenceOf (".", false, false) + "_temp" + juce::String::toHexString ((juce::int64) mark)
           + "_" + juce::String::toHexString (pid) + "_" + boot + (pidSpace ? "_" + *pidSpace : juce::String())
           + ".conf";
}

/** The path of a program on PATH, or empty. */
std::string programOnPath (const char* name)
{
    for (const auto* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"})
        if (const auto path = std::string (folder) + "/" + name; ::access (path.c_str(), X_OK) == 0)
            return path;

    return {};
}

/** One line read from fd within ms (without its end), or empty. */
juce::String lineFrom (int fd, int ms)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);

    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        pollfd p {fd, POLLIN, 0};

        if (left.count() <= 0 || ::poll (&p, 1, (int) left.count()) <= 0)
            return {};

        char c = 0;

        if (::read (fd, &c, 1) != 1)
            return {};

        if (c == '\n')
            return juce::String (line);

        line += c;
    }
}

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
// as a crash does. Its name tells its writer: its process, boot and PID
// namespace. A writer surely in this process's sight (the same boot, the
// same namespace) is judged by its process: its temporary is removed once
// that process has ended, at any age (the age rule alone, read against this
// machine's clock, kept one made a few seconds before), and kept at any age
// while it lives. Any other writer may live where its process id means
// nothing here: in another PID namespace (a sandboxed host sharing the
// folder), on another machine sharing it (another boot), or unknown (a name
// of the form that told no namespace); its temporary goes only by the age
// rule, so a live writer's survives the sweep mid-write, with locks or
// without them (a shared home whose file system keeps none). Only regular
// files of its own name pattern directly in the folder, never a link or
// what it leads to.
TEST_F (Writers, ATemporaryIsRemovedOnceItsWriterIsSurelyGoneAndKeptWhileItMayLive)
{
    // A process that has ended (reaped, so its number is free here).
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    ASSERT_GT (child, 0);
    ASSERT_EQ (::waitpid (child, nullptr, 0), child);

    const auto boot = ConfigFileNames::thisWriter().boot;
    const juce::String otherBoot = boot == "deadbeef" ? "feedface" : "deadbeef";
    const auto pidSpace = ownPidSpace();
    const juce::String otherPidSpace = pidSpace == "effffffb" ? "effffffc" : "effffffb";
    const auto outside = temp.dataFolder().getSiblingFile ("outside.conf");

    enum class Kind { file, folder, link };
    const struct
    {
        const char* what;
        juce::int64 pid;
        juce::String boot;
        std::optional<juce::String> pidSpace; ///< none: the form before namespaces were named
        int age; ///< seconds
        Kind kind;
        bool removed;
    } cases[] = {
        {"a process gone, a moment ago", child, boot, pidSpace, 0, Kind::file, true},
        {"a process gone, an hour ago", child, boot, pidSpace, 3600, Kind::file, true},
        {"this process, a moment ago", ::getpid(), boot, pidSpace, 0, Kind::file, false},
        {"this process, an hour ago", ::getpid(), boot, pidSpace, 3600, Kind::file, false},
        {"another PID namespace, a number free here, a moment ago", child, boot, otherPidSpace, 0, Kind::file, false},
        {"another PID namespace, a number free here, a minute ago", child, boot, otherPidSpace, 60, Kind::file, true},
        {"another boot (or machine), a moment ago", ::getpid(), otherBoot, pidSpace, 0, Kind::file, false},
        {"another boot (or machine), a minute ago", ::getpid(), otherBoot, pidSpace, 60, Kind::file, true},
        {"no namespace told, a number free here, a moment ago", child, boot, std::nullopt, 0, Kind::file, false},
        {"no namespace told, a number free here, a minute ago", child, boot, std::nullopt, 60, Kind::file, true},
        {"no namespace told, another boot, a moment ago", ::getpid(), otherBoot, std::nullopt, 0, Kind::file, false},
        {"no namespace told, this process, an hour ago", ::getpid(), boot, std::nullopt, 3600, Kind::file, true},
        {"a link of a process gone", child, boot, pidSpace, 60, Kind::link, false},
        {"a folder of a process gone", child, boot, pidSpace, 60, Kind::folder, false},
    };

    for (const bool locks : {true, false})
    for (const auto& f : files)
    {
        SCOPED_TRACE (juce::String (f.name) + (locks ? "" : ", a file system without locks"));
        std::unique_ptr<LocksUnavailable> withoutLocks;

        if (!locks)
            withoutLocks = std::make_unique<LocksUnavailable>();

        ASSERT_TRUE (f.write (*this));
        ASSERT_TRUE (outside.replaceWithText ("not ours"));
        juce::StringArray names;
        std::uint64_t mark = 0x5eed;

        // The names this process's own writes go through are of that form.
        ASSERT_EQ (ConfigFileNames::temporaryName (f.name, mark, ConfigFileNames::thisWriter()),
                   temporaryNameOf (f.name, mark, ::getpid(), boot, pidSpace));

        for (const auto& c : cases)
        {
            const auto name = temporaryNameOf (f.name, ++mark, c.pid, c.boot, c.pidSpace);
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

        // What the editor would tell of the writes without locks, taken
        // here rather than left to the next test.
        if (!locks)
            ConfigFileLock::takeUnlockedNotice();
    }
}

// A host in a PID namespace of its own (a sandbox) sharing the data folder,
// on a file system without working locks, stores while this process stores
// too: its temporary, named with a process id that is free in this
// process's namespace, survives this process's sweep, and its save lands.
// A writer in a second PID namespace made for the test (unshare), held
// between its temporary's write and its rename; skipped where no PID
// namespace can be had (the case above stands in with names alone).
TEST_F (Writers, AWriterInAnotherPidNamespaceKeepsItsTemporaryWhileItWrites)
{
    const auto unshare = programOnPath ("unshare");

    if (unshare.empty())
        GTEST_SKIP() << "no unshare(1) here";

    const std::vector<std::string> inNamespace {unshare, "--pid", "--fork", "--mount-proc", "--map-root-user"};
    auto probe = inNamespace;
    probe.push_back ("/bin/true");

    if (const auto run = ChildRun::run (probe, 20000); !run.exitedWith (0))
        GTEST_SKIP() << "no PID namespace to be had here: " << run.describe();

    ASSERT_TRUE (files[0].write (*this)) << "the data folder and the file, before the other host";

    // A number free in this namespace: the other host's writer takes it in its own.
    const pid_t numberFreeHere = ::fork();
    if (numberFreeHere == 0)
        ::_exit (0);
    ASSERT_GT (numberFreeHere, 0);
    ASSERT_EQ (::waitpid (numberFreeHere, nullptr, 0), numberFreeHere);

    // Its temporary's name comes through `ready` once it is written; `go`
    // lets the write go on to its rename.
    int ready[2], go[2];
    ASSERT_EQ (::pipe (ready), 0);
    ASSERT_EQ (::pipe (go), 0);
    ::fcntl (ready[0], F_SETFD, FD_CLOEXEC);
    ::fcntl (go[1], F_SETFD, FD_CLOEXEC);

    auto args = inNamespace;
    for (const auto& arg : {std::string (SOLVRIN_HIDDEN_WRITER), temp.dataFolder().getFullPathName().toStdString(),
                            std::to_string (numberFreeHere), std::to_string (ready[1]), std::to_string (go[0])})
        args.push_back (arg);

    ChildRun other;
    std::thread host ([&] { other = ChildRun::run (args, 120000); });

    const auto letGoAndEnd = [&]
    {
        if (go[1] >= 0)
            [[maybe_unused]] const auto written = ::write (go[1], "go\n", 3);
        if (host.joinable())
            host.join();
        for (const int fd : {ready[0], ready[1], go[0], go[1]})
            ::close (fd);
    };

    const auto temporary = lineFrom (ready[0], 60000);
    EXPECT_TRUE (temporary.isNotEmpty()) << "the other host's writer never got to its rename";

    if (temporary.isNotEmpty())
    {
        // Nothing here returns before the other host is let go of.
        const auto writer = ConfigFileNames::writerOf (temporary, "Solvrin.conf");
        EXPECT_EQ (writer.has_value() ? writer->pid : 0, numberFreeHere) << temporary;
        EXPECT_TRUE (::kill (numberFreeHere, 0) != 0 && errno == ESRCH) << "no process of that number here";

        {
            const LocksUnavailable withoutLocks;
            EXPECT_TRUE (files[0].write (*this)) << "this process's save, with its sweep";
            ConfigFileLock::takeUnlockedNotice();
        }

        EXPECT_TRUE (temp.file (temporary).existsAsFile()) << "removed mid-write: " << temporary;
    }

    letGoAndEnd();
    EXPECT_TRUE (other.exitedWith (0)) << other.describe();
    EXPECT_TRUE (bytesOf (files[0].name).contains ("Hidden")) << "the other host's save landed";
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
