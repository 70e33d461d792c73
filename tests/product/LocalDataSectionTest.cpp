/*
 * Exercises the local data section's export, import, delete and reveal actions in-process on a
 * temporary data folder, with recorders in place of choosers, message boxes and the confirmation.
 * In the fixture, a test first sets the chooser's answer (and answerYes where it matters), then
 * click() posts the button press and pumps messages until a recorder has grown, and the test reads
 * the recorded texts and the files on disk. The recorders add up over the clicks of one test, so
 * later boxes are found at higher indexes. The remaining tests swap in other services, or lay out
 * and render the section without a desktop window.
 */
#include "BD_LocalDataSectionBody.h"
#include "BD_SettingsLF.h"
#include "BD_SettingsOverlay.h"
#include "BD_SettingsStyling.h"
#include "OutsideText.h"
#include "framework/LocalDataFixture.h"
#include "parameters/HeldFileLock.h"
#include "parameters/TempDataFolder.h"
#include "support/BadUtf8.h"
#include "support/FullDisk.h"
#include "support/MessagePump.h"
#include "support/RecordingEditorServices.h"
#include "support/UserNames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
/** A chooser that keeps the request until the test answers it. */
class DeferredFileDialogs : public EditorFileDialogs
{
public:
    // Null until a chooser is launched, which lets a test check that one was asked for before
    // calling it. A second launch replaces the first request.
    Answer pending;

protected:
    void launchSave (const juce::String&, const juce::File&, const juce::String&, Answer r) override
    {
        // Moving the callback out lets the launch return unanswered, so the component that asked
        // can be destroyed before the test calls it.
        pending = std::move (r);
    }
    void launchOpen (const juce::String&, const juce::File&, const juce::String&, Answer r) override
    {
        pending = std::move (r);
    }
};

// One recorded call of showMessage, kept in the order of the calls.
struct Shown
{
    juce::MessageBoxIconType icon;
    juce::String title, message;
};

/** The section on a sandbox data folder, with its boxes recorded and the
    confirmation answered by `answerYes`. */
class LocalDataSectionTest : public ::testing::Test
{
protected:
    LocalDataSectionTest()
    {
        // The section's size at scale 1, the same 400 x 312 that the layout test multiplies by its
        // scale.
        body.setSize (400, 312);
        body.showMessage = [this] (juce::MessageBoxIconType icon, const juce::String& t, const juce::String& m)
        { shown.push_back ({ icon, t, m }); };
        // Records the four texts joined with "|" so that one comparison covers them, then answers
        // within the same call. The question is therefore on record even when the answer is no.
        body.confirm = [this] (const juce::String& t, const juce::String& m, const juce::String& yes,
                               const juce::String& no, std::function<void (bool)> answer)
        {
            questions.add (t + "|" + m + "|" + yes + "|" + no);
            answer (answerYes);
        };

        // The two files carry their own names as content, so they differ and a mix-up between them
        // would show in a comparison.
        writeConf (home.file ("global.conf"));
        writeConf (home.file ("Solvrin.conf"));
    }

    static void writeConf (const juce::File& f)
    {
        // File::replaceWithText does not create missing folders, so the parent has to exist first.
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("<QuillonBraeLabs><s k=\"" + f.getFileName() + "\"/></QuillonBraeLabs>");
    }

    /** Clicks as a user does (the click arrives through the message loop). */
    void click (juce::Button& button)
    {
        // Adds up four recorders because a click may show itself in just one of them: a declined
        // deletion adds a question, a cancelled export a chooser title, a reveal a folder. A click
        // that leaves no trace in these would not end the wait, so such actions are called
        // directly instead.
        const auto before = shown.size() + (size_t)services.fileDialogs.titles.size() + (size_t)questions.size()
                            + (size_t)services.launcher.folders.size();
        button.triggerClick();

        MessagePump::pumpUntil (
            [&]
            {
                // Compared with the sum from before the click, so records left by earlier clicks
                // in the same test do not end the wait.
                return shown.size() + (size_t)services.fileDialogs.titles.size() + (size_t)questions.size()
                           + (size_t)services.launcher.folders.size()
                       > before;
            });
    }

    // Declared first, so the sandbox exists before the section is built and is removed after the
    // section is gone.
    TempDataFolder home;
    // Declared before the section, so the section never outlives the services it is tested with.
    RecordingEditorServices services;
    // The section is given this object's address, so it has to be constructed earlier and
    // destroyed later than the section.
    BD_SettingsLF lf;
    BD_LocalDataSectionBody body { &lf };
    std::vector<Shown> shown;
    juce::StringArray questions;
    // Read at the moment the question is asked, so a test has to set it before the click.
    bool answerYes = true;
};
} // namespace

TEST_F (LocalDataSectionTest, ExportThenImportThroughTheButtons)
{
    // Chosen without an extension on purpose: the package is expected at "backup.zip".
    services.fileDialogs.answer = home.home().getChildFile ("backup");
    click (body.exportButton);

    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (services.fileDialogs.titles, juce::StringArray ("File to be exported"));
    EXPECT_EQ (shown[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (shown[0].title, "Local data export complete");
    EXPECT_EQ (shown[0].message, "The local data package has been exported.");
    const auto zip = home.home().getChildFile ("backup.zip");
    ASSERT_TRUE (zip.existsAsFile());

    const auto exported = home.file ("Solvrin.conf").loadFileAsString();
    // Overwrites the file with an empty root element, so the match after the import can come only
    // from the package.
    home.file ("Solvrin.conf").replaceWithText ("<QuillonBraeLabs/>");
    services.fileDialogs.answer = zip;
    click (body.importButton);

    ASSERT_EQ (shown.size(), 2u);
    // Titles add up over both clicks: index 0 is the export's chooser, index 1 the import's.
    EXPECT_EQ (services.fileDialogs.titles[1], "Select local data package");
    EXPECT_EQ (shown[1].title, "Local data import complete");
    EXPECT_EQ (shown[1].message, "The local data package has been imported. Reload the plugin to apply.");
    EXPECT_EQ (home.file ("Solvrin.conf").loadFileAsString(), exported);
    // The import sets the previous folder aside next to the new one instead of discarding it.
    EXPECT_TRUE (home.dataFolder().getSiblingFile ("Quillon Brae Labs.old").isDirectory());
}

TEST_F (LocalDataSectionTest, AHostilePackageIsReportedAndChangesNothing)
{
    const auto package = home.home().getChildFile ("evil.zip");
    {
        // The inner scope closes the output stream, and so flushes the package to disk, before the
        // import opens it.
        juce::ZipFile::Builder builder;
        // From the data folder this entry leads to a sibling named "evil", the place checked at
        // the end. The valid global.conf added after it means the package is not refused merely
        // for lacking a configuration file.
        builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, "../evil", juce::Time (2024, 0, 1, 0, 0));
        builder.addEntry (new juce::MemoryInputStream ("<QuillonBraeLabs/>", 18, true), 0, "global.conf", juce::Time (2024, 0, 1, 0, 0));
        juce::FileOutputStream out (package);
        builder.writeToStream (out, nullptr);
    }
    const auto before = home.file ("Solvrin.conf").loadFileAsString();
    services.fileDialogs.answer = package;

    click (body.importButton);

    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (shown[0].title, "Invalid local data package");
    EXPECT_EQ (home.file ("Solvrin.conf").loadFileAsString(), before);
    EXPECT_FALSE (home.dataFolder().getSiblingFile ("evil").exists());
}

/** A data folder reached through a link, with a link inside it: export and
    import work through the link and the boxes say what was left out; a link
    that leads nowhere is refused with a warning that says so. */
TEST_F (LocalDataSectionTest, ALinkedDataFolderIsUsedThroughTheLinkAndTheBoxesSaySo)
{
    const auto data = home.dataFolder();
    const auto real = home.home().getChildFile ("synced");
    // Moves the real folder away first, because the link has to take over its exact path.
    ASSERT_TRUE (data.moveFileTo (real));
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), data.getFullPathName().toRawUTF8()), 0);
    // This link is the "1 entry" the export's message counts as left out.
    ASSERT_EQ (::symlink ("/etc", real.getChildFile ("etc").getFullPathName().toRawUTF8()), 0);

    services.fileDialogs.answer = home.home().getChildFile ("backup.zip");
    click (body.exportButton);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (shown[0].title, "Local data export complete");
    EXPECT_EQ (shown[0].message, "The local data package has been exported. 1 entry of the folder was left out: a "
                                 "package holds regular files only, not symbolic links or special files.");

    // The chooser's answer is still backup.zip, so this imports the package exported just above.
    click (body.importButton);
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[1].title, "Local data import complete") << shown[1].message;
    // The link itself survives the import. The folders are exchanged at its target, which is why
    // the old data turns up as "synced.old" beside "synced" and not beside the link.
    EXPECT_EQ (data.getNativeLinkedTarget(), real.getFullPathName());
    EXPECT_TRUE (real.getChildFile ("Solvrin.conf").existsAsFile());
    EXPECT_TRUE (real.getSiblingFile ("synced.old").getChildFile ("Solvrin.conf").existsAsFile());

    ::unlink (data.getFullPathName().toRawUTF8());
    // A relative target is resolved from the link's own folder, which has no entry of that name,
    // so the link dangles.
    ASSERT_EQ (::symlink ("nowhere", data.getFullPathName().toRawUTF8()), 0);
    click (body.importButton);
    ASSERT_EQ (shown.size(), 3u);
    EXPECT_EQ (shown[2].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (shown[2].title, "Local data import failed");
    EXPECT_EQ (shown[2].message, "The local data folder \"" + data.getFullPathName()
                                     + "\" is a symbolic link that leads to no folder. Your local data is unchanged.");
    EXPECT_EQ (data.getNativeLinkedTarget(), "nowhere");
}

TEST_F (LocalDataSectionTest, CancelledChoosersAndAnswersDoNothing)
{
    // An empty File is how a chooser reports that it was cancelled.
    services.fileDialogs.answer = juce::File();
    click (body.exportButton);
    click (body.importButton);

    answerYes = false;
    click (body.deleteButton);

    EXPECT_TRUE (shown.empty());
    EXPECT_TRUE (home.file ("global.conf").existsAsFile());
    // Shows that the deletion was really asked for, so the files survived because of the answer
    // and not because the click was lost.
    EXPECT_EQ (questions.size(), 1);
}

TEST_F (LocalDataSectionTest, DeleteAsksByNameThenDeletesAndSaysSo)
{
    click (body.deleteButton);

    ASSERT_EQ (questions.size(), 1);
    EXPECT_EQ (questions[0],
               "Deletion of local data|You are about to delete all settings and presets associated with the user \""
                   + juce::SystemStats::getFullUserName() + "\".\n\nDo you really want to proceed?|Yes|Cancel");
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Local data deleted");
    EXPECT_EQ (shown[0].message, "Local data has been deleted.");
    EXPECT_FALSE (home.dataFolder().exists());

    // Nothing left to export: refused before any chooser opens.
    click (body.exportButton);
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[1].title, "Cannot find local data");
    EXPECT_EQ (shown[1].message, "Error: invalid local data structure.");
    // No chooser title was recorded, so the missing folder was noticed before a path was asked
    // for.
    EXPECT_TRUE (services.fileDialogs.titles.isEmpty());

    // Nor to reveal.
    body.revealLocalData();
    // The reveal was called directly because it should leave no record here, and click() would
    // wait for one.
    EXPECT_TRUE (services.launcher.folders.isEmpty());
}

TEST_F (LocalDataSectionTest, TheDeleteQuestionNamesTheUserInTextThatCanBeShown)
{
    // Declining keeps the data folder in place, so the loop can ask again for the next name.
    answerYes = false;

    for (const auto& c : userNameCases())
    {
        SCOPED_TRACE (c.what);
        // On Linux JUCE takes the user's name from the USER variable, so setting it for one pass
        // of the loop puts the case's bytes into the question.
        const ScopedVariable user ("USER", c.user);
        // Cleared so that the count of 1 and index 0 refer to this case.
        questions.clear();
        click (body.deleteButton);

        ASSERT_EQ (questions.size(), 1);
        EXPECT_TRUE (OutsideText::isValid (questions[0]));
        EXPECT_EQ (questions[0].toStdString(),
                   "Deletion of local data|You are about to delete all settings and presets associated with the user \""
                       + c.shown + "\".\n\nDo you really want to proceed?|Yes|Cancel");
    }

    EXPECT_TRUE (shown.empty());
    EXPECT_TRUE (home.file ("global.conf").existsAsFile());
}

/** What a full disk cuts short, an answer of the chooser that is not UTF-8
    text, and a data folder whose "global.conf" another process is still
    making (its lock kept): each is told as what it is, and nothing changes. */
TEST_F (LocalDataSectionTest, WritesCutShortAndPathsThatAreNotUtf8AreToldAndChangeNothing)
{
    // The snapshot starts above the home folder, so it also notices leftovers beside the data
    // folder and changes to the exported package.
    const auto everything = home.home().getParentDirectory();
    const auto zip = home.home().getChildFile ("backup.zip");
    services.fileDialogs.answer = zip;
    click (body.exportButton);
    ASSERT_EQ (shown.back().title, "Local data export complete");

    // A folder whose name holds a lone surrogate (U+D800 in UTF-8 form, as a
    // name copied from another system may), holding a sound package.
    const std::string folder = home.home().getFullPathName().toStdString() + "/Ren\xed\xa0\x80 backups";
    ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
    ASSERT_TRUE (zip.copyFileTo (home.home().getChildFile ("sound.zip")));
    // Renamed through the system call because the target's raw bytes have to reach the file system
    // unchanged.
    ASSERT_EQ (::rename (home.home().getChildFile ("sound.zip").getFullPathName().toRawUTF8(),
                         (folder + "/backup.zip").c_str()),
               0);
    // The three bytes ED A0 80 are shown as three replacement characters, EF BF BD each.
    const auto shownPath = home.home().getFullPathName() + "/Ren\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd backups/backup.zip";
    // Changed after the export, so the package and the folder now differ: an import that went
    // through, or an export that replaced the zip, would show up against the snapshot.
    home.file ("Solvrin.conf").replaceWithText ("<QuillonBraeLabs><s k=\"changed\"/></QuillonBraeLabs>");
    const auto before = localdata::snapshot (everything);
    // The snapshot cannot name what lies in that folder: its package is read by its raw path.
    const auto hiddenPackage = [&folder]
    {
        // A file that cannot be opened reads as an empty string here, hence the check below that
        // the first reading is not empty. Without it, two failed readings would compare as equal.
        std::ifstream in (folder + "/backup.zip", std::ios::binary);
        return std::string (std::istreambuf_iterator<char> (in), {});
    };
    const auto packageBefore = hiddenPackage();
    ASSERT_FALSE (packageBefore.empty());

    struct Case
    {
        const char* what;
        juce::Button& button;
        juce::File answer;
        // In bytes; RLIM_INFINITY means the case runs without a limit.
        rlim_t fileSizeLimit;
        const char* title;
        juce::String message;
        // Returns a guard that undoes the obstacle when it is released. Left empty, nothing stands
        // in the way.
        std::function<std::shared_ptr<void>()> spoil = {}; ///< what stands in the way while the button is clicked
    };

    // A fresh data folder: the shared file's first write waits for the lock
    // another process keeps (hung, or stopped in a debugger).
    const auto sharedFileMadeElsewhere = [this]
    {
        const auto shared = home.file ("global.conf");
        // Read before the file is deleted, so the guard can put the same bytes back.
        const auto bytes = shared.loadFileAsString();
        EXPECT_TRUE (shared.deleteFile());
        // Shared so that the guard's deleter can carry the lock and keep it held for as long as
        // the guard lives.
        auto held = std::make_shared<HeldFileLock> (shared);
        EXPECT_TRUE (held->isHeld());
        // A shared_ptr built from a null pointer and a deleter still runs the deleter, so it
        // serves as a plain scope guard with no object behind it.
        return std::shared_ptr<void> (nullptr,
                                      [shared, bytes, held] (void*) mutable
                                      {
                                          // The order matters: the lock is released, then its file
                                          // removed, then the shared file restored, so that the
                                          // folder matches the earlier snapshot again.
                                          held.reset();
                                          shared.getSiblingFile (ConfigFileLock::lockFileName ("global.conf")).deleteFile();
                                          shared.replaceWithText (bytes);
                                      });
    };

    // The limits differ because different files have to hit them. The packed files are 55 bytes
    // (global.conf) and 56 bytes (Solvrin.conf), so 64 would let them unpack whole and the import
    // needs 32. A zip with even one entry has more than 64 bytes of headers, so 64 is enough to
    // cut the export short.
    const Case cases[] = {
        // The package and its files are this small: all of it waits in JUCE's write buffer.
        { "export cut short", body.exportButton, zip, 64, "Local data export failed",
          "The local data package could not be written to \"" + zip.getFullPathName()
              + "\": the disk is full or the file can't be written." },
        { "import cut short", body.importButton, zip, 32, "Local data import failed",
          "The package could not be unpacked: the disk is full or the file can't be written. Your local data is "
          "unchanged." },
        { "export to a path that is not UTF-8", body.exportButton, juce::File (BadUtf8::asString (folder + "/backup.zip")),
          RLIM_INFINITY, "Local data export failed",
          "The chosen path \"" + shownPath + "\" is not UTF-8 text, so the package was not written. Choose a path of UTF-8 text." },
        { "import from a path that is not UTF-8", body.importButton, juce::File (BadUtf8::asString (folder + "/backup.zip")),
          RLIM_INFINITY, "Local data import failed",
          "The chosen path \"" + shownPath + "\" is not UTF-8 text, so it was not opened. Your local data is unchanged." },
        { "export while another process keeps the lock of the global.conf it makes", body.exportButton, zip,
          RLIM_INFINITY, "Cannot export local data",
          "The local data could not be exported: global.conf was kept locked by another process.",
          sharedFileMadeElsewhere },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        services.fileDialogs.answer = c.answer;
        {
            // Declared before the disk limit and so released after it: the guard writes
            // global.conf back, which has to happen once the limit is lifted. Both end with this
            // block, before the checks below read the files.
            const auto spoiled = c.spoil ? c.spoil() : nullptr;
            std::optional<FullDisk> disk;
            if (c.fileSizeLimit != RLIM_INFINITY)
                disk.emplace (c.fileSizeLimit);
            click (c.button);
        }

        // The boxes add up over the cases, so the last one belongs to this case.
        EXPECT_EQ (shown.back().icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (shown.back().title, juce::String (c.title));
        EXPECT_EQ (shown.back().message.toStdString(), c.message.toStdString());
        EXPECT_EQ (localdata::snapshot (everything), before);
        // Compared inside EXPECT_TRUE so that a failure prints the message instead of the
        // package's binary content.
        EXPECT_TRUE (hiddenPackage() == packageBefore) << "the package in that folder was replaced";
    }
}

TEST_F (LocalDataSectionTest, RevealHandsTheFolderToTheOpener)
{
    // No box appears for a reveal; the recorded folder alone ends the click's wait.
    click (body.revealButton);

    EXPECT_EQ (services.launcher.folders, juce::StringArray (home.dataFolder().getFullPathName()));
}

/** The desktop's opener gets the folder as one argument: a home folder whose
    name holds quotes, command substitutions and backticks runs nothing. */
TEST (LocalDataSectionReveal, AHostileHomeFolderNameRunsNothing)
{
    TempDataFolder home;
    // The commands in the folder's name use relative paths, so a shell that ran them would leave
    // its markers in its working directory.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Holds a double quote, a single quote and both forms of command substitution, so neither
    // style of shell quoting would contain it.
    const auto hostileName = juce::String ("x\"$(touch ld-pwned-1)`touch ld-pwned-2`'");
    const auto hostileHome = home.home().getChildFile (hostileName);
    const auto log = home.home().getChildFile ("opener.log");
    const auto opener = home.home().getChildFile ("opener.sh");
    // The script logs one line per argument and then an end mark, so a path split into several
    // arguments would show as extra lines. The explicit line feeds matter: JUCE writes CR LF by
    // default, and a carriage return after "/bin/sh" would keep the script from starting.
    opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.getFullPathName()
                                + "'; done\nprintf -- '--end\\n' >> '" + log.getFullPathName() + "'\n",
                            false, false, "\n");
    opener.setExecutePermission (true);

    ::setenv ("HOME", hostileHome.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", hostileHome.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    // Asked for after the variables were changed, so that it lies under the home folder with the
    // awkward name. The next check confirms this, as the test would prove nothing otherwise.
    const auto data = LocalDataPackage::defaultDataFolder();
    ASSERT_TRUE (data.getFullPathName().contains ("$(touch"));
    // The folder has to exist, because a reveal without one does not reach the opener.
    ASSERT_TRUE (data.createDirectory());

    SystemEditorLauncher launcher (opener.getFullPathName());
    // Copies the current services and exchanges just the launcher. The launcher is declared
    // earlier, so it outlives the scope that installs it.
    EditorServices replacement = EditorServices::get();
    replacement.launcher = &launcher;
    ScopedEditorServices scope (replacement);
    BD_SettingsLF lf;
    BD_LocalDataSectionBody body (&lf);

    body.revealLocalData();

    // The opener is a process of its own and may still be writing when the reveal returns, so the
    // test waits for its end mark.
    MessagePump::pumpUntil ([&] { return log.loadFileAsString().contains ("--end"); });

    // The exact match shows one run with one argument, the unaltered path.
    EXPECT_EQ (log.loadFileAsString(), data.getFullPathName() + "\n--end\n");
    for (auto* marker : { "ld-pwned-1", "ld-pwned-2" })
    {
        EXPECT_FALSE (cwd.getChildFile (marker).exists()) << marker;
        EXPECT_FALSE (hostileHome.getChildFile (marker).exists()) << marker;
    }
}

TEST_F (LocalDataSectionTest, AChooserAnsweredAfterTheDialogClosedStillExportsAndReports)
{
    DeferredFileDialogs dialogs;
    EditorServices replacement = EditorServices::get();
    replacement.fileDialogs = &dialogs;
    ScopedEditorServices scope (replacement);

    // Held by pointer so the test can destroy it between the request and the answer.
    auto section = std::make_unique<BD_LocalDataSectionBody> (&lf);
    // This callback captures the fixture and not the section, so the report can still be recorded
    // once the section is gone.
    section->showMessage = body.showMessage;
    section->exportZip();
    section.reset();

    ASSERT_TRUE (dialogs.pending != nullptr);
    // Runs the export with the section already destroyed, so whatever the callback needs has to
    // have been captured by value or be owned elsewhere.
    dialogs.pending (home.home().getChildFile ("late.zip"));

    EXPECT_TRUE (home.home().getChildFile ("late.zip").existsAsFile());
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Local data export complete");
}

TEST_F (LocalDataSectionTest, RowsAreLaidOutTopDownAtEveryScale)
{
    struct Row
    {
        float scale;
        juce::Rectangle<int> reveal, remove, title, intro, exportButton, importButton;
    };

    // At scale 1 the reveal button starts at 400 - 28 = 372, the delete button at 372 - 2 - 28 =
    // 342, and the title ends 8 before it, at 334. At scale 2 the sizes and the title's gap
    // double, but the 2 pixels between the buttons do not: 800 - 56 = 744, 744 - 2 - 56 = 686, 686
    // - 16 = 670.
    for (auto& row : { Row { 1.0f, { 372, 0, 28, 22 }, { 342, 0, 28, 22 }, { 0, 0, 334, 22 }, { 0, 26, 400, 96 },
                             { 0, 190, 400, 22 }, { 0, 280, 400, 22 } },
                       Row { 2.0f, { 744, 0, 56, 44 }, { 686, 0, 56, 44 }, { 0, 0, 670, 44 }, { 0, 52, 800, 192 },
                             { 0, 380, 800, 44 }, { 0, 560, 800, 44 } } })
    {
        lf.scale = row.scale;
        body.setBounds (0, 0, (int)(400 * row.scale), (int)(312 * row.scale));
        // Called explicitly because setBounds skips it when the size is unchanged, as in the first
        // row, whose 400 x 312 the fixture has already set.
        body.resized();

        EXPECT_EQ (body.revealButton.getBounds(), row.reveal) << row.scale;
        EXPECT_EQ (body.deleteButton.getBounds(), row.remove) << row.scale;
        EXPECT_EQ (body.titleLabel.getBounds(), row.title) << row.scale;
        EXPECT_EQ (body.introText.getBounds(), row.intro) << row.scale;
        EXPECT_EQ (body.exportButton.getBounds(), row.exportButton) << row.scale;
        EXPECT_EQ (body.importButton.getBounds(), row.importButton) << row.scale;
    }
}

/** The section in the settings frame, as the dialog shows it, at scales 1 and
    2 in the brand colours and in another accent: written for a person to look at. */
TEST (LocalDataSectionRender, SectionInTheSettingsFrameIsDrawnAtEachScale)
{
    TempDataFolder home;
    BD_LookAndFeel palette;
    BD_SettingsTheme otherAccent;
    otherAccent.accent = juce::Colour (0xFF4FC3F7);
    otherAccent.raisedBackground = juce::Colour (0xFF2A3440);

    // Null stands for the default theme. The casts give both entries the same type, which the
    // braced list needs.
    for (const BD_SettingsTheme* theme : { (const BD_SettingsTheme*)nullptr, (const BD_SettingsTheme*)&otherAccent })
    {
        for (float s : { 1.0f, 2.0f })
        {
            BD_SettingsOverlay frame (nullptr);
            frame.palette = &palette;

            // Fills the column so that "Local Data" comes fourth in it.
            for (auto* title : { "Sliders", "Drawing", "Processing" })
                frame.addSection (title);

            const int section = frame.addSection ("Local Data");
            auto owned = std::make_unique<BD_LocalDataSectionBody> (&frame.settingsLF);
            // The frame takes ownership below, so this plain pointer is valid for as long as the
            // frame lives, which covers the checks at the end of the loop.
            auto* body = owned.get();
            const auto colours = theme != nullptr ? *theme : BD_SettingsTheme();
            frame.settingsLF.theme = colours;
            // The height is handed over unscaled. The callback ignores its scale argument and
            // captures the colours by value, as it may run again whenever the frame lays itself
            // out.
            frame.addCustomComponent (section, std::move (owned), BD_LocalDataSectionBody::designHeight,
                                      [body, colours] (float)
                                      {
                                          bd_enableHoverOnButtons (*body);
                                          body->setTheme (colours);
                                          body->resized();
                                      });
            // Selected before the scaling and layout that follow, so the row checked below is this
            // section's.
            frame.currentSection = section;
            frame.rescale (s);
            frame.setSize ((int)(560 * s), (int)(400 * s));
            frame.relayoutSection();

            juce::Image image (juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true);
            {
                // The graphics context ends with this block, so the drawing is finished before the
                // image is encoded.
                juce::Graphics g (image);
                frame.paintEntireComponent (g, false);
            }

            // The body fills the row the frame gave it, its height scaled.
            EXPECT_EQ (body->getBounds(), frame.sections[(size_t)section].items[0].bounds);
            EXPECT_EQ (body->getHeight(), (int)(BD_LocalDataSectionBody::designHeight * s));
            EXPECT_TRUE (body->isVisible());

            const juce::File folder (SOLVRIN_PRODUCT_RENDER_DIR);
            folder.createDirectory();
            // The two themes and two scales give four names, from
            // "local_data_section_brand_x1.png" to "local_data_section_accent_x2.png".
            const auto file = folder.getChildFile ("local_data_section_" + juce::String (theme == nullptr ? "brand" : "accent")
                                                   + "_x" + juce::String ((int)s) + ".png");
            // FileOutputStream continues at the end of an existing file, so a picture from an
            // earlier run has to go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
    }
}
