#include "DesktopFolder.h"
#include "LocalDataFileSystem.h"
#include "ParamList.h"
#include "ScreenshotFile.h"
#include "support/BadUtf8.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Whether a user other than the owner may run `file`: every folder on its
    way lets others pass, and the file lets them execute it. */
bool othersMayRun (const juce::File& file)
{
    struct stat info = {};
    for (auto f = file; f.getFullPathName() != "/"; f = f.getParentDirectory())
        if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
            return false;
    return true;
}

/**
    Root passes every permission check, so a test of what a user meets in a
    folder without its search or write bit runs as the unprivileged user
    "nobody" (65534) in a child process: the test binary itself, run again by
    setpriv with a filter naming the calling test only. (When the binary lies
    where others may not go, a copy in a temporary folder is run.)

    True when this process is root and the child ran: the calling test
    returns then, the child's outcome being its own. False when this process
    is no root: the test runs here, and the kernel checks its permissions.
*/
bool ranAsUnprivilegedChild()
{
    if (::geteuid() != 0)
        return false;

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = juce::String (test->test_suite_name()) + "." + test->name();
    auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    std::unique_ptr<juce::TemporaryFile> copy;
    if (!othersMayRun (binary))
    {
        copy = std::make_unique<juce::TemporaryFile> (binary.getFileName());
        const auto folder = copy->getFile();
        EXPECT_TRUE (folder.createDirectory() && binary.copyFileTo (LocalDataFileSystem::plainChild (folder, binary.getFileName())));
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        binary = LocalDataFileSystem::plainChild (folder, binary.getFileName());
        ::chmod (binary.getFullPathName().toRawUTF8(), 0755);
    }

    juce::ChildProcess child;
    const juce::StringArray command {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                     binary.getFullPathName(), "--gtest_filter=" + filter};
    EXPECT_TRUE (child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = child.readAllProcessOutput();
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // Not a filter that matched nothing.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    if (copy != nullptr)
        copy->getFile().deleteRecursively();
    return true;
}

/** A picture as the editor takes one. */
juce::Image aPicture()
{
    juce::Image picture (juce::Image::RGB, 8, 6, true);
    picture.setPixelAt (3, 2, juce::Colours::orange);
    return picture;
}

/** Every file and folder under `folder`, hidden ones too, as paths relative to it. */
juce::StringArray everythingIn (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        paths.add (f.getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}
} // namespace

TEST (DesktopFolder, UserDirsNamesTheDesktopWhenItIsAnExistingAbsoluteFolderAndSaysWhyWhenNot)
{
    TempHome temp;
    const auto home = temp.home();
    const auto chosen = home.getChildFile ("Schreibtisch");
    const auto umlaut = home.getChildFile (juce::CharPointer_UTF8 ("Arbeitsfl\xc3\xa4"
                                                                   "che"));
    ASSERT_TRUE (chosen.createDirectory());
    ASSERT_TRUE (umlaut.createDirectory());
    const auto fallback = home.getChildFile ("Desktop");
    const auto at = [&] (const char* name) { return (home.getFullPathName() + "/" + name).toStdString(); };
    ASSERT_TRUE (home.getChildFile ("notes").replaceWithText ("a file"));
    ASSERT_EQ (::mkfifo (at ("pipe").c_str(), 0600), 0);
    ASSERT_EQ (::symlink (at ("gone").c_str(), at ("link").c_str()), 0);
    ASSERT_EQ (::symlink (chosen.getFullPathName().toRawUTF8(), at ("toChosen").c_str()), 0);

    struct Case
    {
        std::string text;
        juce::File expected;
        const char* told;
    };
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", chosen, ""},
        {"# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
         "  XDG_DESKTOP_DIR = \"$HOME/Schreibtisch\"  \n",
         chosen, ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Arbeitsfl\xc3\xa4"
         "che\"",
         umlaut, ""},
        {"XDG_DESKTOP_DIR=\"" + chosen.getFullPathName().toStdString() + "\"", chosen, ""},
        {"XDG_DESKTOP_DIR=\"$HOME/toChosen\"", juce::File (at ("toChosen")), ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Missing\"", fallback, "~/Missing does not exist"},
        {"XDG_DESKTOP_DIR=\"$HOME/link\"", fallback, "~/link is a broken link"},
        {"XDG_DESKTOP_DIR=\"$HOME/pipe\"", fallback, "~/pipe is not a folder"},
        {"XDG_DESKTOP_DIR=\"$HOME/notes\"", fallback, "~/notes is not a folder"},
        {"XDG_DESKTOP_DIR=\"$HOME/~\"", fallback, "~/~ does not exist"},
        {"XDG_DESKTOP_DIR=\"Schreibtisch\"", fallback, "Schreibtisch is not a full path"},
        {"XDG_DESKTOP_DIR=\"~/Schreibtisch\"", fallback, "~/Schreibtisch is not a full path"},
        {"XDG_DESKTOP_DIR=\"$HOME/Missing\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", chosen, ""},
        {"#XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", fallback, ""},
        {"XDG_DESKTOP_DIRECTORY=\"$HOME/Schreibtisch\"", fallback, ""},
        {"", fallback, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto found = DesktopFolder::fromUserDirs (c.text.data(), c.text.size(), home);
        EXPECT_EQ (found.folder.getFullPathName(), c.expected.getFullPathName());
        EXPECT_EQ ((found.passedOver + " " + found.why).trim().toStdString(), c.told);
    }
}

TEST (DesktopFolder, AUserDirsFileThatIsNotUtf8IsNotBelieved)
{
    TempHome temp;
    const auto home = temp.home();
    ASSERT_TRUE (home.getChildFile ("Schreibtisch").createDirectory());
    const auto file = home.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const std::string line = "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"";

    const std::string good = line + "\n";
    ASSERT_TRUE (file.replaceWithData (good.data(), good.size()));
    EXPECT_EQ (DesktopFolder::locate().getFullPathName(), home.getChildFile ("Schreibtisch").getFullPathName());

    for (const auto& row : BadUtf8::rows())
    {
        for (const auto& content : {line + row.bytes, line + "\n" + row.bytes})
        {
            SCOPED_TRACE (row.what);
            ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
            EXPECT_EQ (DesktopFolder::locate().getFullPathName(), home.getChildFile ("Desktop").getFullPathName());
        }
    }
}

// The picture's name is one plain segment of the desktop folder: a name that
// JUCE would read as a path of its own ("~", "..", "/") writes nothing
// outside, and one that only starts with "~" is a file of that name there.
TEST (ScreenshotFile, WritesOnlyInsideItsFolderUnderItsPlainName)
{
    TempHome temp;
    const auto desktop = temp.home().getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    juce::Image picture (juce::Image::RGB, 4, 4, true);

    const auto tilde = ScreenshotFile::write (picture, desktop, "~shot.png");
    EXPECT_EQ (tilde.file, juce::File (desktop.getFullPathName() + "/~shot.png"));
    EXPECT_TRUE (tilde.file.existsAsFile());

    for (const auto* name : {"../outside.png", "/tmp/outside.png", "..", ""})
    {
        SCOPED_TRACE (name);
        const auto before = temp.home().findChildFiles (juce::File::findFilesAndDirectories, true).size();
        const auto refused = ScreenshotFile::write (picture, desktop, name);
        EXPECT_EQ (refused.file, juce::File());
        EXPECT_TRUE (refused.whyNot.isNotEmpty()) << "a refusal says why";
        EXPECT_EQ (temp.home().findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
        EXPECT_FALSE (juce::File ("/tmp/outside.png").exists());
    }
}

// Another program (or another instance) may take the name chosen for a
// picture while the picture is still being written. Its file stays as it is,
// and the picture takes the next name, whichever way the folder's file system
// moves a file without replacing one.
TEST (ScreenshotFile, ANameTakenBetweenTheChoiceAndTheMoveIsLeftAndThePictureTakesTheNext)
{
    // Takes the first name chosen, just before the move; stands in for a
    // file system that cannot rename without replacing, or cannot link.
    struct Racing : ScreenshotFile::Steps
    {
        void aboutToMove (const juce::File& target) override
        {
            chosen.add (target.getFileName());
            if (chosen.size() == 1)
            {
                EXPECT_TRUE (target.replaceWithText ("another program's file"));
            }
        }
        int renameWithoutReplacing (int dir, const char* from, const char* to) override
        {
            ++renames;
            return canRename ? Steps::renameWithoutReplacing (dir, from, to) : EINVAL;
        }
        int link (int dir, const char* from, const char* to) override
        {
            ++links;
            return canLink ? Steps::link (dir, from, to) : EPERM;
        }
        bool canRename = true, canLink = true;
        juce::StringArray chosen;
        int renames = 0, links = 0;
    };

    struct Case
    {
        const char* what;
        bool canRename, canLink;
        int renames, links;
    };
    const Case cases[] = {
        {"a rename that refuses to replace", true, true, 2, 0},
        {"no such rename: a link", false, true, 1, 2},
        {"neither: a file made only where none is", false, false, 1, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome temp;
        // A folder named "~" is a folder of that name, not the home.
        const juce::File desktop (temp.home().getFullPathName() + "/Desktop/~");
        ASSERT_TRUE (desktop.createDirectory());
        Racing racing;
        racing.canRename = c.canRename;
        racing.canLink = c.canLink;

        const auto written = ScreenshotFile::write (aPicture(), desktop, "shot.png", racing);

        EXPECT_EQ (racing.chosen.joinIntoString (", ").toStdString(), "shot.png, shot(2).png");
        EXPECT_EQ (written.whyNot.toStdString(), "");
        EXPECT_EQ (written.file.getFullPathName(), desktop.getFullPathName() + "/shot(2).png");
        EXPECT_EQ (desktop.getChildFile ("shot.png").loadFileAsString().substring (0, 30).toStdString(),
                   "another program's file");
        const auto image = juce::ImageFileFormat::loadFrom (written.file);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getPixelAt (3, 2), juce::Colours::orange);
        EXPECT_EQ (everythingIn (temp.home()).joinIntoString (", ").toStdString(),
                   "Desktop, Desktop/~, Desktop/~/shot(2).png, Desktop/~/shot.png")
            << "no temporary left, nothing outside the folder";
        EXPECT_EQ (racing.renames, c.renames);
        EXPECT_EQ (racing.links, c.links);
    }
}

TEST (ScreenshotFile, NamesTakenAlreadyAreLeftAndNumberedNamesKeepTheExtension)
{
    TempHome temp;
    const auto desktop = temp.home().getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    for (const auto* name : {"shot.png", "shot(2).png"})
        ASSERT_TRUE (LocalDataFileSystem::plainChild (desktop, name).replaceWithText (name));
    // A link to nothing is a name taken too.
    const auto nowhere = temp.home().getFullPathName() + "/nowhere";
    ASSERT_EQ (::symlink (nowhere.toRawUTF8(), desktop.getChildFile ("shot(3).png").getFullPathName().toRawUTF8()), 0);

    const auto written = ScreenshotFile::write (aPicture(), desktop, "shot.png");
    EXPECT_EQ (written.file.getFileName().toStdString(), "shot(4).png");
    for (const auto* name : {"shot.png", "shot(2).png"})
        EXPECT_EQ (LocalDataFileSystem::plainChild (desktop, name).loadFileAsString().substring (0, 30).toStdString(), name);
    EXPECT_TRUE (desktop.getChildFile ("shot(3).png").isSymbolicLink());
    EXPECT_FALSE (temp.home().getChildFile ("nowhere").exists());

    EXPECT_EQ (ScreenshotFile::candidateName (".hidden", 2).toStdString(), ".hidden(2)");
    EXPECT_EQ (ScreenshotFile::candidateName ("a.b.png", 3).toStdString(), "a.b(3).png");
}

// What stands in the folder's place, and what its permission bits allow, is
// told for what it is. The kernel checks the bits: as root, in a child as
// the user nobody.
TEST (ScreenshotFile, AFolderThatCannotTakeThePictureIsToldForWhatItIs)
{
    if (ranAsUnprivilegedChild())
        return;

    TempHome temp;
    const auto home = temp.home();
    const auto desk = home.getChildFile ("Desk");
    const auto path = desk.getFullPathName().toStdString();

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        const char* told;
    };
    const Case cases[] = {
        {"no search bit", [&] { ::mkdir (path.c_str(), 0600); }, "the folder ~/Desk is not accessible"},
        {"no bits at all", [&] { ::mkdir (path.c_str(), 0); }, "the folder ~/Desk is not accessible"},
        {"no write bit", [&] { ::mkdir (path.c_str(), 0500); }, "the folder ~/Desk is read-only"},
        {"inside a folder without its search bit",
         [&]
         {
             ::mkdir (path.c_str(), 0700);
             ::mkdir ((path + "/in").c_str(), 0700);
             ::chmod (path.c_str(), 0600);
         },
         "the folder ~/Desk/in is not accessible"},
        {"missing", [] {}, "the folder ~/Desk does not exist"},
        {"a file", [&] { desk.replaceWithText ("a file"); }, "~/Desk is not a folder"},
        {"a pipe", [&] { ::mkfifo (path.c_str(), 0600); }, "~/Desk is not a folder"},
        {"a link to nothing", [&] { ::symlink ((path + "-gone").c_str(), path.c_str()); },
         "the folder ~/Desk is a broken link"},
        {"every name taken, up to shot(1000).png",
         [&]
         {
             ::mkdir (path.c_str(), 0700);
             for (int attempt = 1; attempt <= 1000; ++attempt)
                 LocalDataFileSystem::plainChild (desk, ScreenshotFile::candidateName ("shot.png", attempt))
                     .replaceWithText ("another picture");
         },
         "its name and 999 numbered ones are taken in ~/Desk"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.prepare();
        const auto inner = juce::String (c.what).startsWith ("inside") ? desk.getChildFile ("in") : desk;

        const auto written = ScreenshotFile::write (aPicture(), inner, "shot.png");

        EXPECT_EQ (written.whyNot.toStdString(), c.told);
        EXPECT_EQ (written.file.getFullPathName().toStdString(), "");
        ::chmod (path.c_str(), 0700);
        EXPECT_FALSE (everythingIn (home).joinIntoString (" ").contains ("shot.png.")) << "no temporary left";
        if (!juce::String (c.what).startsWith ("every name"))
        {
            EXPECT_FALSE (everythingIn (home).joinIntoString (" ").contains ("shot")) << "nothing written";
        }
        else
        {
            const auto taken = desk.findChildFiles (juce::File::findFiles, false);
            EXPECT_EQ (taken.size(), 1000);
            for (const auto& f : taken)
                EXPECT_EQ (f.loadFileAsString(), "another picture") << f.getFileName();
        }
        EXPECT_FALSE (juce::File (path + "-gone").exists());
        ::unlink (path.c_str());
        juce::File (path).deleteRecursively();
    }
}

// Where the picture went, or why it is not there, naming the desktop the
// user set when it was passed over.
TEST (ScreenshotFile, TheReportNamesTheDesktopTheUserSetWhenItWasPassedOver)
{
    const auto home = ParamList::getUserHomeDirectory();
    const auto desktop = home.getChildFile ("Desktop");
    const ScreenshotFile::Result saved {desktop.getChildFile ("shot.png"), {}};
    const ScreenshotFile::Result missing {{}, "the folder ~/Desktop does not exist"};
    struct Case
    {
        DesktopFolder::Location where;
        ScreenshotFile::Result written;
        const char* told;
    };
    const Case cases[] = {
        {{desktop, {}, {}}, saved, ""},
        {{desktop, {}, {}}, missing, "Screenshot not saved: the folder ~/Desktop does not exist."},
        {{desktop, "~/Schreibtisch", "does not exist"}, saved, "Screenshot saved in ~/Desktop, as ~/Schreibtisch does not exist."},
        {{desktop, "~/pipe", "is not a folder"}, saved, "Screenshot saved in ~/Desktop, as ~/pipe is not a folder."},
        {{desktop, "~/Schreibtisch", "is a broken link"}, missing,
         "Screenshot not saved: the folder ~/Schreibtisch is a broken link."},
        {{desktop, "~/notes", "is not a folder"}, missing, "Screenshot not saved: ~/notes is not a folder."},
        {{desktop, "Schreibtisch", "is not a full path"}, {{}, "the disk is full or ~/Desktop can't be written"},
         "Screenshot not saved: the folder Schreibtisch is not a full path."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.told);
        EXPECT_EQ (ScreenshotFile::report (c.where, c.written).toStdString(), c.told);
    }
}
