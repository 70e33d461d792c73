/*
 * Builds ZIP packages field by field with ZipLayout, or with JUCE's builder, and checks how
 * LocalDataPackage and LocalDataZipCheck judge them. The fixture tests write each package outside
 * the app data folder, import it and compare the outcome and a snapshot of the folders with what
 * is expected. The refusal tests spoil one sound three-entry package per case, rebuild the data
 * folder first so that cases can't affect each other, and read the file system log to see whether
 * the refusal came before any write. The last two tests call LocalDataZipCheck directly, for its
 * running CRC and for the entry list it returns.
 */
#include "LocalDataFixture.h"
#include "LocalDataZipCheck.h"
#include "ZipLayout.h"
#include "OutsideText.h"
#include "support/BadUtf8.h"

#include <gtest/gtest.h>

using namespace localdata;
using Status = LocalDataPackage::Status;

namespace
{
const std::string confBody = "<QuillonBraeLabs><s k=\"v\"/></QuillonBraeLabs>";

/** The three files of a package as the export writes them. */
ZipLayout threeFiles (bool deflate = false)
{
    // The order and number of entries matter: cases reach global.conf as items[0] and sub/x as
    // items[2], and use offsetOf (3), the offset after the third entry, as the start of the
    // directory. An entry added here would shift all of these.
    ZipLayout zip;
    zip.add ("global.conf", confBody, deflate);
    zip.add ("Solvrin.conf", confBody, deflate);
    zip.add ("sub/x", "preset bytes", deflate);
    return zip;
}

/** What the data folder holds after importing threeFiles(). */
Tree threeFilesTree()
{
    // The folder "sub" is expected although the package has no entry for it; it comes from the
    // path of sub/x.
    return { { "global.conf", confBody }, { "Solvrin.conf", confBody }, { "sub", "<dir>" }, { "sub/x", "preset bytes" } };
}

/** A data folder with something in it to lose. */
class LocalDataZipCheckTest : public ::testing::Test
{
protected:
    // The old content differs from the package in two ways: global.conf has another body, and
    // presets/mine is not in the package at all. A refused import that overwrote or removed
    // something would therefore show in the snapshot. The refusal tests also call this by hand to
    // restore the folder between cases.
    void SetUp() override
    {
        writeConf (dir.data().getChildFile ("global.conf"), "<checkForUpdate>no</checkForUpdate>");
        writeText (dir.data().getChildFile ("presets/mine"), "my preset");
    }

    // Puts the package outside the app data folder, so that writing it does not alter the snapshot
    // taken just before. Each call replaces the previous package under the same name. The check is
    // an EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    juce::File write (const juce::MemoryBlock& bytes)
    {
        const auto file = dir.outside().getChildFile ("package.zip");
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    TempAppData dir;
};

/** The directory record of the end record that a zip64 archive carries
    before its end record, then its locator. */
std::string zip64EndRecords (juce::uint64 directoryOffset)
{
    // The 44 is the length of the zip64 end record after its signature and this size field: 2 + 2
    // + 4 + 4 + 8 + 8 + 8 + 8 bytes. Both counts of 3 agree with threeFiles(). The locator starts
    // at the second signature and ends with the number of disks, 1.
    return le (0x06064b50, 4) + le (44, 8) + le (45, 2) + le (45, 2) + le (0, 4) + le (0, 4) + le (3, 8) + le (3, 8)
           + le (0, 8) + le (directoryOffset, 8) + le (0x07064b50, 4) + le (0, 4) + le (directoryOffset, 8)
           + le (1, 4);
}
} // namespace

//==============================================================================
/** Packages that are damaged, or use what the package format never does:
    each is refused with a reason, the data folder and its siblings stay
    byte-identical, and those found wrong in the archive's structure are
    refused before a single file is written. */
TEST_F (LocalDataZipCheckTest, DamagedOrForeignPackagesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        // Edits the layout before bytes() turns it into an archive. A change made through both()
        // keeps the local header and the directory record in agreement, so the case tests the
        // value itself; a change to only one of them tests the comparison between the two.
        std::function<void (ZipLayout&)> spoil;
        Status expected;
        // Compared without regard to case. It ties the refusal to the intended check, since many
        // cases share the same status.
        const char* reason; ///< found in the outcome's detail
        // False only skips the look at the log; it does not demand that a file was written. The
        // CRC cases use it, because a wrong CRC shows only once the entry's data has been read.
        bool beforeWriting; ///< refused before any file is written
    };

    const std::vector<Case> cases {
        // The bytes of an entry.
        { "a stored entry whose CRC does not match",
          [] (ZipLayout& z) { z.items[2].both ([] (auto& h) { h.crc ^= 1; }); }, Status::unzipFailed, "CRC", false },
        { "global.conf with content and CRC 0",
          [] (ZipLayout& z) { z.items[0].both ([] (auto& h) { h.crc = 0; }); }, Status::unzipFailed, "CRC", false },
        { "a deflated entry whose CRC does not match",
          [] (ZipLayout& z)
          {
              // Adds a fourth entry, so that the CRC is also checked on data that has to be
              // inflated first. The highest bit is flipped here, the lowest in the stored case
              // above.
              z.add ("deflated", std::string (3000, 'd'), true);
              z.items.back().both ([] (auto& h) { h.crc ^= 0x80000000; });
          },
          Status::unzipFailed, "CRC", false },

        // The end record against the directory.
        { "the end record counts 1 of 3 entries",
          [] (ZipLayout& z) { z.end.count = z.end.countOnDisk = 1; }, Status::unzipFailed, "counts 1", true },
        { "the end record's directory size covers 1 of 3 entries",
          [] (ZipLayout& z) { z.end.directorySize = z.recordSize (0); }, Status::unzipFailed, "directory", true },
        { "count and directory size both of 1 entry, 3 in the directory",
          [] (ZipLayout& z)
          {
              // Count and size agree with each other here, so comparing just those two would find
              // nothing. What gives it away is that one record does not fill the space between the
              // directory's start and the end record.
              z.end.count = z.end.countOnDisk = 1;
              z.end.directorySize = z.recordSize (0);
          },
          Status::unzipFailed, "directory", true },
        { "the counts on this disk and in all differ",
          [] (ZipLayout& z) { z.end.countOnDisk = 2; }, Status::unzipFailed, "counts", true },
        { "the directory offset points past the record's signature",
          [] (ZipLayout& z) { z.end.directoryOffset = z.offsetOf (3) + 4; }, Status::unzipFailed, "directory", true },
        { "66,036 entries, which the end record counts as 500",
          [] (ZipLayout& z)
          {
              // Adds entries 3 to 66035 to the three existing ones, 66036 in all. The end record's
              // count has 16 bits, so it holds 66036 - 65536 = 500.
              for (int i = 3; i < 66036; ++i)
                  z.add (std::to_string (i), "");
          },
          Status::unzipFailed, "counts 500", true },
        { "an end record hidden in the last record, where the zip reader looks first",
          [] (ZipLayout& z)
          {
              // Found before the true one, it counts 1 entry: the zip reader alone would drop two.
              z.items[2].central.extra = le (0xcafe, 2) + le (20, 2) + le (0x06054b50, 4) + le (0, 4) + le (1, 2)
                                         + le (1, 2) + le (0, 4) + le (z.offsetOf (3), 4);
              // This one byte decides which record is found first. JUCE scans backwards in blocks
              // of 22 bytes, the length of an end record without a comment. With the comment the
              // true record is 23 bytes long, so its signature starts just before the last block.
              // The next block holds both signatures, the planted one at offset 1 and the true one
              // at offset 21, and is searched forwards.
              z.end.comment = "!";
          },
          Status::unzipFailed, "zip reader", true },
        { "bytes after the end record",
          [] (ZipLayout& z) { z.end.trailing = "appended"; }, Status::unzipFailed, "end record", true },
        { "a comment length beyond the file",
          [] (ZipLayout& z)
          {
              z.end.comment = "short";
              // The comment has 5 bytes, so a length of 40 reaches 35 bytes past the end of the
              // file.
              z.end.commentLength = 40;
          },
          Status::unzipFailed, "end record", true },
        { "an end record signature in the comment",
          [] (ZipLayout& z) { z.end.comment = "see " + le (0x06054b50, 4) + " here"; }, Status::unzipFailed,
          "end record", true },

        // Local headers against the directory.
        { "a local header that names another file",
          [] (ZipLayout& z) { z.items[2].local.name = "sub/y"; }, Status::unzipFailed, "local header", true },
        { "a local header with another compression method",
          [] (ZipLayout& z) { z.items[2].local.method = 8; }, Status::unzipFailed, "local header", true },
        { "a local header with another CRC",
          [] (ZipLayout& z) { z.items[2].local.crc ^= 1; }, Status::unzipFailed, "local header", true },
        { "a record that points at no local header",
          [] (ZipLayout& z) { z.items[2].localOffset = z.offsetOf (2) + 1; }, Status::unzipFailed, "local header", true },
        { "two records for one local entry",
          [] (ZipLayout& z)
          {
              auto twin = z.items[2];
              // The twin adds only a directory record, whose offset is set to the local header of
              // the first sub/x. It also repeats the name, but the expected reason is the overlap:
              // the archive's structure is judged before duplicate names.
              twin.hasLocalHeader = false;
              twin.localOffset = z.offsetOf (2);
              z.items.push_back (twin);
          },
          Status::unzipFailed, "overlap", true },
        { "an entry whose data runs into the directory",
          [] (ZipLayout& z)
          {
              // The real data has 12 bytes and the directory follows it, so 200 bytes must run
              // into the directory. Both headers claim the same size, which leaves only the
              // position of the data to show the fault.
              z.items[2].both ([] (auto& h) { h.compressedSize = h.uncompressedSize = 200; });
          },
          Status::unzipFailed, "directory", true },

        // What the package format never uses.
        { "an encrypted entry",
          [] (ZipLayout& z) { z.items[2].both ([] (auto& h) { h.flags |= 1; }); }, Status::invalidPackage, "encrypted",
          true },
        { "a strongly encrypted entry",
          [] (ZipLayout& z) { z.items[2].both ([] (auto& h) { h.flags |= 1 | 1 << 6; }); }, Status::invalidPackage,
          "encrypted", true },
        { "an encrypted local header under a plain record",
          [] (ZipLayout& z) { z.items[2].local.flags |= 1; }, Status::invalidPackage, "encrypted", true },
        { "a zip64 extra field",
          [] (ZipLayout& z)
          {
              // Field id 1 with 16 bytes of data: two 8-byte sizes of 12, the true length of
              // "preset bytes". The values are correct, so the entry is refused for using zip64 at
              // all.
              z.items[2].both ([] (auto& h) { h.extra = le (1, 2) + le (16, 2) + le (12, 8) + le (12, 8); });
          },
          Status::invalidPackage, "zip64", true },
        { "sizes of 0xFFFFFFFF",
          [] (ZipLayout& z)
          {
              z.items[2].both ([] (auto& h)
                               {
                                   // In ZIP this value means that the real size stands in the
                                   // zip64 extra field, which is added below to make the entry
                                   // consistent zip64.
                                   h.compressedSize = h.uncompressedSize = 0xffffffff;
                                   h.extra = le (1, 2) + le (16, 2) + le (12, 8) + le (12, 8);
                               });
          },
          Status::invalidPackage, "zip64", true },
        { "a zip64 end record and locator",
          [] (ZipLayout& z) { z.end.beforeEnd = zip64EndRecords (z.offsetOf (3)); }, Status::invalidPackage, "zip64",
          true },
        { "an entry count of 0xFFFF", [] (ZipLayout& z) { z.end.count = z.end.countOnDisk = 0xffff; },
          Status::invalidPackage, "zip64", true },
        { "an archive on several disks", [] (ZipLayout& z) { z.end.disk = z.end.directoryDisk = 1; },
          Status::invalidPackage, "disk", true },
        { "one file name twice, the second with other bytes",
          [] (ZipLayout& z) { z.add ("sub/x", "other bytes"); }, Status::invalidPackage, "twice", true },
        { "compression method 12", [] (ZipLayout& z) { z.items[2].both ([] (auto& h) { h.method = 12; }); },
          Status::invalidPackage, "method 12", true },
    };

    for (auto& c : cases)
    {
        // Each case starts from a fresh folder, so damage done by one can't hide in the next one's
        // "before" snapshot. The snapshot has to be taken after SetUp() and before the import.
        dir.appData().deleteRecursively();
        SetUp();
        const auto before = snapshot (dir.appData());
        auto zip = threeFiles();
        c.spoil (zip);
        const auto package = write (zip.bytes());

        FaultyFileSystem fs; // fails nothing: it only logs
        const auto outcome = LocalDataPackage (dir.data(), fs).importFrom (package);

        EXPECT_EQ (outcome.status, c.expected) << c.what << ": " << outcome.detail;
        EXPECT_TRUE (outcome.detail.containsIgnoreCase (c.reason)) << c.what << ": " << outcome.detail;
        EXPECT_EQ (snapshot (dir.appData()), before) << c.what;
        // The single entry is package.zip itself.
        EXPECT_EQ (snapshot (dir.outside()).size(), 1u) << c.what << ": something was written beside the package";

        if (c.beforeWriting)
        {
            EXPECT_FALSE (fs.log.joinIntoString ("\n").contains ("writeFile"))
                << c.what << ": " << fs.log.joinIntoString ("; ");
        }
    }
}

/** Entry names are outside bytes: one that is not UTF-8 text is refused
    before anything is written, in a message that is itself text. */
TEST_F (LocalDataZipCheckTest, EntryNamesThatAreNotUtf8AreRefusedBeforeAnythingIsWritten)
{
    for (const auto& row : BadUtf8::rows())
    {
        struct Spoil
        {
            const char* where;
            std::function<void (ZipLayout&)> spoil;
        };
        // Built anew for each row because the lambdas hold the row by reference. The second
        // variant leaves the directory record sound, so a check of the directory's names alone
        // would miss it.
        const Spoil spoils[] = {
            { "in both headers",
              [&] (ZipLayout& z) { z.items[2].both ([&] (auto& h) { h.name = "sub/" + row.bytes; }); } },
            { "in the local header only", [&] (ZipLayout& z) { z.items[2].local.name = "sub/" + row.bytes; } },
        };

        for (const auto& s : spoils)
        {
            SCOPED_TRACE (std::string (row.what) + ", " + s.where);
            dir.appData().deleteRecursively();
            SetUp();
            const auto before = snapshot (dir.appData());
            auto zip = threeFiles();
            s.spoil (zip);
            const auto package = write (zip.bytes());

            FaultyFileSystem fs; // fails nothing: it only logs
            const auto outcome = LocalDataPackage (dir.data(), fs).importFrom (package);

            // Only failure is required, not a certain status, as the two variants may be refused
            // by different checks.
            EXPECT_FALSE (outcome.succeeded()) << outcome.detail;
            // The message may quote the bad name, so it is checked to be valid UTF-8 as well.
            EXPECT_TRUE (OutsideText::isValid (outcome.detail)) << outcome.detail;
            EXPECT_EQ (snapshot (dir.appData()), before);
            EXPECT_FALSE (fs.log.joinIntoString ("\n").contains ("writeFile")) << fs.log.joinIntoString ("; ");
        }
    }
}

/** What other archivers write within the package format imports: entries
    compressed by JUCE's builder, an empty file (whose CRC is 0), a comment,
    data descriptors and extra fields. */
TEST_F (LocalDataZipCheckTest, SoundPackagesOfOtherArchiversImport)
{
    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock()> bytes;
        Tree expected;
    };

    auto withEmpty = threeFilesTree();
    withEmpty["empty"] = "";

    const std::vector<Case> cases {
        { "compressed at level 9 by JUCE's builder",
          []
          {
              juce::ZipFile::Builder builder;
              const std::vector<std::pair<const char*, std::string>> files {
                  { "global.conf", confBody }, { "Solvrin.conf", confBody }, { "sub/x", "preset bytes" }, { "empty", "" }
              };

              for (auto& [name, data] : files)
                  builder.addEntry (new juce::MemoryInputStream (data.data(), data.size(), true), 9, name,
                                    juce::Time (2020, 0, 1, 0, 0));

              juce::MemoryOutputStream out;
              builder.writeToStream (out, nullptr);
              return out.getMemoryBlock();
          },
          withEmpty },
        { "deflated, with an empty stored file",
          []
          {
              auto zip = threeFiles (true);
              zip.add ("empty", "");
              return zip.bytes();
          },
          withEmpty },
        { "with a comment",
          []
          {
              auto zip = threeFiles();
              zip.end.comment = "made elsewhere";
              return zip.bytes();
          },
          threeFilesTree() },
        { "with data descriptors",
          []
          {
              auto zip = threeFiles (true);

              for (auto& item : zip.items)
              {
                  // Bit 3 announces that CRC and sizes follow the data. It is set in both headers
                  // so that their flags still agree.
                  item.both ([] (auto& h) { h.flags |= 1 << 3; });
                  // Takes the values from the directory record, which keeps them when the local
                  // fields are zeroed below. Zeros in a local header must be accepted here, while
                  // a differing CRC without this flag is refused in the test above.
                  item.afterPayload = le (0x08074b50, 4) + le (item.central.crc, 4)
                                      + le (item.central.compressedSize, 4) + le (item.central.uncompressedSize, 4);
                  item.local.crc = item.local.compressedSize = item.local.uncompressedSize = 0;
              }

              return zip.bytes();
          },
          threeFilesTree() },
        { "with timestamp and owner extra fields",
          []
          {
              auto zip = threeFiles();

              for (auto& item : zip.items)
              {
                  // The two fields hold 9 and 11 bytes after their 4-byte heads, 28 in all,
                  // against 9 in the directory record below. The data's start must therefore be
                  // worked out from the local header's own extra length; using the directory's
                  // would land 19 bytes too early.
                  item.local.extra = le (0x5455, 2) + le (9, 2) + le (3, 1) + le (1577836800, 4) + le (1577836800, 4)
                                     + le (0x7875, 2) + le (11, 2) + le (1, 1) + le (4, 1) + le (1000, 4) + le (4, 1)
                                     + le (1000, 4);
                  item.central.extra = le (0x5455, 2) + le (5, 2) + le (3, 1) + le (1577836800, 4);
              }

              return zip.bytes();
          },
          threeFilesTree() },
    };

    // The folder is not reset between cases, on purpose of the comparison below: each import must
    // replace everything. The first must remove presets/mine, and the third must remove the file
    // "empty" that the second left behind.
    for (auto& c : cases)
    {
        const auto outcome = LocalDataPackage (dir.data()).importFrom (write (c.bytes()));

        EXPECT_TRUE (outcome.succeeded()) << c.what << ": " << outcome.detail;
        EXPECT_EQ (snapshot (dir.data()), c.expected) << c.what;
    }
}

//==============================================================================
TEST (LocalDataZipCheck, Crc32MatchesABitwiseCrcHoweverTheDataIsSplit)
{
    // No data leaves the start value 0 unchanged, even with a null pointer. The next line uses the
    // standard check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ (LocalDataZipCheck::updateCrc32 (0, nullptr, 0), 0u);
    EXPECT_EQ (LocalDataZipCheck::updateCrc32 (0, "123456789", 9), 0xcbf43926u);

    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random (7);
    std::string data (100000, '\0');

    for (auto& c : data)
        c = (char)random.nextInt (256);

    // 100000 is no multiple of 7 or 4096, so those runs end in a shorter piece, of 5 and 1696
    // bytes. jmin cuts it to what is left.
    for (size_t piece : { (size_t)1, (size_t)7, (size_t)4096, data.size() })
    {
        juce::uint32 crc = 0;

        // Each call continues from the CRC the previous one returned, so the result must not
        // depend on where the data is cut.
        for (size_t at = 0; at < data.size(); at += piece)
            crc = LocalDataZipCheck::updateCrc32 (crc, data.data() + at, juce::jmin (piece, data.size() - at));

        EXPECT_EQ (crc, crc32 (data)) << "pieces of " << piece;
    }
}

TEST (LocalDataZipCheck, ListsTheEntriesOfJucesBuilderWithTheirCrcsAndSizes)
{
    const std::vector<std::pair<std::string, std::string>> files {
        { "global.conf", confBody }, { "sub/deflated", std::string (5000, 'z') }, { "empty", "" }
    };
    juce::ZipFile::Builder builder;

    for (auto& [name, data] : files)
        builder.addEntry (new juce::MemoryInputStream (data.data(), data.size(), true), name == "empty" ? 0 : 9,
                          juce::String (name), juce::Time (2020, 0, 1, 0, 0));

    juce::MemoryOutputStream out;
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
    // The false means the bytes are not copied, so out must outlive this stream. The ZipFile below
    // reads from the same stream and does not own it.
    juce::MemoryInputStream bytes (out.getData(), out.getDataSize(), false);
    const juce::ZipFile zip (bytes);

    const auto result = LocalDataZipCheck::check (bytes, zip, 1000);

    ASSERT_TRUE (result.sound()) << result.reason;
    // Has to stop the test on failure, since the loop below indexes both lists by the same
    // position. It also relies on the entries coming back in the order they were added.
    ASSERT_EQ (result.entries.size(), files.size());

    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ (result.entries[i].name, juce::String (files[i].first));
        EXPECT_EQ (result.entries[i].crc, crc32 (files[i].second)) << files[i].first;
        EXPECT_EQ (result.entries[i].uncompressedSize, (juce::int64)files[i].second.size()) << files[i].first;
    }

    // 5000 equal characters deflate to far fewer than 100 bytes. This makes sure that the entry
    // really was compressed, so that the sizes checked above are those of a deflated entry.
    EXPECT_LT (result.entries[1].compressedSize, 100) << "not compressed";

    // Two entries more than allowed: refused before the directory is read.
    EXPECT_EQ (LocalDataZipCheck::check (bytes, zip, 1).verdict, LocalDataZipCheck::Verdict::unsupported);
}
