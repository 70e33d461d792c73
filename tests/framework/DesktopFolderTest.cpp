#include "DesktopFolder.h"
#include "ScreenshotFile.h"
#include "support/BadUtf8.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

TEST (DesktopFolder, UserDirsNamesTheDesktopWhenItIsAnExistingAbsoluteFolder)
{
    TempHome temp;
    const auto home = temp.home();
    const auto chosen = home.getChildFile ("Schreibtisch");
    const auto umlaut = home.getChildFile (juce::CharPointer_UTF8 ("Arbeitsfl\xc3\xa4"
                                                                   "che"));
    ASSERT_TRUE (chosen.createDirectory());
    ASSERT_TRUE (umlaut.createDirectory());
    const auto fallback = home.getChildFile ("Desktop");

    const std::pair<std::string, juce::File> cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", chosen},
        {"# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
         "  XDG_DESKTOP_DIR = \"$HOME/Schreibtisch\"  \n",
         chosen},
        {"XDG_DESKTOP_DIR=\"$HOME/Arbeitsfl\xc3\xa4"
         "che\"",
         umlaut},
        {"XDG_DESKTOP_DIR=\"" + chosen.getFullPathName().toStdString() + "\"", chosen},
        {"XDG_DESKTOP_DIR=\"$HOME/Missing\"", fallback},
        {"XDG_DESKTOP_DIR=\"Schreibtisch\"", fallback},
        {"XDG_DESKTOP_DIR=\"~/Schreibtisch\"", fallback},
        {"#XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", fallback},
        {"XDG_DESKTOP_DIRECTORY=\"$HOME/Schreibtisch\"", fallback},
        {"", fallback},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (DesktopFolder::fromUserDirs (text.data(), text.size(), home).getFullPathName(),
                   expected.getFullPathName());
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
