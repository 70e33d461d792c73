#include "EditorFileDialogs.h"
#include "OutsideText.h"
#include "support/MessagePump.h"
#include "support/TempHome.h"
#include "support/UserNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
/**
    A zenity first in PATH (the desktop's chooser that JUCE runs) that prints
    the bytes of `answer` on one line, as the real one prints the chosen
    path, or nothing, as after a cancel. PATH and the working directory
    (JUCE's chooser moves it to the starting folder) are restored afterwards.
*/
class FakeZenity
{
public:
    FakeZenity() : path ("PATH", bin.getFullPathName().toStdString() + ":" + std::getenv ("PATH"))
    {
        bin.createDirectory();
        auto script = bin.getChildFile ("zenity");
        script.replaceWithText ("#!/bin/sh\ncat '" + answer.getFullPathName() + "'\n", false, false, "\n");
        script.setExecutePermission (true);
    }

    ~FakeZenity() { workingDirectory.setAsCurrentWorkingDirectory(); }

    /** The next answer, as raw bytes. */
    void answerWith (const std::string& bytes) const { answer.replaceWithData (bytes.data(), bytes.size()); }

    TempHome home;

private:
    juce::File workingDirectory = juce::File::getCurrentWorkingDirectory();
    juce::File bin = home.home().getChildFile ("bin");
    juce::File answer = home.home().getChildFile ("answer");
    ScopedVariable path;
};
} // namespace

/** The chooser's answer is another program's output: only a path of UTF-8
    text reaches the caller as a file; any other is handed over as refused,
    in a form that can be shown, and a cancel stays a cancel. */
TEST (SystemEditorFileDialogs, OnlyAnAnswerOfUtf8TextReachesTheCallerAsAFile)
{
    FakeZenity zenity;
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable()) << "the fake zenity was not found";
    const auto folder = zenity.home.home().getFullPathName().toStdString();

    struct Case
    {
        const char* what;
        std::string printed;
        std::string file;
        std::string refused;
    };

    const Case cases[] = {
        { "a path of UTF-8 text", folder + "/Gr\xc3\xbc\xc3\x9f" "e/backup.zip\n", folder + "/Gr\xc3\xbc\xc3\x9f" "e/backup.zip", "" },
        { "a lone surrogate in a folder name", folder + "/Ren\xed\xa0\x80 backups/backup.zip\n", "",
          folder + "/Ren\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd backups/backup.zip" },
        { "a cancel", "", "", "" },
    };

    SystemEditorFileDialogs dialogs;

    for (const auto& c : cases)
    {
        for (const bool save : { true, false })
        {
            SCOPED_TRACE (std::string (c.what) + (save ? ", save" : ", open"));
            zenity.answerWith (c.printed);
            std::optional<EditorFileDialogs::Choice> choice;
            const auto result = [&choice] (const EditorFileDialogs::Choice& answer) { choice = answer; };

            if (save)
                dialogs.chooseFileToSave ("File to be exported", zenity.home.home(), "*.zip", result);
            else
                dialogs.chooseFileToOpen ("Select local data package", zenity.home.home(), "*.zip", result);

            ASSERT_TRUE (MessagePump::pumpUntil ([&] { return choice.has_value(); }));
            EXPECT_EQ (choice->file.getFullPathName().toStdString(), c.file);
            EXPECT_EQ (choice->refusedPath.toStdString(), c.refused);
            EXPECT_TRUE (OutsideText::isValid (choice->file.getFullPathName()));
            EXPECT_EQ (choice->cancelled(), c.file.empty() && c.refused.empty());
        }
    }
}
