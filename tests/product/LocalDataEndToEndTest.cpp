// The built Solvrin.vst3 in our VST3 host, its editor in a desktop window on a
// private display: the settings button, the "Local Data" section, "Export Zip"
// and "Import Zip" answered by a fake zenity first in PATH (JUCE's native
// chooser on Linux runs it), then a hostile package. The plug-in's alert
// boxes are found by their titles.

#include "support/HostedEditor.h"
#include "support/ScreenText.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace DesktopSession;

namespace
{
/** Every file under the folder with its bytes, by relative path; the
    configuration files' lock files (".Solvrin.conf.lock", ...) aside: the
    lock's, made by any writer, no data, and never packed. */
juce::StringPairArray contentsOf (const juce::File& folder)
{
    juce::StringPairArray contents;
    for (auto& f : folder.findChildFiles (juce::File::findFiles, true))
        if (f.getParentDirectory() != folder
            || !(f.getFileName().startsWithChar ('.') && f.getFileName().endsWith (".conf.lock")))
            contents.set (f.getRelativePathFrom (folder), f.loadFileAsString());
    return contents;
}

class LocalDataEndToEnd : public ::testing::Test
{
protected:
    LocalDataEndToEnd()
    {
        bin.createDirectory();
        const auto zenity = bin.getChildFile ("zenity");
        zenity.replaceWithText ("#!/bin/sh\ncat '" + answer.getFullPathName() + "'\n", false, false, "\n");
        zenity.setExecutePermission (true);
        const char* path = std::getenv ("PATH");
        oldPath = path != nullptr ? path : "";
        ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~LocalDataEndToEnd() override { ::setenv ("PATH", oldPath.toRawUTF8(), 1); }

    /** Answers the chooser with `file`, clicks, and waits for the alert titled
        `title`; takes a screenshot, then dismisses the alert with Return. */
    ::testing::AssertionResult clickAndExpectAlert (juce::Point<int> button, const juce::File& file,
                                                    const juce::String& title, const juce::String& screenshot = {})
    {
        return clickAndExpectAlert (button, file.getFullPathName().toStdString(), title, screenshot);
    }

    /** The same, with the chooser printing the bytes of `path` as they are. */
    ::testing::AssertionResult clickAndExpectAlert (juce::Point<int> button, const std::string& path,
                                                    const juce::String& title, const juce::String& screenshot = {})
    {
        const auto printed = path + "\n";
        answer.replaceWithData (printed.data(), printed.size());
        clickAt (button);

        juce::String alert;
        if (auto shown = Await::window (title, &alert); ! shown)
            return shown;
        if (screenshot.isNotEmpty())
            grabScreen (juce::File (SOLVRIN_END_TO_END_SCREEN_DIR), screenshot);

        xdo ({ "windowactivate", alert });
        if (auto keys = Await::keysIn (alert, "the alert " + title.quoted()); ! keys)
            return keys;
        xdo ({ "key", "Return" });
        return Await::noWindow (title);
    }

    TempHome home;
    juce::File bin = home.home().getChildFile ("bin");
    juce::File answer = home.home().getChildFile ("zenity-answer");
    juce::String oldPath;
};
} // namespace

TEST_F (LocalDataEndToEnd, ExportAndImportThroughTheSettingsDialogAndAHostilePackageIsRefused)
{
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    ASSERT_TRUE (Await::until ("the plug-in's global.conf", [this] { return home.file ("global.conf").existsAsFile(); }));

    // The settings button is the toolbar's last glyph; the dialog's frame is
    // 460 x 360 at scale 1, "Local Data" the fourth entry of its column.
    clickAt (hosted.at (hosted.editor->getWidth() - 16, 14));
    juce::String settings;
    ASSERT_TRUE (Await::window ("Settings", &settings));
    const auto g = windowGeometry (settings);
    const auto frame = g.withTrimmedTop (g.getHeight() - 360).getPosition();
    clickAt (frame + juce::Point<int> (60, 8 + 3 * 28 + 14));
    // The section's heading read back from the screen.
    const auto body = juce::Rectangle<int> (153, 0, 460 - 153, 60) + frame;
    ASSERT_TRUE (Await::screen ("the heading \"Local Data Management\"", juce::File (SOLVRIN_END_TO_END_SCREEN_DIR),
                                "local_data_section_in_plugin",
                                [&] (const juce::Image& shot, juce::String& seen)
                                {
                                    seen = "the heading read as " + ScreenText::read (shot, body).joinIntoString (" / ").quoted();
                                    return ! ScreenText::find (shot, body, "Local Data Management").isEmpty();
                                }));

    // The section's body starts at (153, 22) of the frame; its buttons sit at
    // y 190 and 280 of the body.
    const auto exportButton = frame + juce::Point<int> (153 + 100, 22 + 190 + 11);
    const auto importButton = frame + juce::Point<int> (153 + 100, 22 + 280 + 11);

    const auto target = home.home().getChildFile ("backup");
    ASSERT_TRUE (clickAndExpectAlert (exportButton, target, "Local data export complete", "local_data_exported"));
    const auto zip = target.withFileExtension ("zip");
    ASSERT_TRUE (zip.existsAsFile());

    const auto exported = contentsOf (home.dataFolder());
    home.file ("added after the export").replaceWithText ("x");
    ASSERT_TRUE (clickAndExpectAlert (importButton, zip, "Local data import complete"));
    EXPECT_EQ (contentsOf (home.dataFolder()), exported);
    EXPECT_TRUE (home.dataFolder().getSiblingFile ("Quillon Brae Labs.old").getChildFile ("added after the export").existsAsFile());
    EXPECT_FALSE (home.dataFolder().getSiblingFile ("Quillon Brae Labs.temp").exists());

    // Reaching outside the folder: refused, nothing changed.
    const auto hostile = home.home().getChildFile ("hostile.zip");
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream ("<QuillonBraeLabs/>", 18, true), 0, "global.conf", juce::Time (2024, 0, 1, 0, 0));
        builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, "../escaped", juce::Time (2024, 0, 1, 0, 0));
        juce::FileOutputStream out (hostile);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    const auto before = contentsOf (home.dataFolder());
    ASSERT_TRUE (clickAndExpectAlert (importButton, hostile, "Invalid local data package", "local_data_hostile_refused"));
    EXPECT_EQ (contentsOf (home.dataFolder()), before);
    EXPECT_FALSE (home.dataFolder().getSiblingFile ("escaped").exists());

    // The chooser answers with a folder whose name holds a lone surrogate
    // (U+D800 in UTF-8 form), which JUCE passes on as it is: the path is not
    // UTF-8 text, so it is told and not opened.
    const auto unsound = home.home().getFullPathName().toStdString() + "/Ren\xed\xa0\x80 backups";
    ASSERT_EQ (::mkdir (unsound.c_str(), 0755), 0);
    ASSERT_TRUE (zip.copyFileTo (home.home().getChildFile ("copy.zip")));
    ASSERT_EQ (::rename (home.home().getChildFile ("copy.zip").getFullPathName().toRawUTF8(),
                         (unsound + "/backup.zip").c_str()),
               0);
    home.file ("added after the export").replaceWithText ("y");
    const auto beforeRefusal = contentsOf (home.dataFolder());
    ASSERT_TRUE (clickAndExpectAlert (importButton, unsound + "/backup.zip", "Local data import failed",
                                      "local_data_path_refused"));
    EXPECT_EQ (contentsOf (home.dataFolder()), beforeRefusal);
}
