#include "PluginEditor.h"

#include "ConfigFileLock.h"
#include "ConfigFileSetAside.h"
#include "EditorServices.h"
#include "InfoBanner.h"
#include "PluginProcessor.h"
#include "ShownEditor.h"
#include "parameters/LocksUnavailable.h"
#include "parameters/TempDataFolder.h"

#include "support/AwaitWrites.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// A host may build an editor it never shows: Ardour builds one, and lets it
// go at once, to learn whether the plug-in has an editor at all, and keeps a
// closed plug-in window's editor hidden. Such an editor takes no notice to
// show: the file set aside, the write that failed, the file written without
// a lock, the new latency and the update all wait for the editor the musician
// opens afterwards, and it tells every one of them.
namespace
{
using MessagePump::pumpUntil;

juce::String bannerText (const QuillonBraeLabsEditor& editor)
{
    return editor.banner != nullptr ? editor.banner->text : juce::String();
}

/** Every banner the editor shows from now on, each closed in turn as a
    musician closes it, until it shows none for as long as a test waits. */
juce::StringArray bannersTold (SolvrinEditor& editor)
{
    juce::StringArray told;

    for (int i = 0; i < 10 && pumpUntil ([&] { return editor.banner != nullptr; }); ++i)
    {
        told.add (bannerText (editor));
        editor.banner->closeButton.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return editor.banner == nullptr || !told.contains (bannerText (editor)); }));
        if (editor.banner != nullptr)
            continue;
    }

    return told;
}
} // namespace

TEST (UnseenEditor, AnEditorTheMusicianNeverSawTakesNoNoticeAndTheNextOneShownTellsThemAll)
{
    // The X server's word on what is on the screen, whatever the other tests
    // of this binary count as seen.
    auto services = EditorServices::get();
    services.sight = EditorServices::system().sight;
    const ScopedEditorServices systemSight (services);

    TempDataFolder home;
    home.dataFolder().createDirectory();
    const std::string cut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs>\r\n  <presets>\r\n    <pre";
    ASSERT_TRUE (home.file ("Solvrin.conf").replaceWithData (cut.data(), cut.size()));

    SolvrinProcessor processor;
    auto& upm = processor.getUberParamManager();
    ASSERT_TRUE (writesDone()) << "the set-aside the load posted";
    ASSERT_EQ (home.file ("Solvrin.conf").exists(), false) << "set aside";

    // What else waits to be told: a setting not stored, a file written
    // without a lock, a new latency.
    upm.getWriteReport().record ({ConfigFileWriter::Fault::writeFailed, home.file ("Solvrin.conf")},
                                 WriteReport::Action::setting);
    {
        const LocksUnavailable noLocks;
        EXPECT_TRUE (upm.setConfigValue ("theme", "selected", "Copper"));
        ASSERT_TRUE (writesDone());
    }
    processor.m_latencyChanged = true;

    // Built and ticked, never shown: as a host that asks whether there is an
    // editor, and one that keeps a closed window's editor.
    {
        SolvrinEditor unseen (&processor);
        unseen.updateAvailable = true;
        unseen.latestVersion = "9.9.9";

        for (int tick = 0; tick < 250; ++tick)
            unseen.timerCallback();

        EXPECT_EQ (bannerText (unseen), "") << "shown to nobody";
        juce::String noticeTime = "<absent>";
        upm.getConfigValue ("last_update_check", "last_popup_time", noticeTime);
        EXPECT_EQ (noticeTime, "<absent>") << "an update notice nobody saw holds back the next";
    }

    ShownEditor shown (processor);
    ASSERT_TRUE (shown.shown());
    const auto told = bannersTold (*shown.editor);

    const auto aside = home.dataFolder().findChildFiles (juce::File::findFiles, false, "Solvrin.conf.unreadable-*");
    ASSERT_EQ (aside.size(), 1);
    const juce::StringArray expected {
        "Solvrin.conf could not be read (not valid XML). It was kept as " + aside[0].getFileName() + " in "
            + home.dataFolder().getFullPathName() + ", and a new one was started.",
        "Solvrin.conf can't be locked on its disk: two instances saving at once may lose a change.",
        "Setting not saved: the disk is full or Solvrin.conf can't be written.",
    };

    for (const auto& text : expected)
        EXPECT_TRUE (told.contains (text)) << "not told: " << text << "\ntold: " << told.joinIntoString ("\n");

    const bool latencyTold = told.contains ("Latency compensation removed (zero latency).")
                             || told.joinIntoString ("\n").contains ("Plugin latency changed to");
    EXPECT_TRUE (latencyTold) << told.joinIntoString ("\n");
}
