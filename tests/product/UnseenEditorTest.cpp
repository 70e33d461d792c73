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
// go at once, to learn whether the plug-in has an editor at all; a host keeps
// a closed plug-in window's editor, and the window manager hides a minimised
// one. Such an editor takes no notice to show: the file set aside, the write
// that failed, the file written without a lock and the new latency wait for
// an editor the musician sees, which tells every one of them as soon as it
// is seen.
namespace
{
using MessagePump::pumpUntil;

juce::String bannerText (const QuillonBraeLabsEditor& editor)
{
    return editor.banner != nullptr ? editor.banner->text : juce::String();
}

/** The banners the editor shows from now on, each closed in turn as a
    musician closes it, until `count` were shown or none follows. */
juce::StringArray bannersTold (SolvrinEditor& editor, int count)
{
    juce::StringArray told;

    while (told.size() < count && pumpUntil ([&] { return editor.banner != nullptr; }))
    {
        const auto text = bannerText (editor);
        told.add (text);
        editor.banner->closeButton.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return editor.banner == nullptr || bannerText (editor) != text; }))
            << "closed: " << text;
    }

    return told;
}

/** The X server's word on what is on the screen, whatever the other tests of
    this binary count as seen. */
struct SystemSight
{
    static EditorServices withSystemSight()
    {
        auto services = EditorServices::get();
        services.sight = EditorServices::system().sight;
        return services;
    }

    ScopedEditorServices scope { withSystemSight() };
};

/** The banner texts of a set-aside and of the other notices the tests wait for. */
juce::String setAsideText (const TempDataFolder& home, const juce::File& aside)
{
    return "Solvrin.conf could not be read (not valid XML). It was kept as " + aside.getFileName() + " in "
           + home.dataFolder().getFullPathName() + ", and a new one was started.";
}

const juce::String unlockedText = "Solvrin.conf can't be locked on its disk: two instances saving at once may lose a change.";
const juce::String notSavedText = "Setting not saved: the disk is full or Solvrin.conf can't be written.";
} // namespace

TEST (UnseenEditor, AnEditorTheMusicianNeverSawTakesNoNoticeAndTheNextOneShownTellsThemAll)
{
    const SystemSight sight;
    TempDataFolder home;
    home.dataFolder().createDirectory();
    const std::string cut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs>\r\n  <presets>\r\n    <pre";
    ASSERT_TRUE (home.file ("Solvrin.conf").replaceWithData (cut.data(), cut.size()));

    SolvrinProcessor processor;
    auto& upm = processor.getUberParamManager();
    ASSERT_TRUE (writesDone()) << "the set-aside the load posted";
    const auto aside = home.dataFolder().findChildFiles (juce::File::findFiles, false, "Solvrin.conf.unreadable-*");
    ASSERT_EQ (aside.size(), 1) << "set aside";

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
    // editor; and in a window that was never put on the screen, as a host
    // keeps a closed window's editor. Each ticks past the update notice's turn.
    {
        SolvrinEditor unseen (&processor);
        unseen.updateAvailable = true;
        unseen.latestVersion = "9.9.9";
        SolvrinEditor hidden (&processor);
        juce::DocumentWindow window ("Solvrin", juce::Colours::black, 0, true);
        window.setContentNonOwned (&hidden, true);

        for (int tick = 0; tick < 250; ++tick)
        {
            unseen.timerCallback();
            hidden.timerCallback();
        }

        EXPECT_EQ (bannerText (unseen), "") << "shown to nobody";
        EXPECT_EQ (bannerText (hidden), "") << "shown to nobody";
        juce::String noticeTime = "<absent>";
        upm.getConfigValue ("last_update_check", "last_popup_time", noticeTime);
        EXPECT_EQ (noticeTime, "<absent>") << "an update notice nobody saw holds back the next";
    }

    ShownEditor shown (processor);
    ASSERT_TRUE (shown.shown());
    const auto told = bannersTold (*shown.editor, 4);

    for (const auto& text : {setAsideText (home, aside[0]), unlockedText, notSavedText})
        EXPECT_TRUE (told.contains (text)) << "not told: " << text << "\ntold: " << told.joinIntoString ("\n");

    const bool latencyTold = told.contains ("Latency compensation removed (zero latency).")
                             || told.joinIntoString ("\n").contains ("Plugin latency changed to");
    EXPECT_TRUE (latencyTold) << "told: " << told.joinIntoString ("\n");
}

// A notice that comes while the editor's window is minimised waits, however
// often the editor ticks, and the editor tells it once its window is back on
// the screen.
TEST (UnseenEditor, ANoticeThatCameWhileTheWindowWasMinimisedIsToldWhenItIsBack)
{
    const SystemSight sight;
    TempDataFolder home;
    home.dataFolder().createDirectory();
    SolvrinProcessor processor;
    auto& upm = processor.getUberParamManager();
    ShownEditor shown (processor);
    ASSERT_TRUE (shown.shown());
    ASSERT_EQ (bannerText (*shown.editor), "");

    shown.window.setMinimised (true);
    ASSERT_TRUE (pumpUntil ([&] { return shown.window.isMinimised(); })) << "minimised";

    upm.getWriteReport().record ({ConfigFileWriter::Fault::writeFailed, home.file ("Solvrin.conf")},
                                 WriteReport::Action::setting);
    processor.m_latencyChanged = true;

    for (int tick = 0; tick < 120; ++tick)
        shown.editor->timerCallback();

    EXPECT_EQ (bannerText (*shown.editor), "") << "shown in a minimised window";

    shown.window.setMinimised (false);
    ASSERT_TRUE (pumpUntil ([&] { return !shown.window.isMinimised(); })) << "back on the screen";
    const auto told = bannersTold (*shown.editor, 2);
    EXPECT_TRUE (told.contains (notSavedText)) << "told: " << told.joinIntoString ("\n");
    EXPECT_TRUE (told.contains ("Latency compensation removed (zero latency).")
                 || told.joinIntoString ("\n").contains ("Plugin latency changed to"))
        << "told: " << told.joinIntoString ("\n");
}
