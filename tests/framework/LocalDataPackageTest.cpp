#include "LocalDataFixture.h"
#include "parameters/HeldFileLock.h"
#include "support/BadUtf8.h"
#include "support/FullDisk.h"
#include "support/NoReplaceUnsupported.h"
#include "support/TempHome.h"

#include "ConfigFileLock.h"
#include "FileWriteQueue.h"
#include "FileWriteQueueSeam.h"
#include "OutsideText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace localdata;
using Status = LocalDataPackage::Status;
using Outcome = LocalDataPackage::Outcome;
using Kind = LocalDataFileSystem::Kind;

namespace
{
/** A data folder as a musician's would look: shared preferences, the
    product's file, a file in a subfolder and an empty subfolder. */
class LocalDataPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeConf (dir.data().getChildFile ("global.conf"), "<checkForUpdate>no</checkForUpdate>");
        writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"3\"/>");
        writeText (dir.data().getChildFile ("sub/x"), "preset bytes");
        dir.data().getChildFile ("empty").createDirectory();
    }

    juce::File exportPackage (const juce::String& name = "backup.zip")
    {
        const auto target = dir.outside().getChildFile (name);
        const auto outcome = LocalDataPackage (dir.data()).exportTo (target);
        EXPECT_TRUE (outcome.succeeded()) << outcome.detail;
        return LocalDataPackage::withZipExtension (target);
    }

    /** A package of another folder than the data folder. */
    juce::File exportPackageFrom (const juce::File& folder)
    {
        const auto target = dir.outside().getChildFile ("other.zip");
        const auto outcome = LocalDataPackage (folder).exportTo (target);
        EXPECT_TRUE (outcome.succeeded()) << outcome.detail;
        return target;
    }

    juce::File writePackage (const std::vector<RawEntry>& entries, const juce::String& name = "package.zip")
    {
        const auto file = dir.outside().getChildFile (name);
        const auto bytes = writeRawZip (entries);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    static RawEntry conf (const std::string& name)
    {
        return { name, "<QuillonBraeLabs><s k=\"v\"/></QuillonBraeLabs>" };
    }

    TempAppData dir;
};

std::vector<std::string> names (const std::vector<CentralRecord>& records)
{
    std::vector<std::string> result;

    for (auto& r : records)
        result.push_back (r.name);

    std::sort (result.begin(), result.end());
    return result;
}
} // namespace

//==============================================================================
TEST_F (LocalDataPackageTest, ExportWritesOneStoredEntryPerRegularFileAndNoFolders)
{
    const auto zip = exportPackage();
    const auto records = readCentralDirectory (zip);

    EXPECT_EQ (names (records), (std::vector<std::string> { "Solvrin.conf", "global.conf", "sub/x" }));

    for (auto& r : records)
        EXPECT_EQ (r.method, 0) << r.name << " is compressed";
}

TEST_F (LocalDataPackageTest, ExportNeitherFollowsNorPacksLinksAndSaysHowManyItLeftOut)
{
    const auto target = dir.outside().getChildFile ("backup.zip");
    EXPECT_EQ (LocalDataPackage (dir.data()).exportTo (target).message, "The local data package has been exported.");

    // Followed, these would carry /etc into the package, or loop for ever.
    ASSERT_EQ (::symlink ("/etc", dir.data().getChildFile ("etc-link").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/etc/passwd", dir.data().getChildFile ("passwd.conf").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", dir.data().getChildFile ("sub/loop").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (dir.data().getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);

    const auto outcome = LocalDataPackage (dir.data()).exportTo (target);

    ASSERT_TRUE (outcome.succeeded()) << outcome.detail;
    EXPECT_EQ (outcome.title, "Local data export complete");
    EXPECT_EQ (outcome.message, "The local data package has been exported. 4 entries of the folder were left out: a "
                                "package holds regular files only, not symbolic links or special files.");
    EXPECT_EQ (names (readCentralDirectory (target)), (std::vector<std::string> { "Solvrin.conf", "global.conf", "sub/x" }));
}

/** The data folder reached through a link, as a user who keeps it in a
    synchronised folder has it: export reads through the link, import swaps
    beside the folder it points to, and the link stays a link to the new data. */
TEST_F (LocalDataPackageTest, ADataFolderThatIsALinkIsUsedThroughTheLink)
{
    const auto real = dir.outside().getChildFile ("synced/Solvrin data");
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (dir.data().moveFileTo (real));
    ASSERT_EQ (::symlink ("not packed", real.getChildFile ("inner-link").getFullPathName().toRawUTF8()), 0);
    const auto exported = snapshot (real);

    // An absolute link and a relative one.
    for (auto* linkTarget : { real.getFullPathName().toRawUTF8(), "../outside/synced/Solvrin data" })
    {
        SCOPED_TRACE (linkTarget);
        ::unlink (dir.data().getFullPathName().toRawUTF8());
        ASSERT_EQ (::symlink (linkTarget, dir.data().getFullPathName().toRawUTF8()), 0);
        const auto link = dir.data().getNativeLinkedTarget();

        const auto zip = dir.outside().getChildFile ("through-link.zip");
        const auto exportOutcome = LocalDataPackage (dir.data()).exportTo (zip);
        ASSERT_TRUE (exportOutcome.succeeded()) << exportOutcome.message;
        EXPECT_TRUE (exportOutcome.message.contains ("1 entry of the folder was left out")) << exportOutcome.message;
        EXPECT_EQ (names (readCentralDirectory (zip)), (std::vector<std::string> { "Solvrin.conf", "global.conf", "sub/x" }));

        writeText (real.getChildFile ("added later"), "replaced by the import");
        const auto replaced = snapshot (real);
        const LocalDataPackage package (dir.data());
        const auto outcome = package.importFrom (zip);

        ASSERT_TRUE (outcome.succeeded()) << outcome.detail;
        EXPECT_EQ (LocalDataFileSystem::system().kindOf (dir.data()), Kind::link);
        EXPECT_EQ (dir.data().getNativeLinkedTarget(), link) << "the link itself is left as it was";
        auto expected = exported;
        expected.erase ("empty");
        expected.erase ("inner-link");
        EXPECT_EQ (snapshot (real), expected);
        EXPECT_EQ (package.getOldFolder(), real.getSiblingFile ("Solvrin data.old"));
        EXPECT_EQ (snapshot (package.getOldFolder()), replaced);
        EXPECT_FALSE (dir.sibling (".old").exists());
        EXPECT_FALSE (dir.sibling (".temp").exists());
        EXPECT_FALSE (package.getTempFolder().exists());

        // Back to the exported state for the next link.
        ASSERT_EQ (::symlink ("not packed", real.getChildFile ("inner-link").getFullPathName().toRawUTF8()), 0);
        real.getChildFile ("empty").createDirectory();
        package.getOldFolder().deleteRecursively();
    }

    // A link that leads nowhere, and one to the folder that holds it (which
    // a swap would carry away), are refused as such and stay as they were.
    const auto zip = exportPackageFrom (real);

    for (auto* linkTarget : { "nowhere", ".", ".." })
    {
        SCOPED_TRACE (linkTarget);
        ::unlink (dir.data().getFullPathName().toRawUTF8());
        ASSERT_EQ (::symlink (linkTarget, dir.data().getFullPathName().toRawUTF8()), 0);
        const auto before = snapshot (dir.root);

        const auto outcome = LocalDataPackage (dir.data()).importFrom (zip);

        EXPECT_EQ (outcome.status, Status::importFailed);
        EXPECT_TRUE (outcome.message.contains ("is a symbolic link")) << outcome.message;
        EXPECT_EQ (snapshot (dir.root), before);
    }
}

TEST_F (LocalDataPackageTest, ImportOfAnExportRestoresTheFolderByteForByteAndKeepsThePreviousAsOld)
{
    const auto exported = snapshot (dir.data());
    const auto zip = exportPackage();

    // Changed after the export: this is what the import replaces.
    writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"7\"/>");
    writeText (dir.data().getChildFile ("added"), "new");
    const auto replaced = snapshot (dir.data());

    const auto outcome = LocalDataPackage (dir.data()).importFrom (zip);

    ASSERT_TRUE (outcome.succeeded()) << outcome.detail;
    EXPECT_EQ (outcome.title, "Local data import complete");
    EXPECT_EQ (outcome.message, "The local data package has been imported. Reload the plugin to apply.");

    auto expected = exported;
    expected.erase ("empty"); // an empty folder is not packed
    EXPECT_EQ (snapshot (dir.data()), expected);
    EXPECT_EQ (snapshot (dir.sibling (".old")), replaced);
    EXPECT_FALSE (dir.sibling (".temp").exists());
    EXPECT_FALSE (dir.sibling (".staging").exists());

    // A second import keeps only the folder it replaced.
    const auto second = snapshot (dir.data());
    ASSERT_TRUE (LocalDataPackage (dir.data()).importFrom (zip).succeeded());
    EXPECT_EQ (snapshot (dir.sibling (".old")), second);
}

TEST_F (LocalDataPackageTest, ImportIntoAMissingDataFolderCreatesItAndLeavesOldAlone)
{
    const auto zip = exportPackage();
    const auto packed = snapshot (dir.data());
    writeText (dir.sibling (".old").getChildFile ("kept"), "earlier backup");
    const auto old = snapshot (dir.sibling (".old"));
    ASSERT_TRUE (LocalDataPackage (dir.data()).deleteAll().succeeded());

    ASSERT_TRUE (LocalDataPackage (dir.data()).importFrom (zip).succeeded());

    auto expected = packed;
    expected.erase ("empty");
    EXPECT_EQ (snapshot (dir.data()), expected);
    EXPECT_EQ (snapshot (dir.sibling (".old")), old);
}

/** Each file's data reach the disk as it is written; the names that the
    export and the import make or move must too before either is told done,
    or a power cut right after "complete" brings back no package, or a data
    folder that misses files. Read from the steps' log, in order. */
TEST_F (LocalDataPackageTest, TheNamesAnExportOrAnImportMadeAreOnTheDiskBeforeItIsToldDone)
{
    const auto first = [] (const juce::StringArray& log, const juce::String& prefix)
    {
        for (int i = 0; i < log.size(); ++i)
            if (log[i].startsWith (prefix))
                return i;
        return -1;
    };
    const auto last = [] (const juce::StringArray& log, const juce::String& prefix)
    {
        for (int i = log.size(); --i >= 0;)
            if (log[i].startsWith (prefix))
                return i;
        return -1;
    };

    FaultyFileSystem exporting;
    ASSERT_TRUE (LocalDataPackage (dir.data(), exporting).exportTo (dir.outside().getChildFile ("backup.zip")).succeeded());
    const auto& e = exporting.log;
    SCOPED_TRACE (e.joinIntoString ("; "));
    ASSERT_GE (e.size(), 2);
    EXPECT_TRUE (e[e.size() - 2].startsWith ("rename ") && e[e.size() - 2].endsWith ("-> backup.zip"));
    EXPECT_EQ (e[e.size() - 1], juce::String ("syncFolder outside"));

    for (const bool exchanges : { true, false })
    {
        SCOPED_TRACE (exchanges ? "exchanges" : "a file system without exchanges");
        writeText (dir.sibling (".old").getChildFile ("earlier"), "earlier backup");
        FaultyFileSystem importing;
        importing.withoutExchanges = !exchanges;
        ASSERT_TRUE (LocalDataPackage (dir.data(), importing).importFrom (dir.outside().getChildFile ("backup.zip")).succeeded());
        const auto& i = importing.log;
        SCOPED_TRACE (i.joinIntoString ("; "));
        const auto temp = dir.sibling (".temp").getFileName();

        // The unpacked folders, the deeper first, once every file is written, and before the swap.
        EXPECT_GT (first (i, "syncFolder sub"), last (i, "writeFile"));
        EXPECT_GT (first (i, "syncFolder " + temp), first (i, "syncFolder sub"));
        EXPECT_LT (first (i, "syncFolder " + temp), first (i, "exchange "));

        if (exchanges)
        {
            // The swap's two exchanges (the package to ".old"'s name, then
            // the package and the data), then their folder.
            EXPECT_EQ (last (i, "exchange ") - first (i, "exchange "), 1);
            EXPECT_EQ (first (i, "rename "), -1);
            EXPECT_EQ (first (i, "syncFolder appdata"), last (i, "exchange ") + 1);
        }
        else
        {
            // The exchange refused; the swap's renames (the data aside, the
            // package in, ".old" replaced), then their folder.
            EXPECT_EQ (last (i, "rename ") - first (i, "rename "), 3);
            EXPECT_EQ (first (i, "syncFolder appdata"), last (i, "rename ") + 1);
        }
    }
}

/** A write an instance of this process handed to the file write queue, still
    waiting when the import begins, ends before the folders are swapped: it
    lands in the data replaced, never in what the package brought. */
TEST_F (LocalDataPackageTest, AnImportLetsTheWritesOnTheirWayEndFirst)
{
    const auto zip = exportPackage();
    const auto packed = snapshot (dir.data());
    const auto late = dir.data().getChildFile ("Solvrin.conf");

    // The write's own gate: it outlives the job, whoever ends first.
    const auto gate = std::make_shared<juce::WaitableEvent>();
    FileWriteQueue::post ([gate, late] {
        gate->wait (30000);
        late.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillonBraeLabs><late/></QuillonBraeLabs>\n");
    });
    std::thread opener ([gate] {
        FileWriteQueueSeam::awaitWaiter (10000); // the import waits for it; without that, after the bound
        gate->signal();
    });

    const auto outcome = LocalDataPackage (dir.data()).importFrom (zip);
    opener.join();
    ASSERT_TRUE (FileWriteQueue::waitForAll (30000));

    ASSERT_TRUE (outcome.succeeded()) << outcome.detail;
    auto expected = packed;
    expected.erase ("empty"); // an empty folder is not packed
    EXPECT_EQ (snapshot (dir.data()), expected) << "the late write landed in the imported data";
    EXPECT_TRUE (dir.sibling (".old").getChildFile ("Solvrin.conf").loadFileAsString().contains ("<late/>"));
}

//==============================================================================
TEST_F (LocalDataPackageTest, ExportAddsZipAndReplacesAnExistingPackageWhole)
{
    const auto target = dir.outside().getChildFile ("backup.zip");
    writeText (target, std::string (100000, 'x'));

    EXPECT_EQ (exportPackage ("backup"), target);
    EXPECT_EQ (exportPackage ("backup.zip"), target);
    EXPECT_EQ (names (readCentralDirectory (target)), (std::vector<std::string> { "Solvrin.conf", "global.conf", "sub/x" }));
    EXPECT_LT (target.getSize(), 100000);
    EXPECT_EQ (LocalDataPackage::withZipExtension (juce::File ("/a/backup.2024")).getFileName(), "backup.2024.zip");

    // Nothing but the package is left beside it.
    EXPECT_EQ (dir.outside().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// The configuration files' lock files and the temporaries a writer killed
// mid-write left behind are no data: packed, a cut temporary even had the
// whole folder refused as one that could not be imported again.
TEST_F (LocalDataPackageTest, ExportLeavesOutTheLockFilesAndTemporariesOfTheConfigurationFiles)
{
    writeText (dir.data().getChildFile (".Solvrin.conf.lock"), "");
    writeText (dir.data().getChildFile (".global.conf.lock"), "");
    writeText (dir.data().getChildFile ("Solvrin_temp1a2b3c4d.conf"), "<QuillonBraeLabs><theme sel");
    writeText (dir.data().getChildFile ("global_temp7f_2.conf"), "<QuillonBraeLabs>");

    // What only looks like them is data.
    writeConf (dir.data().getChildFile ("my_template.conf"));
    writeText (dir.data().getChildFile ("sub/.x.conf.lock"), "a file of a subfolder");

    EXPECT_EQ (names (readCentralDirectory (exportPackage())),
               (std::vector<std::string> { "Solvrin.conf", "global.conf", "my_template.conf", "sub/.x.conf.lock", "sub/x" }));
}

// The swap of the data folder under the lock of every configuration file, as
// the plug-ins' writers take it, so that no write of another instance lands
// in the folder being moved away: a lock another process keeps stops the
// import before anything moves. The lock files made for the swap are not
// left in ".old".
TEST_F (LocalDataPackageTest, ImportSwapsTheFoldersUnderTheLocksOfTheConfigurationFiles)
{
    const auto zip = exportPackage();
    writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"7\"/>");
    writeConf (dir.data().getChildFile ("Other.conf"));
    writeText (dir.data().getChildFile (".Later.conf.lock"), ""); // a writer about to make Later.conf
    const auto replaced = snapshot (dir.data());

    const auto withoutLockFiles = [] (Tree tree)
    {
        for (auto it = tree.begin(); it != tree.end();)
            it = it->first.find (".lock") != std::string::npos && it->first != ".Later.conf.lock" ? tree.erase (it)
                                                                                                  : std::next (it);
        return tree;
    };

    for (const char* name : { "global.conf", "Solvrin.conf", "Other.conf", "Later.conf" })
    {
        SCOPED_TRACE (name);
        const auto before = withoutLockFiles (snapshot (dir.root));
        const HeldFileLock held (dir.data().getChildFile (name));
        ASSERT_TRUE (held.isHeld());

        const auto outcome = LocalDataPackage (dir.data()).importFrom (zip);
        EXPECT_EQ (outcome.status, Status::importFailed);
        EXPECT_EQ (outcome.detail, juce::String (name) + " was kept locked by another process");
        EXPECT_EQ (withoutLockFiles (snapshot (dir.root)), before);
    }

    for (const char* lockFile : { ".global.conf.lock", ".Solvrin.conf.lock", ".Other.conf.lock" })
        ASSERT_TRUE (dir.data().getChildFile (lockFile).deleteFile());

    ASSERT_TRUE (LocalDataPackage (dir.data()).importFrom (zip).succeeded());
    EXPECT_EQ (snapshot (dir.sibling (".old")), replaced);
}

TEST_F (LocalDataPackageTest, ExportIntoTheDataFolderLeavesThePackageItselfOut)
{
    const auto target = dir.data().getChildFile ("self.zip");
    writeText (target, "an earlier package");

    ASSERT_TRUE (LocalDataPackage (dir.data()).exportTo (target).succeeded());
    EXPECT_EQ (names (readCentralDirectory (target)), (std::vector<std::string> { "Solvrin.conf", "global.conf", "sub/x" }));
}

TEST_F (LocalDataPackageTest, AFailedExportReportsItAndLeavesTheTargetAsItWas)
{
    const auto target = dir.outside().getChildFile ("backup.zip");
    writeText (target, "the previous package");

    // A folder that nobody may write to, root included.
    {
        const auto outcome = LocalDataPackage (dir.data()).exportTo (juce::File ("/proc/solvrin-package.zip"));
        EXPECT_EQ (outcome.status, Status::writeFailed);
        EXPECT_EQ (outcome.title, "Local data export failed");
    }

    // Each step of the export failing in turn: the write (half done) and the replacement.
    for (int failAt = 1; failAt <= 2; ++failAt)
    {
        FaultyFileSystem fs;
        fs.failAt = failAt;
        const auto outcome = LocalDataPackage (dir.data(), fs).exportTo (target);

        EXPECT_EQ (outcome.status, Status::writeFailed) << fs.log.joinIntoString ("; ");
        EXPECT_EQ (target.loadFileAsString(), "the previous package");
        EXPECT_EQ (dir.outside().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
            << "the partial package is left behind";
    }
}

/** A full disk (here the process's file-size limit, as on a nearly full
    disk) cuts a write short without the stream saying so: the last buffered
    write's result is dropped by JUCE's flush. */
TEST_F (LocalDataPackageTest, AnExportCutShortByAFullDiskIsAFailureAndLeavesNoPackage)
{
    // About a musician's folder: some 23.5 kB of files that each fit the
    // 16 kB write buffer, so the package's end waits in the buffer.
    for (int i = 0; i < 12; ++i)
        writeText (dir.data().getChildFile ("presets/Preset " + juce::String (i) + ".preset"),
                   juce::String::repeatedString ("<p v=\"0.5\"/>", 150));

    const auto fullSize = (rlim_t) exportPackage ("whole.zip").getSize();
    ASSERT_GT (fullSize, (rlim_t) 23400);
    const auto target = dir.outside().getChildFile ("backup.zip");
    writeText (target, "the previous package");
    const auto before = snapshot (dir.root);

    for (const rlim_t limit : { (rlim_t) 64, (rlim_t) 17000, (rlim_t) 20000, (rlim_t) 23400, fullSize - 1 })
    {
        SCOPED_TRACE ("files limited to " + std::to_string (limit) + " of " + std::to_string (fullSize) + " bytes");
        Outcome outcome;
        {
            FullDisk disk (limit);
            outcome = LocalDataPackage (dir.data()).exportTo (target);
        }

        EXPECT_EQ (outcome.status, Status::writeFailed) << outcome.title << ": " << outcome.message;
        EXPECT_EQ (outcome.title, "Local data export failed");
        EXPECT_EQ (outcome.message, "The local data package could not be written to \"" + target.getFullPathName()
                                        + "\": the disk is full or the file can't be written.");
        // The cut package was never renamed into place, and it is gone.
        EXPECT_EQ (snapshot (dir.root), before);
    }
}

/** The same short write during an import is the disk's fault, not the
    package's: told as a write failure, with the data folder, ".old" and
    everything around them as they were. */
TEST_F (LocalDataPackageTest, AnImportCutShortByAFullDiskSaysItCouldNotWriteAndChangesNothing)
{
    writeText (dir.data().getChildFile ("presets/Lead.preset"), juce::String::repeatedString ("<p v=\"0.5\"/>", 100));
    const auto zip = exportPackage();
    writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"9\"/>");
    writeText (dir.sibling (".old").getChildFile ("earlier"), "earlier backup");
    const auto before = snapshot (dir.root);

    // 64 bytes cut the configuration files; 500 only the 1200-byte preset,
    // which no check of the configuration files would notice.
    for (const rlim_t limit : { (rlim_t) 64, (rlim_t) 500 })
    {
        SCOPED_TRACE ("files limited to " + std::to_string (limit) + " bytes");
        Outcome outcome;
        {
            FullDisk disk (limit);
            outcome = LocalDataPackage (dir.data()).importFrom (zip);
        }

        EXPECT_EQ (outcome.status, Status::unpackWriteFailed) << outcome.title << ": " << outcome.message;
        EXPECT_EQ (outcome.title, "Local data import failed");
        EXPECT_EQ (outcome.message,
                   "The package could not be unpacked: the disk is full or the file can't be written. Your local "
                   "data is unchanged.");
        EXPECT_EQ (snapshot (dir.root), before);
    }

    ASSERT_TRUE (LocalDataPackage (dir.data()).importFrom (zip).succeeded()) << "the package itself is sound";
}

TEST_F (LocalDataPackageTest, ExportRefusesAFolderThatCouldNotBeImported)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };

    const std::vector<Case> cases {
        { "no global.conf", [] (const juce::File& d) { d.getChildFile ("global.conf").deleteFile(); } },
        { "global.conf is a link",
          [] (const juce::File& d)
          {
              d.getChildFile ("global.conf").deleteFile();
              ::symlink ("Solvrin.conf", d.getChildFile ("global.conf").getFullPathName().toRawUTF8());
          } },
        { "more than 1000 files",
          [] (const juce::File& d)
          {
              for (int i = 0; i < 1000; ++i)
                  writeText (d.getChildFile ("many/" + juce::String (i)), "");
          } },
        { "more than 32 MiB",
          [] (const juce::File& d)
          {
              // Sparse: the size counts, not the blocks on disk.
              ::truncate (d.getChildFile ("sub/x").getFullPathName().toRawUTF8(), (32 << 20) + 1);
          } },
        { "a file nested 9 deep", [] (const juce::File& d) { writeText (d.getChildFile ("1/2/3/4/5/6/7/8/9"), ""); } },
        { "a name with a backslash", [] (const juce::File& d) { writeText (d.getChildFile ("a\\b"), ""); } },
        { "a damaged product file", [] (const juce::File& d) { writeText (d.getChildFile ("Solvrin.conf"), "<Quillon"); } },
        { "a product file with a DTD",
          [] (const juce::File& d)
          {
              writeText (d.getChildFile ("Other.conf"),
                         "<!DOCTYPE QuillonBraeLabs [<!ENTITY e \"x\">]><QuillonBraeLabs>&e;</QuillonBraeLabs>");
          } },
    };

    for (auto& c : cases)
    {
        SetUp();
        c.make (dir.data());
        const auto target = dir.outside().getChildFile ("refused.zip");
        const auto outcome = LocalDataPackage (dir.data()).exportTo (target);

        EXPECT_FALSE (outcome.succeeded()) << c.what;
        EXPECT_FALSE (outcome.message.isEmpty()) << c.what;
        EXPECT_FALSE (target.exists()) << c.what;
        dir.data().deleteRecursively();
    }
}

/** File names are outside bytes: a file whose name is not UTF-8 text can be
    neither packed nor named, so an export refuses the folder in words that
    are text, and a delete that cannot remove it says so. */
TEST_F (LocalDataPackageTest, AFileWhoseNameIsNotUtf8IsNeitherPackedNorLostSilently)
{
    for (const auto& row : BadUtf8::rows())
    {
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        SetUp();
        // Made through the system's own calls: no juce::File can name it.
        const auto path = dir.data().getChildFile ("sub").getFullPathName().toStdString() + "/" + row.bytes;
        const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE (fd, 0);
        ::close (fd);

        const auto target = dir.outside().getChildFile ("refused.zip");
        const auto exported = LocalDataPackage (dir.data()).exportTo (target);
        EXPECT_FALSE (exported.succeeded());
        EXPECT_TRUE (OutsideText::isValid (exported.detail)) << exported.detail;
        EXPECT_TRUE (OutsideText::isValid (exported.message)) << exported.message;
        EXPECT_FALSE (target.exists());

        const auto deleted = LocalDataPackage (dir.data()).deleteAll();
        EXPECT_EQ (deleted.status, Status::deleteFailed);
        struct stat info;
        EXPECT_EQ (::lstat (path.c_str(), &info), 0) << "the file went unseen";

        ::unlink (path.c_str());
        dir.data().deleteRecursively();
    }
}

TEST_F (LocalDataPackageTest, ExportOfAFolderAtTheLimitsImportsAgain)
{
    // With the three files of the fixture and the two below: exactly the most a package holds.
    for (int i = 0; i < LocalDataPackage::maxEntries - 5; ++i)
        writeText (dir.data().getChildFile ("many/" + juce::String (i)), juce::String (i));

    writeText (dir.data().getChildFile ("1/2/3/4/5/6/7/8"), "deepest");
    writeText (dir.data().getChildFile (juce::String::repeatedString ("n", 255)), "longest name");

    const auto before = snapshot (dir.data());
    const auto zip = exportPackage();
    const auto outcome = LocalDataPackage (dir.data()).importFrom (zip);

    ASSERT_TRUE (outcome.succeeded()) << outcome.detail;
    auto expected = before;
    expected.erase ("empty");
    EXPECT_EQ (snapshot (dir.data()), expected);
}

//==============================================================================
/** Fails each changing step of an import in turn: the data folder and ".old"
    must come out exactly as they were, and only full success may say so. */
TEST_F (LocalDataPackageTest, ImportFailingAtAnyStepLeavesTheDataAndOldIntact)
{
    const auto zip = exportPackage();
    writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"9\"/>");
    const auto original = snapshot (dir.data());
    writeText (dir.sibling (".old").getChildFile ("earlier"), "earlier backup");
    const auto old = snapshot (dir.sibling (".old"));
    const auto restore = [&]
    {
        for (auto* suffix : { "", ".old", ".temp", ".staging" })
            dir.sibling (suffix).deleteRecursively();

        for (auto& [path, bytes] : original)
            bytes == "<dir>" ? (void)dir.data().getChildFile (path).createDirectory()
                             : writeText (dir.data().getChildFile (path), bytes);

        writeText (dir.sibling (".old").getChildFile ("earlier"), "earlier backup");
        // A leftover of an interrupted import that must not merge in.
        writeConf (dir.sibling (".temp").getChildFile ("stale.conf"));
    };

    for (const bool exchanges : { true, false })
    {
        SCOPED_TRACE (exchanges ? "exchanges" : "a file system without exchanges");

        // Nor renames that never replace, as the file systems without exchanges are.
        std::unique_ptr<NoReplaceUnsupported> withoutNoReplace;

        if (!exchanges)
            withoutNoReplace = std::make_unique<NoReplaceUnsupported>();

        restore();
        FaultyFileSystem dryRun;
        dryRun.withoutExchanges = !exchanges;
        ASSERT_TRUE (LocalDataPackage (dir.data(), dryRun).importFrom (zip).succeeded());
        const int steps = dryRun.calls;
        ASSERT_GE (steps, 8) << dryRun.log.joinIntoString ("; ");

        for (int failAt = 1; failAt <= steps; ++failAt)
        {
            restore();
            FaultyFileSystem fs;
            fs.failAt = failAt;
            fs.withoutExchanges = !exchanges;
            const auto outcome = LocalDataPackage (dir.data(), fs).importFrom (zip);
            const auto trace = fs.log.joinIntoString ("; ");

            if (failAt == steps)
            {
                // Only the final clean-up of ".temp" failed: the import itself is whole.
                EXPECT_TRUE (outcome.succeeded()) << trace;
                EXPECT_EQ (snapshot (dir.sibling (".old")), original) << trace;
                continue;
            }

            EXPECT_FALSE (outcome.succeeded()) << trace;
            EXPECT_NE (outcome.title, "Local data import complete") << trace;
            EXPECT_NE (outcome.status, Status::importRollbackFailed) << trace;
            EXPECT_EQ (snapshot (dir.data()), original) << trace;
            EXPECT_EQ (snapshot (dir.sibling (".old")), old) << trace;
            EXPECT_FALSE (dir.sibling (".staging").exists()) << trace;
            EXPECT_FALSE (dir.sibling (".temp").getChildFile ("stale.conf").exists()) << trace;
        }
    }
}

/** When putting things back fails too, the user's data is never destroyed,
    and the message says where it is. */
TEST_F (LocalDataPackageTest, ImportWhoseRollbackFailsTooKeepsTheDataAndSaysWhere)
{
    const auto zip = exportPackage();
    writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"9\"/>");
    const auto original = snapshot (dir.data());

    for (const bool exchanges : { true, false })
    {
        SCOPED_TRACE (exchanges ? "exchanges" : "a file system without exchanges");
        FaultyFileSystem dryRun;
        dryRun.withoutExchanges = !exchanges;
        {
            TempAppData probe;
            ASSERT_TRUE (juce::File (dir.data()).copyDirectoryTo (probe.data()));
            writeText (probe.sibling (".old").getChildFile ("earlier"), "x");
            ASSERT_TRUE (LocalDataPackage (probe.data(), dryRun).importFrom (zip).succeeded());
        }

        int rollbacksFailed = 0;

        for (int failAt = 1; failAt < dryRun.calls; ++failAt)
        {
            dir.appData().deleteRecursively();
            dir.appData().createDirectory();
            for (auto& [path, bytes] : original)
                bytes == "<dir>" ? (void)dir.data().getChildFile (path).createDirectory()
                                 : writeText (dir.data().getChildFile (path), bytes);
            writeText (dir.sibling (".old").getChildFile ("earlier"), "x");

            FaultyFileSystem fs;
            fs.failAt = failAt;
            fs.failFromThereOn = true;
            fs.withoutExchanges = !exchanges;
            const auto outcome = LocalDataPackage (dir.data(), fs).importFrom (zip);
            const auto trace = fs.log.joinIntoString ("; ");

            ASSERT_FALSE (outcome.succeeded()) << trace;

            if (outcome.status == Status::importRollbackFailed && exchanges)
            {
                // The data in place as it was; the previous ".old" where the message says.
                ++rollbacksFailed;
                EXPECT_EQ (snapshot (dir.data()), original) << trace;
                EXPECT_EQ (dir.sibling (".temp").getChildFile ("earlier").loadFileAsString(), "x") << trace;
                EXPECT_TRUE (outcome.message.contains (dir.sibling (".temp").getFullPathName())) << trace;
            }
            else if (outcome.status == Status::importRollbackFailed)
            {
                ++rollbacksFailed;
                EXPECT_EQ (snapshot (dir.sibling (".staging")), original) << trace;
                EXPECT_TRUE (outcome.message.contains (dir.sibling (".staging").getFullPathName())) << trace;
            }
            else
            {
                EXPECT_EQ (snapshot (dir.data()), original) << trace;
            }
        }

        // Exchanges: the second, which the first cannot be taken back after.
        // Renames: the swaps after data -> staging: the package into place,
        // ".old" aside, the previous data to ".old".
        EXPECT_EQ (rollbacksFailed, exchanges ? 1 : 3);
    }
}

/** A power cut at any step of an import's swap: the process stops there,
    nothing taken back. With exchanges the data folder is never missing;
    without them (nor renames that never replace, as on the same file
    systems), a cut between the two renames leaves it missing, and the
    next look at a configuration file (as the plug-in's next start makes)
    brings the set-aside data back rather than making an empty folder. At
    every step the data folder then holds the data or the package, and the
    data is never lost. */
TEST_F (LocalDataPackageTest, AnImportCutOffAtAnyStepLeavesTheDataOrThePackageInPlace)
{
    const auto zip = exportPackage();
    auto packed = snapshot (dir.data());
    packed.erase ("empty"); // an empty folder is not packed
    writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"9\"/>");
    const auto original = snapshot (dir.data());

    const auto restore = [&]
    {
        dir.appData().deleteRecursively();
        dir.appData().createDirectory();
        for (auto& [path, bytes] : original)
            bytes == "<dir>" ? (void)dir.data().getChildFile (path).createDirectory()
                             : writeText (dir.data().getChildFile (path), bytes);
        writeText (dir.sibling (".old").getChildFile ("earlier"), "x");
    };

    for (const bool exchanges : { true, false })
    {
        SCOPED_TRACE (exchanges ? "exchanges" : "a file system without exchanges");

        // Nor renames that never replace, as the file systems without exchanges are.
        std::unique_ptr<NoReplaceUnsupported> withoutNoReplace;

        if (!exchanges)
            withoutNoReplace = std::make_unique<NoReplaceUnsupported>();

        restore();
        FaultyFileSystem dryRun;
        dryRun.withoutExchanges = !exchanges;
        ASSERT_TRUE (LocalDataPackage (dir.data(), dryRun).importFrom (zip).succeeded());

        for (int cutAt = 1; cutAt <= dryRun.calls; ++cutAt)
        {
            restore();
            FaultyFileSystem fs;
            fs.failAt = cutAt;
            fs.failFromThereOn = true;
            fs.withoutExchanges = !exchanges;
            LocalDataPackage (dir.data(), fs).importFrom (zip);
            const auto trace = fs.log.joinIntoString ("; ");

            if (exchanges)
            {
                EXPECT_EQ (LocalDataFileSystem::system().kindOf (dir.data()), Kind::directory) << trace;
            }

            {
                // The next start: the product's file looked at, under its lock.
                const ConfigFileLock look (dir.data().getChildFile ("Solvrin.conf"));
                EXPECT_TRUE (look.isHeld()) << trace;
            }

            const auto inPlace = withoutLockFiles (snapshot (dir.data()));
            EXPECT_TRUE (inPlace == original || inPlace == packed) << trace << "\n"
                                                                   << ::testing::PrintToString (inPlace);

            // The data itself, wherever it is: in place, kept as ".old", or set aside.
            bool kept = false;
            for (auto* suffix : { "", ".old", ".staging" })
                kept = kept || withoutLockFiles (snapshot (dir.sibling (suffix))) == original;
            EXPECT_TRUE (kept) << trace;
        }
    }
}

/** A folder whose names cannot be synced (a disk error) is a failed step:
    an export or an import is never told done when what it made may not
    last. */
TEST_F (LocalDataPackageTest, AFolderSyncThatFailsIsNeverToldDone)
{
    const auto zip = exportPackage();
    auto packed = snapshot (dir.data());
    packed.erase ("empty");
    writeConf (dir.data().getChildFile ("Solvrin.conf"), "<theme selected=\"9\"/>");
    const auto original = snapshot (dir.data());

    const struct
    {
        const char* what;
        const char* failingFolder;
        Status status;
        bool packageInPlace;
    } cases[] = {
        {"the unpacked folder", "Quillon Brae Labs.temp", Status::unpackWriteFailed, false},
        {"the swap's folder", "appdata", Status::importNotStored, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FaultyFileSystem fs;
        fs.failSyncsOf = c.failingFolder;
        const auto outcome = LocalDataPackage (dir.data(), fs).importFrom (zip);

        EXPECT_EQ (outcome.status, c.status) << fs.log.joinIntoString ("; ");
        EXPECT_NE (outcome.title, "Local data import complete");
        EXPECT_TRUE (outcome.message.contains ("the disk reported an error")) << outcome.message;
        EXPECT_EQ (withoutLockFiles (snapshot (dir.data())), c.packageInPlace ? packed : original);

        if (c.packageInPlace)
        {
            EXPECT_EQ (withoutLockFiles (snapshot (dir.sibling (".old"))), original) << "the data replaced, kept";
            EXPECT_TRUE (outcome.message.contains (dir.sibling (".old").getFullPathName())) << outcome.message;

            // Back as it was for the next case.
            dir.data().deleteRecursively();
            ASSERT_TRUE (dir.sibling (".old").moveFileTo (dir.data()));
        }
    }

    FaultyFileSystem exporting;
    exporting.failSyncsOf = "outside";
    const auto exported = LocalDataPackage (dir.data(), exporting).exportTo (dir.outside().getChildFile ("again.zip"));
    EXPECT_EQ (exported.status, Status::writeFailed);
    EXPECT_TRUE (exported.message.contains ("the disk reported an error")) << exported.message;
}

TEST_F (LocalDataPackageTest, ImportRefusesTempOrOldAsLinksAndAnInterruptedImport)
{
    const auto zip = exportPackage();
    const auto original = snapshot (dir.data());
    const auto elsewhere = dir.outside().getChildFile ("elsewhere");
    writeConf (elsewhere.getChildFile ("global.conf"));
    const auto elsewhereBefore = snapshot (elsewhere);

    for (auto* suffix : { ".temp", ".old" })
    {
        const auto link = dir.sibling (suffix);
        ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        const auto outcome = LocalDataPackage (dir.data()).importFrom (zip);
        EXPECT_EQ (outcome.status, Status::importFailed) << suffix;
        EXPECT_EQ (snapshot (dir.data()), original) << suffix;
        EXPECT_EQ (snapshot (elsewhere), elsewhereBefore) << suffix;
        ::unlink (link.getFullPathName().toRawUTF8());
    }

    writeText (dir.sibling (".staging").getChildFile ("only copy"), "precious");
    const auto outcome = LocalDataPackage (dir.data()).importFrom (zip);
    EXPECT_EQ (outcome.status, Status::importFailed);
    EXPECT_TRUE (outcome.message.contains (dir.sibling (".staging").getFullPathName()));
    EXPECT_EQ (dir.sibling (".staging").getChildFile ("only copy").loadFileAsString(), "precious");
    EXPECT_EQ (snapshot (dir.data()), original);
}

//==============================================================================
/** Packages that must be refused: each reports an error, leaves the data
    folder byte-identical and creates nothing outside ".temp" (which is gone
    afterwards). */
TEST_F (LocalDataPackageTest, HostilePackagesAreRefusedWithoutTouchingAnything)
{
    const auto cases = hostilePackages();

    const auto appDataBefore = snapshot (dir.appData());

    for (auto& c : cases)
    {
        const auto package = dir.outside().getChildFile ("hostile.zip");
        const auto bytes = c.bytes();
        ASSERT_TRUE (package.replaceWithData (bytes.getData(), bytes.getSize())) << c.what;

        const auto outcome = LocalDataPackage (dir.data()).importFrom (package);

        EXPECT_EQ (outcome.status, c.expected) << c.what << ": " << outcome.detail;
        EXPECT_FALSE (outcome.title.isEmpty()) << c.what;
        EXPECT_EQ (snapshot (dir.appData()), appDataBefore) << c.what;
        EXPECT_EQ (snapshot (dir.outside()).size(), 1u) << c.what << ": something was written beside the package";
        EXPECT_FALSE (juce::File ("/tmp/evil").exists()) << c.what;
    }
}

TEST_F (LocalDataPackageTest, RefusalMessagesAreTheOnesTheUserKnows)
{
    writeText (dir.outside().getChildFile ("notes.zip"), "not an archive");
    const auto invalid = LocalDataPackage (dir.data()).importFrom (dir.outside().getChildFile ("notes.zip"));
    EXPECT_EQ (invalid.title, "Invalid local data package");
    EXPECT_EQ (invalid.message, "The file does not appear to be a valid local data package.");

    const auto damaged = LocalDataPackage (dir.data()).importFrom (
        writePackage ({ conf ("global.conf"), { "short", "abc", 0x81A40000, false, 10 } }));
    EXPECT_EQ (damaged.title, "Opening file failed");
    EXPECT_EQ (damaged.message, "Failed to unzip the provided file.");
}

TEST_F (LocalDataPackageTest, AStaleGlobalConfInTempDoesNotMakeAPackageValid)
{
    writeConf (dir.sibling (".temp").getChildFile ("global.conf"));
    const auto original = snapshot (dir.data());

    const auto outcome = LocalDataPackage (dir.data()).importFrom (writePackage ({ { "readme", "no global.conf" } }));

    EXPECT_EQ (outcome.status, Status::invalidPackage);
    EXPECT_EQ (snapshot (dir.data()), original);
    EXPECT_FALSE (dir.sibling (".temp").exists());
}

TEST_F (LocalDataPackageTest, AcceptsPackagesOfOtherArchiversThatStayWithinTheRules)
{
    // Folder entries, entries without a file type (as DOS tools write them) and compressed entries.
    const auto outcome = LocalDataPackage (dir.data()).importFrom (writePackage ({
        { "sub/", "", 0x41ED0000 },
        conf ("global.conf"),
        { "sub/deflated", std::string (5000, 'd'), 0, true },
        { "d\xc3\xa9j\xc3\xa0 vu/with blank", "unicode" },
    }));

    ASSERT_TRUE (outcome.succeeded()) << outcome.detail;
    EXPECT_EQ (dir.data().getChildFile ("sub/deflated").loadFileAsString(), juce::String::repeatedString ("d", 5000));
    EXPECT_EQ (dir.data().getChildFile (juce::String::fromUTF8 ("d\xc3\xa9j\xc3\xa0 vu/with blank")).loadFileAsString(),
               "unicode");
}

TEST (LocalDataPackageNames, EntryNamesAreCheckedComponentByComponent)
{
    for (auto* ok : { "global.conf", "sub/x", "sub/", "1/2/3/4/5/6/7/8", "..x", "x..", ".hidden", "a b (1)" })
        EXPECT_EQ (LocalDataPackage::checkEntryName (ok), "") << ok;

    for (auto* bad : { "", "/x", "..", "../x", "x/..", "x/../y", "./x", "x//y", "x\\y", "x\ty", "x\x7fy",
                       "1/2/3/4/5/6/7/8/9", "//" })
        EXPECT_NE (LocalDataPackage::checkEntryName (juce::String::fromUTF8 (bad)), "") << bad;

    EXPECT_EQ (LocalDataPackage::checkEntryName (juce::String::repeatedString ("n", 255)), "");
    EXPECT_NE (LocalDataPackage::checkEntryName (juce::String::repeatedString ("n", 256)), "");
    // 128 two-byte characters: 256 bytes.
    EXPECT_NE (LocalDataPackage::checkEntryName (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128)), "");
}

//==============================================================================
TEST_F (LocalDataPackageTest, DeleteRemovesEverythingButNotWhatLinksPointAt)
{
    const auto elsewhere = dir.outside().getChildFile ("elsewhere");
    writeText (elsewhere.getChildFile ("keep"), "not ours");
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), dir.data().getChildFile ("link").getFullPathName().toRawUTF8()), 0);

    const auto outcome = LocalDataPackage (dir.data()).deleteAll();

    EXPECT_TRUE (outcome.succeeded());
    EXPECT_EQ (outcome.title, "Local data deleted");
    EXPECT_EQ (outcome.message, "Local data has been deleted.");
    EXPECT_FALSE (dir.data().exists());
    EXPECT_EQ (elsewhere.getChildFile ("keep").loadFileAsString(), "not ours");

    const auto refused = LocalDataPackage (dir.data()).exportTo (dir.outside().getChildFile ("after.zip"));
    EXPECT_EQ (refused.status, Status::noLocalData);
    EXPECT_EQ (refused.title, "Cannot find local data");
    EXPECT_EQ (refused.message, "Error: invalid local data structure.");
}

TEST_F (LocalDataPackageTest, AFailedDeleteSaysSo)
{
    FaultyFileSystem fs;
    fs.failAt = 1;

    const auto outcome = LocalDataPackage (dir.data(), fs).deleteAll();

    EXPECT_EQ (outcome.status, Status::deleteFailed);
    EXPECT_NE (outcome.message, "Local data has been deleted.");
    EXPECT_TRUE (dir.data().getChildFile ("global.conf").existsAsFile());
}

TEST (LocalDataPackageFolders, SiblingsSitBesideTheDataFolderOfTheConfigurationFiles)
{
    const LocalDataPackage package (juce::File ("/home/u/.config/Quillon Brae Labs"));

    EXPECT_EQ (package.getTempFolder().getFullPathName(), "/home/u/.config/Quillon Brae Labs.temp");
    EXPECT_EQ (package.getOldFolder().getFullPathName(), "/home/u/.config/Quillon Brae Labs.old");
    EXPECT_EQ (LocalDataPackage::defaultDataFolder().getFileName(), "Quillon Brae Labs");
}

//==============================================================================
namespace
{
/** The working directory for a scope: where JUCE would put "~name/x" when
    there is no user "name". */
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory (const juce::File& folder)
    {
        folder.createDirectory();
        folder.setAsCurrentWorkingDirectory();
    }

    ~ScopedWorkingDirectory() { previous.setAsCurrentWorkingDirectory(); }

private:
    juce::File previous = juce::File::getCurrentWorkingDirectory();
};

/** HOME, XDG_CONFIG_HOME and the working directory in a sandbox, each
    holding something of the user's; the data folder and the packages in a
    temporary folder of their own. */
struct TildeSandbox
{
    TildeSandbox()
    {
        writeText (home.home().getChildFile (".bashrc"), "the user's own");
        writeText (home.home().getChildFile ("sub/mine"), "the user's own");
        writeText (cwd.getChildFile ("mine"), "the user's own");
        writeConf (dir.data().getChildFile ("global.conf"));
        writeConf (dir.data().getChildFile ("Solvrin.conf"));
    }

    /** The home folder and the working directory: paths, kinds and bytes. */
    Tree outside() const
    {
        auto tree = snapshot (home.home());

        for (auto& [path, what] : snapshot (cwd))
            tree["<cwd>/" + path] = what;

        return tree;
    }

    /** Writes a file at a relative path whose segments are plain names. */
    void put (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = LocalDataFileSystem::plainPath (dir.data(), relativePath);
        ASSERT_NE (file, juce::File()) << relativePath;
        auto& fs = LocalDataFileSystem::system();
        auto folder = dir.data();

        for (auto& part : juce::StringArray::fromTokens (relativePath.substring (0, juce::jmax (0, relativePath.lastIndexOfChar ('/'))), "/", ""))
            fs.createDirectory (folder = LocalDataFileSystem::plainChild (folder, part));

        ASSERT_TRUE (fs.writeFile (file, [&text] (juce::OutputStream& out) { return out.writeString (text); }));
    }

    juce::File writePackage (const std::vector<RawEntry>& entries) const
    {
        const auto file = dir.outside().getChildFile ("crafted.zip");
        const auto bytes = writeRawZip (entries);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    TempHome home;
    TempAppData dir;
    juce::File cwd = dir.root.getChildFile ("cwd");
    ScopedWorkingDirectory inCwd { cwd };
};
} // namespace

/** Names that JUCE's getChildFile takes for the home folder ("~", "~/x") or
    another user's ("~name/x"), in packages, in the data folder and in
    ".old", through import, export and delete. Whatever the outcome, the
    home folder and the working directory stay byte-identical; the names are
    plain files inside the folder they belong to. */
TEST (LocalDataPackageTildeNames, NamesStartingWithATildeArePlainNamesInsideTheDataFolder)
{
    using Expect = std::function<Tree (const Tree& dataBefore)>;
    const Expect unchanged = [] (const Tree& before) { return before; };
    const auto is = [] (Tree tree) { return Expect ([tree] (const Tree&) { return tree; }); };

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> inData, inOld; ///< files there before
        std::function<Outcome (TildeSandbox&)> act;
        bool succeeds;
        Expect data;      ///< the data folder afterwards
        Expect old = {};  ///< ".old" afterwards, when checked
    };

    const auto importing = [] (std::vector<RawEntry> entries)
    {
        return [entries] (TildeSandbox& box) { return LocalDataPackage (box.dir.data()).importFrom (box.writePackage (entries)); };
    };
    const auto exportThenImport = [] (TildeSandbox& box)
    {
        const auto zip = box.dir.outside().getChildFile ("exported.zip");
        const auto exported = LocalDataPackage (box.dir.data()).exportTo (zip);

        if (!exported.succeeded())
            return exported;

        EXPECT_EQ (names (readCentralDirectory (zip)),
                   (std::vector<std::string> { "Solvrin.conf", "global.conf", "sub/~", "~/.bashrc", "~name/evil", "~x" }));
        box.put ("~x", "changed after the export");
        return LocalDataPackage (box.dir.data()).importFrom (zip);
    };
    const auto deleting = [] (TildeSandbox& box) { return LocalDataPackage (box.dir.data()).deleteAll(); };
    const auto conf = confEntry ("global.conf");
    const RawEntry damaged { "short", "abc", 0x81A40000, false, 10 };

    const std::vector<Case> cases {
        { "package of sub/~ alone", {}, {}, importing ({ { "sub/~", "x" } }), false, unchanged },
        { "package of global.conf, sub/~ and a damaged entry", {}, {}, importing ({ conf, { "sub/~", "x" }, damaged }),
          false, unchanged },
        { "package of global.conf and ~/.bashrc", {}, {}, importing ({ conf, { "~/.bashrc", "evil" } }), true,
          is ({ { "global.conf", conf.data }, { "~", "<dir>" }, { "~/.bashrc", "evil" } }), unchanged },
        { "package of global.conf and ~/sub/evil", {}, {}, importing ({ conf, { "~/sub/evil", "evil" } }), true,
          is ({ { "global.conf", conf.data }, { "~", "<dir>" }, { "~/sub", "<dir>" }, { "~/sub/evil", "evil" } }) },
        { "package of global.conf and ~name/evil", {}, {}, importing ({ conf, { "~name/evil", "evil" } }), true,
          is ({ { "global.conf", conf.data }, { "~name", "<dir>" }, { "~name/evil", "evil" } }) },
        { "package of global.conf, ~ and ~x", {}, {}, importing ({ conf, { "~", "a" }, { "~x", "b" } }), true,
          is ({ { "global.conf", conf.data }, { "~", "a" }, { "~x", "b" } }) },
        { "~ files in the data folder, then delete", { { "sub/~", "x" }, { "~", "y" } }, {}, deleting, true,
          is ({ { "", "<missing>" } }) },
        { "a ~ file in the data folder, then an import over it", { { "sub/~", "x" } }, {}, importing ({ conf }), true,
          is ({ { "global.conf", conf.data } }), unchanged },
        { "~ files in .old, then an import that replaces .old", {}, { { "sub/~", "x" }, { "~/.bashrc", "y" } },
          importing ({ conf }), true, is ({ { "global.conf", conf.data } }), unchanged },
        { "~ names in the data folder, exported and imported back",
          { { "sub/~", "x" }, { "~/.bashrc", "y" }, { "~name/evil", "z" }, { "~x", "w" } }, {}, exportThenImport, true,
          unchanged,
          [] (Tree before)
          {
              before["~x"] = "changed after the export";
              return before;
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TildeSandbox box;

        for (auto& [path, text] : c.inData)
            box.put (path, text);

        for (auto& [path, text] : c.inOld)
        {
            const auto file = LocalDataFileSystem::plainPath (box.dir.sibling (".old"), path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (text));
        }

        const auto outsideBefore = box.outside();
        const auto dataBefore = snapshot (box.dir.data());

        const auto outcome = c.act (box);

        EXPECT_EQ (box.outside(), outsideBefore);
        EXPECT_EQ (outcome.succeeded(), c.succeeds) << outcome.detail;
        EXPECT_FALSE (outcome.message.isEmpty());
        EXPECT_EQ (snapshot (box.dir.data()), c.data (dataBefore));

        if (c.old)
        {
            EXPECT_EQ (snapshot (box.dir.sibling (".old")), c.old (dataBefore));
        }
    }
}

TEST (LocalDataFileSystemPaths, APlainChildIsOneSegmentAppendedAndNothingElse)
{
    const juce::File parent ("/data/Quillon Brae Labs");

    for (auto* name : { "~", "~x", "~name", "x~", "~~", "..x", "x..", ".hidden", "a b" })
        EXPECT_EQ (LocalDataFileSystem::plainChild (parent, name).getFullPathName(), parent.getFullPathName() + "/" + name)
            << name;

    for (auto* name : { "", ".", "..", "a/b", "/x", "~/x", "x/" })
        EXPECT_EQ (LocalDataFileSystem::plainChild (parent, name), juce::File()) << name;

    EXPECT_EQ (LocalDataFileSystem::plainChild (juce::File(), "x"), juce::File());
    EXPECT_EQ (LocalDataFileSystem::plainChild (juce::File ("/"), "~").getFullPathName(), "/~");

    EXPECT_EQ (LocalDataFileSystem::plainPath (parent, "~/sub/~name").getFullPathName(),
               parent.getFullPathName() + "/~/sub/~name");
    EXPECT_EQ (LocalDataFileSystem::plainPath (parent, ""), parent);

    for (auto* path : { "a//b", "a/../b", "./a", "a/", "/a" })
        EXPECT_EQ (LocalDataFileSystem::plainPath (parent, path), juce::File()) << path;
}

/** The guard under every local-data operation: nothing outside its folders
    is created, written, renamed or deleted, not even through a link inside
    them, and the refusal is a failed step. */
TEST (LocalDataFileSystemPaths, AConfinedFileSystemChangesNothingOutsideItsFolders)
{
    TempAppData dir;
    writeConf (dir.data().getChildFile ("global.conf"));
    writeText (dir.outside().getChildFile ("precious"), "not ours");
    ASSERT_EQ (::symlink (dir.outside().getFullPathName().toRawUTF8(),
                          dir.data().getChildFile ("to-outside").getFullPathName().toRawUTF8()), 0);
    const auto outsideBefore = snapshot (dir.outside());
    const auto dataBefore = snapshot (dir.data());

    ConfinedLocalDataFileSystem fs (LocalDataFileSystem::system(), { dir.data(), dir.sibling (".temp") });
    const auto through = dir.data().getChildFile ("to-outside");
    const auto write = [] (juce::OutputStream& out) { return out.writeString ("x"); };

    EXPECT_FALSE (fs.createDirectory (dir.outside().getChildFile ("made")));
    EXPECT_FALSE (fs.createDirectory (through.getChildFile ("made")));
    EXPECT_FALSE (fs.writeFile (dir.outside().getChildFile ("precious"), write));
    EXPECT_FALSE (fs.writeFile (through.getChildFile ("precious"), write));
    EXPECT_FALSE (fs.writeFile (juce::File(), write));
    EXPECT_FALSE (fs.deleteRecursively (dir.outside()));
    EXPECT_FALSE (fs.deleteRecursively (through.getChildFile ("precious")));
    EXPECT_FALSE (fs.rename (dir.data().getChildFile ("global.conf"), dir.outside().getChildFile ("moved"), false));
    EXPECT_FALSE (fs.rename (through.getChildFile ("precious"), dir.data().getChildFile ("taken"), false));
    EXPECT_FALSE (fs.deleteRecursively (dir.sibling (".old")));
    EXPECT_EQ (snapshot (dir.outside()), outsideBefore);
    EXPECT_EQ (snapshot (dir.data()), dataBefore);

    // Inside: every step works, the link itself included (removed, not followed).
    EXPECT_TRUE (fs.createDirectory (dir.sibling (".temp")));
    EXPECT_TRUE (fs.writeFile (dir.sibling (".temp").getChildFile ("x"), write));
    EXPECT_TRUE (fs.rename (dir.sibling (".temp").getChildFile ("x"), dir.data().getChildFile ("x"), false));
    EXPECT_TRUE (fs.deleteRecursively (through));
    EXPECT_EQ (snapshot (dir.outside()), outsideBefore);
    EXPECT_EQ (dir.data().getChildFile ("x").loadFileAsString(), "x");
}

/** A link whose target's path is not UTF-8 text leads where no path can be
    compared: nothing is done through it, whether it leads outside or in. */
TEST (LocalDataFileSystemPaths, NothingIsDoneThroughALinkToAPathThatIsNotUtf8)
{
    TempAppData dir;
    writeConf (dir.data().getChildFile ("global.conf"));
    ConfinedLocalDataFileSystem fs (LocalDataFileSystem::system(), { dir.data() });
    const auto write = [] (juce::OutputStream& out) { return out.writeString ("x"); };

    for (const auto& row : BadUtf8::rows())
    {
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        for (const auto& parent : { dir.outside(), dir.data() })
        {
            const auto target = parent.getFullPathName().toStdString() + "/" + row.bytes;
            ASSERT_EQ (::mkdir (target.c_str(), 0755), 0);
            const auto link = dir.data().getChildFile ("link");
            ASSERT_EQ (::symlink (target.c_str(), link.getFullPathName().toRawUTF8()), 0);

            EXPECT_FALSE (fs.writeFile (link.getChildFile ("f"), write));
            EXPECT_FALSE (fs.createDirectory (link.getChildFile ("d")));
            struct stat info;
            EXPECT_NE (::lstat ((target + "/f").c_str(), &info), 0);
            EXPECT_NE (::lstat ((target + "/d").c_str(), &info), 0);

            ::unlink (link.getFullPathName().toRawUTF8());
            ::rmdir (target.c_str());
        }
    }
}
