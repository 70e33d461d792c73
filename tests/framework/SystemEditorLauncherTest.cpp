/*
 * Checks what the launcher really starts by putting a recording script named xdg-open ahead of the
 * real one in PATH. The launcher starts it as a separate process, so a test calls openUrl() or
 * openFolder(), waits for the expected number of runs, and then reads the recorded arguments from
 * files. FakeOpener must exist before the first launch, since its constructor changes PATH for the
 * whole process and its destructor puts it back.
 */
#include "EditorLauncher.h"
#include "support/MessagePump.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/**
    A recording xdg-open first in PATH: each run writes its arguments, one per
    line, to a file of its own in `logs` (moved there complete, so runs side by
    side never mix). PATH is restored afterwards.
*/
class FakeOpener
{
public:
    FakeOpener()
    {
        bin.createDirectory();
        logs.createDirectory();
        const auto dir = "'" + logs.getFullPathName() + "'";
        // The shell's process id, $$, keeps the file names of parallel runs apart. The file is
        // created before the loop, so a run without arguments is recorded too, and runs() matches
        // only the final name, so it cannot read a half-written file.
        bin.getChildFile ("xdg-open")
            .replaceWithText ("#!/bin/sh\nout=" + dir + "/partial.$$\n: > \"$out\"\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                                  "mv \"$out\" " + dir + "/run.$$\n",
                              false, false, "\n");
        bin.getChildFile ("xdg-open").setExecutePermission (true);

        const char* path = std::getenv ("PATH");
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        oldPath = path != nullptr ? path : "";
        ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~FakeOpener() { ::setenv ("PATH", oldPath.toRawUTF8(), 1); }

    /** The runs recorded so far, each as its arguments. */
    juce::Array<juce::StringArray> runs() const
    {
        juce::Array<juce::StringArray> result;
        for (auto& f : logs.findChildFiles (juce::File::findFiles, false, "run.*"))
        {
            // One line is one argument, so an address split in two shows up as a size of 2. The
            // blank entry after the last newline is removed.
            auto lines = juce::StringArray::fromLines (f.loadFileAsString());
            lines.removeEmptyStrings();
            result.add (lines);
        }
        return result;
    }

    /** Waits until `count` runs have finished. */
    bool waitForRuns (int count) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) MessagePump::generousMs;
        // Counts finished files again every 10 ms, because the scripts end in their own time; the
        // deadline turns a launch that never happened into a failure instead of a hang.
        while (runs().size() < count)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (10);
        }
        return true;
    }

    // Must stay ahead of bin and logs, whose initialisers use it.
    TempHome home;
    juce::File bin = home.home().getChildFile ("bin");
    juce::File logs = home.home().getChildFile ("runs");

private:
    juce::String oldPath;
};
} // namespace

TEST (SystemEditorLauncher, HandsEachAddressOverAsOneArgumentWithoutAShell)
{
    FakeOpener fake;
    SystemEditorLauncher launcher;
    const auto marker = fake.home.home().getChildFile ("injected");
    // Contains separators, a command substitution, quotes and a pipe, but no literal blank: ${IFS}
    // becomes one only when a shell expands it. A shell reading this text would run touch and
    // create the marker file.
    const juce::String hostile = "https://a.invalid/x;touch${IFS}" + marker.getFullPathName() + "&$(touch${IFS}"
                                 + marker.getFullPathName() + ")'\"|`id`";
    const juce::String mail = "mailto:support@quillonbraelabs.invalid?subject=Solvrin%20state&body=%3CSolvrin%2F%3E";
    const auto folder = fake.home.home().getChildFile ("data folder; rm -rf ~");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_TRUE (launcher.openUrl (juce::URL (hostile)));
    EXPECT_TRUE (launcher.openUrl (juce::URL (mail)));
    EXPECT_TRUE (launcher.openFolder (folder));
    ASSERT_TRUE (fake.waitForRuns (3));

    // Started one after another but run side by side: compare as a set.
    juce::StringArray seen;
    for (auto& run : fake.runs())
    {
        EXPECT_EQ (run.size(), 1) << run.joinIntoString ("|");
        seen.add (run[0]);
    }
    seen.sort (false);
    // toString (true) includes the query, so the launcher has to pass on the complete address in
    // JUCE's own spelling.
    juce::StringArray expected { juce::URL (hostile).toString (true), juce::URL (mail).toString (true),
                                 folder.getFullPathName() };
    expected.sort (false);
    EXPECT_EQ (seen, expected);
    // Meaningful only after waitForRuns(): earlier, a process still running could yet create the
    // marker.
    EXPECT_FALSE (marker.exists()) << "a shell ran the address";
}

TEST (SystemEditorLauncher, RefusesEverythingButHttpsMailAndExistingFolders)
{
    FakeOpener fake;
    SystemEditorLauncher launcher;

    for (auto* address : {"http://www.quillonbraelabs.invalid/", "file:///etc/passwd", "javascript:alert(1)",
                          "https://", "https:///path", "https://user@evil.invalid/", "smb://server/share",
                          "https://a.invalid/ with blank", "https://a.invalid/\nsecond line", "-https://a.invalid/",
                          "/usr/bin/xterm", ""})
    {
        // The text and the juce::URL made from it are checked separately, since parsing may change
        // how an address is spelled.
        EXPECT_FALSE (SystemEditorLauncher::isOpenableUrl (address)) << address;
        EXPECT_FALSE (launcher.openUrl (juce::URL (address))) << address;
    }

    const auto file = fake.home.home().getChildFile ("a file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    // A plain file, a missing folder and an empty File must each be refused.
    EXPECT_FALSE (launcher.openFolder (file));
    EXPECT_FALSE (launcher.openFolder (fake.home.home().getChildFile ("missing")));
    EXPECT_FALSE (launcher.openFolder (juce::File()));

    // Proof that the fake would have recorded a run.
    EXPECT_TRUE (launcher.openUrl (juce::URL ("https://www.quillonbraelabs.invalid/solvrin")));
    ASSERT_TRUE (fake.waitForRuns (1));
    // A count of exactly 1 also shows that none of the refused calls above had recorded a run by
    // now.
    EXPECT_EQ (fake.runs().size(), 1);
}
