// The Local Data section with the desktop's own file chooser: JUCE's native
// chooser runs a fake zenity, first in PATH, that answers with the path a test
// writes for it and records how it was asked. The result boxes are real alert
// windows; the display is grabbed for a person to look at.

#include "BD_LocalDataSectionBody.h"
#include "EditorServices.h"
#include "LookAndFeelOverlay.h"
#include "parameters/TempDataFolder.h"
#include "support/Await.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::AlertWindow* shownAlert()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return alert;
    return nullptr;
}

/** Waits until the display shows the alert as it paints itself and saves the screen as `name`.png. */
void grabAlert (const juce::String& name)
{
    ASSERT_NE (shownAlert(), nullptr);
    EXPECT_TRUE (Await::shown (*shownAlert(), juce::File (SOLVRIN_PRODUCT_SCREEN_DIR), name));
}

/** Closes every alert window (their "OK" is the default button) and waits until they are gone. */
void dismissAlerts()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            alert->exitModalState (0);

    EXPECT_TRUE (Await::until ("the alert windows gone", [] { return shownAlert() == nullptr; }));
}

class LocalDataDesktopTest : public ::testing::Test
{
protected:
    LocalDataDesktopTest()
    {
        bin.createDirectory();
        const auto zenity = bin.getChildFile ("zenity");
        zenity.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + askedLog.getFullPathName() + "'\ncat '"
                                    + answer.getFullPathName() + "'\n",
                                false, false, "\n");
        zenity.setExecutePermission (true);

        const char* path = std::getenv ("PATH");
        oldPath = path != nullptr ? path : "";
        ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

        for (auto* name : { "global.conf", "Solvrin.conf" })
        {
            home.file (name).getParentDirectory().createDirectory();
            home.file (name).replaceWithText ("<QuillonBraeLabs><s k=\"" + juce::String (name) + "\"/></QuillonBraeLabs>");
        }

        // The real boxes, recorded on the way.
        body.showMessage = [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
        {
            titles.add (title);
            juce::AlertWindow::showMessageBoxAsync (icon, title, message);
        };
        body.setSize (400, 312);

        // As in the plug-in, whose editor makes it the default: the boxes take its look.
        LookAndFeelOverlay::installAsDefault (&alertLook);
    }

    ~LocalDataDesktopTest() override
    {
        dismissAlerts();
        LookAndFeelOverlay::installAsDefault (nullptr);
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    }

    /** Answers the next chooser with `file` and waits for the section's report. */
    juce::String choose (const juce::File& file, const std::function<void()>& start)
    {
        answer.replaceWithText (file.getFullPathName() + "\n");
        const int before = titles.size();
        start();
        EXPECT_TRUE (Await::until ("the section's report", [&] { return titles.size() > before; },
                                   [&] { return "the chooser asked with " + askedLog.loadFileAsString().quoted(); }));
        return titles[titles.size() - 1];
    }

    TempDataFolder home;
    LookAndFeelOverlay alertLook;
    juce::File bin = home.home().getChildFile ("bin");
    juce::File answer = home.home().getChildFile ("zenity-answer");
    juce::File askedLog = home.home().getChildFile ("zenity-asked");
    juce::String oldPath;
    BD_SettingsLF lf;
    BD_LocalDataSectionBody body { &lf };
    juce::StringArray titles;
};
} // namespace

TEST_F (LocalDataDesktopTest, ExportThenImportThroughTheDesktopChooserThenAHostilePackage)
{
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable()) << "the fake zenity was not found";

    // Export: the chooser's answer has no extension, the package gets one.
    const auto target = home.home().getChildFile ("exports/backup");
    target.getParentDirectory().createDirectory();
    EXPECT_EQ (choose (target, [this] { body.exportButton.triggerClick(); }), "Local data export complete");
    const auto zip = target.withFileExtension ("zip");
    ASSERT_TRUE (zip.existsAsFile());
    grabAlert ("local_data_export_complete");
    dismissAlerts();

    const auto asked = juce::StringArray::fromLines (askedLog.loadFileAsString());
    EXPECT_TRUE (asked.contains ("--save"));
    EXPECT_TRUE (asked.contains ("--confirm-overwrite"));
    EXPECT_TRUE (asked.contains ("--title=File to be exported"));
    EXPECT_TRUE (asked.contains ("--file-filter=*.zip"));

    // Import what was exported over changed data. The chooser has moved the
    // working directory to the desktop folder by now; nothing depends on it.
    const auto exported = home.file ("Solvrin.conf").loadFileAsString();
    home.file ("Solvrin.conf").replaceWithText ("<QuillonBraeLabs/>");
    EXPECT_EQ (choose (zip, [this] { body.importButton.triggerClick(); }), "Local data import complete");
    EXPECT_EQ (home.file ("Solvrin.conf").loadFileAsString(), exported);
    dismissAlerts();

    // A package that reaches outside: refused, nothing changed.
    const auto hostile = home.home().getChildFile ("hostile.zip");
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream ("<QuillonBraeLabs/>", 18, true), 0, "global.conf", juce::Time (2024, 0, 1, 0, 0));
        builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, "../../escaped", juce::Time (2024, 0, 1, 0, 0));
        juce::FileOutputStream out (hostile);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    const auto before = home.file ("Solvrin.conf").loadFileAsString();
    EXPECT_EQ (choose (hostile, [this] { body.importButton.triggerClick(); }), "Invalid local data package");
    grabAlert ("local_data_invalid_package");
    EXPECT_EQ (home.file ("Solvrin.conf").loadFileAsString(), before);
    EXPECT_FALSE (home.dataFolder().getParentDirectory().getSiblingFile ("escaped").exists());
}
