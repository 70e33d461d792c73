// The built Solvrin.vst3's editor as a musician meets it in a DAW: loaded from
// disk through JUCE's VST3 hosting, shown in a desktop window, driven with the
// real mouse (xdotool) and by host automation, and read back from the screen.
// Runs on a private Xvfb display (tests/support/with_xvfb.sh).

#include <gtest/gtest.h>

#include "support/HostedEditor.h"
#include "support/TempHome.h"
#include "support/XTestClient.h"

#include <atomic>

namespace
{
constexpr int blockSize = 512;
constexpr int freqIndex = 1, chModeIndex = 6, deltaIndex = 9;

int chMode (juce::AudioPluginInstance& p)
{
    return juce::roundToInt (p.getParameters()[chModeIndex]->getValue() * 4.0f);
}

/** A user preset's entry as the plug-in stores it: every parameter, as text and as its logical value. */
juce::String presetEntry (int number, const char* name, const char* id, int depth)
{
    const auto d = juce::String (depth);
    return juce::String ("<preset _No_=\"") + juce::String (number) + "\" _Name_=\"" + name + "\" _Id_=\"" + id
           + "\" button_active_param=\"On\" knob_freq_param=\"3200\" knob_q_param=\"1.0\" knob_depth_param=\"" + d
           + ".0\" button_compensate_param=\"On\" button_focus_listen_param=\"Off\" mode_param=\"L/R\""
             " bypass_master=\"Off\" oversampling=\"Off\" delta=\"Off\" delta_include_compensate=\"Off\">"
             "<logical button_active_param=\"1\" knob_freq_param=\"3150\" knob_q_param=\"1\" knob_depth_param=\""
           + d + "\" button_compensate_param=\"1\" button_focus_listen_param=\"0\" mode_param=\"1\" bypass_master=\"0\""
                 " oversampling=\"0\" delta=\"0\" delta_include_compensate=\"0\"/></preset>";
}

/** The product's file holding the given user preset entries, as other instances leave it. */
::testing::AssertionResult storePresets (const TempHome& home, const juce::String& entries)
{
    home.dataFolder().createDirectory();
    if (home.file ("Solvrin.conf")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs><presets>" + entries
                              + "</presets></QuillonBraeLabs>\r\n"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the product's file could not be written";
}

/** The program names as the host holds them (read when it was last told the list changed). */
juce::StringArray hostProgramNames (juce::AudioPluginInstance& p)
{
    juce::StringArray names;
    for (int i = 0; i < p.getNumPrograms(); ++i)
        names.add (p.getProgramName (i));
    return names;
}
} // namespace

using namespace DesktopSession;

// Our host's window is only ever given the size of the editor it shows. A
// size it asked the X server for before the editor's (JUCE's least window
// size, 128 x 128, for a window made on the desktop before its content) comes
// back from the server after the editor's on a busy machine, and the window
// and the editor in it take it until the editor's arrives: a host's editor
// read 128 x 128 right after it opened. Every size the server gives the
// window before the window manager frames it is watched from a client of the
// test's own.
TEST (Vst3Editor, OurHostsWindowIsOnlyEverGivenItsEditorsSize)
{
    TempHome home;
    XTestClient x;
    XSelectInput (x.display, x.root(), SubstructureNotifyMask);
    XSync (x.display, False);

    HostedEditor hosted ({ 60, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    const auto id = (::Window) (juce::pointer_sized_uint) hosted.window->getWindowHandle();
    const auto editorSize = juce::String (hosted.editor->getWidth()) + " x " + juce::String (hosted.editor->getHeight());
    EXPECT_EQ (editorSize, "544 x 295");

    XSync (x.display, False);
    juce::StringArray sizes;
    while (XPending (x.display) > 0)
    {
        XEvent event {};
        XNextEvent (x.display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == id)
            sizes.add (juce::String (event.xconfigure.width) + " x " + juce::String (event.xconfigure.height));
    }
    ASSERT_FALSE (sizes.isEmpty()) << "no size given to the window";
    for (auto& size : sizes)
        EXPECT_EQ (size, editorSize) << "sizes given: " << sizes.joinIntoString (", ");
}

TEST (Vst3Editor, TheMouseAndTheHostDriveThePluginThroughItsEditor)
{
    TempHome home;
    HostedEditor hosted ({ 60, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    auto* plugin = hosted.plugin.get();
    auto* editor = hosted.editor;
    auto& window = *hosted.window;
    plugin->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    plugin->prepareToPlay (48000.0, blockSize);

    // Scale 1: the editor is 544 by 295, the panel below a 28-pixel toolbar.
    ASSERT_EQ (editor->getWidth(), 544);
    ASSERT_EQ (editor->getHeight(), 295);
    const auto origin = hosted.at (0, 0);
    const auto inWindow = window.getLocalArea (editor, editor->getLocalBounds());

    // Dragging Freq up changes host parameter 1 as the host sees it.
    const auto freq = origin + juce::Point<int> (94, 28 + 174);
    const float freqBefore = plugin->getParameters()[freqIndex]->getValue();
    juce::StringArray drag = moveWords (freq);
    drag.addArray ({ "mousedown", "1" });
    for (int dy = 4; dy <= 60; dy += 4)
    {
        drag.addArray ({ "sleep", "0.02" });
        drag.addArray (moveWords (freq - juce::Point<int> (0, dy)));
    }
    drag.addArray ({ "mouseup", "1" });
    ASSERT_TRUE (xdo (drag));
    EXPECT_TRUE (Await::until ("Freq raised by the drag",
                               [&] { return plugin->getParameters()[freqIndex]->getValue() > freqBefore; },
                               [&] { return juce::String (plugin->getParameters()[freqIndex]->getValue()); }));

    // Clicking M/S cycles the channel mode 2, 3, 4, 2 (the clicks land where
    // the mouse already is after the first).
    const auto ms = origin + juce::Point<int> (412, 28 + 35);
    for (int expected : { 2, 3, 4, 2 })
    {
        clickAt (ms);
        EXPECT_TRUE (Await::equals ("the channel mode", [&] { return chMode (*plugin); }, expected));
    }

    // Host automation of Delta lights the delta button on the next tick. The
    // mouse goes away from the toolbar first, and the toolbar is let come to
    // rest (two pictures alike).
    ASSERT_TRUE (xdo (moveWords (origin + juce::Point<int> (300, 250))));
    const juce::Rectangle<int> deltaButton (416, 3, 24, 22);
    const auto toolbar = juce::Rectangle<int> (0, 0, editor->getWidth(), 28) + inWindow.getPosition();
    juce::Image before = EditorWindow::capture (window);
    ASSERT_TRUE (Await::until ("the toolbar at rest",
                               [&]
                               {
                                   const auto now = EditorWindow::capture (window);
                                   const bool still = changedPixels (before, now, toolbar) == 0;
                                   before = now;
                                   return still;
                               }));
    ASSERT_TRUE (before.isValid());
    plugin->getParameters()[deltaIndex]->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    int lit = 0;
    EXPECT_TRUE (Await::until ("the delta button lit",
                               [&] { return (lit = changedPixels (before, EditorWindow::capture (window), deltaButton)) > 20; },
                               [&] { return juce::String (lit) + " of its pixels changed"; }));
    EXPECT_EQ (changedPixels (before, EditorWindow::capture (window), { 300, 3, 100, 22 }), 0);

    plugin->releaseResources();
}

// A host takes a program list change as the current program loaded again as
// stored: it forgets that the live state was edited since, and at the next
// session load applies the program over the state it restored, losing the
// edit. The editor reads the stored presets again when its list opens, and
// finds the list changed by another instance: while the live state is edited,
// or detached from its slot (another preset stored there since), the host must
// hear nothing of it; it hears of the names once the live state is a stored
// program again.
TEST (Vst3Editor, AnEditedOrDetachedStateIsNeverToldToTheHostAsItsProgramReloaded)
{
    constexpr int depthIndex = 3, keep22 = 7, keep23 = 8;
    const auto entry = presetEntry;
    const auto keep = entry (1000, "Keep 21", "1a2b3c4d5e6f7081", 4) + entry (1002, "Keep 23", "1a2b3c4d5e6f7083", 6);
    const struct
    {
        const char* what;
        juce::String storedElsewhere; // the file after another instance stored a preset
        int changedProgram;
        const char* changedName;
    } cases[] = {
        { "detached (Keep 22 deleted, Qw sw 11 stored in its slot)",
          entry (1001, "Qw sw 11", "99aa88bb77cc66dd", 0), keep22, "Qw sw 11" },
        { "edited (Keep 24 stored beside it)",
          entry (1001, "Keep 22", "1a2b3c4d5e6f7082", 5) + entry (1003, "Keep 24", "1a2b3c4d5e6f7084", 7),
          9, "Keep 24" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome home;
        ASSERT_TRUE (storePresets (home, keep + entry (1001, "Keep 22", "1a2b3c4d5e6f7082", 5)));

        HostedEditor hosted ({ 60, 60 });
        ASSERT_TRUE (hosted.isOpen()) << hosted.error;
        auto& plugin = *hosted.plugin;
        auto& depth = *plugin.getParameters()[depthIndex];

        // The host chooses Keep 22 and turns Depth.
        plugin.setCurrentProgram (keep22);
        ASSERT_TRUE (Await::equals ("Depth", [&] { return depth.getCurrentValueAsText(); }, juce::String ("5.0")));
        depth.setValueNotifyingHost (0.45f);
        ASSERT_TRUE (Await::equals ("Depth", [&] { return depth.getCurrentValueAsText(); }, juce::String ("9.0")));

        // What the host is told from now on: the program list (it reads the
        // names again) and the current program.
        const auto namesBefore = hostProgramNames (plugin);
        ASSERT_EQ (namesBefore[keep22], "Keep 22");
        struct ProgramChanges final : juce::AudioProcessorParameter::Listener
        {
            void parameterValueChanged (int, float) override { ++count; }
            void parameterGestureChanged (int, bool) override {}
            std::atomic<int> count { 0 };
        } programChanges;
        juce::AudioProcessorParameter* program = nullptr;
        for (auto* param : plugin.getParameters())
            if (param->getName (100) == "Program")
                program = param;
        ASSERT_NE (program, nullptr);
        program->addListener (&programChanges);

        // Another instance stores a preset; the list opens and lists it.
        ASSERT_TRUE (storePresets (home, keep + c.storedElsewhere));
        clickAt (hosted.at (170, 14));
        EXPECT_TRUE (Await::menu());
        ASSERT_TRUE (hosted.keysInEditor());
        key ("Escape");
        EXPECT_TRUE (Await::noMenu());
        EXPECT_TRUE (Await::postedMessages());

        const auto namesNow = hostProgramNames (plugin);
        EXPECT_EQ (namesNow[c.changedProgram], namesBefore[c.changedProgram])
            << "the host was told the program list changed while the live state was edited or detached, "
               "and takes that as program "
            << plugin.getCurrentProgram() << " loaded unchanged";
        EXPECT_EQ (programChanges.count.load(), 0) << "the host was told a program change";
        EXPECT_EQ (depth.getCurrentValueAsText(), "9.0");

        // Once the live state is a stored program again, the host hears of the names.
        plugin.setCurrentProgram (keep23);
        EXPECT_TRUE (Await::equals ("the host's name of program " + juce::String (c.changedProgram),
                                    [&] { return plugin.getProgramName (c.changedProgram); },
                                    juce::String (c.changedName)));
        EXPECT_EQ (depth.getCurrentValueAsText(), "6.0");
        program->removeListener (&programChanges);
    }
}

// A session restored on its preset as stored is that program for the host:
// the host hears of a list of programs another instance changed, as after a
// preset chosen here. An edit made after the restore holds the list back (the
// host would take it as the program loaded unchanged) until an undo brings the
// stored values back.
TEST (Vst3Editor, ARestoredSessionOnItsProgramAsStoredHearsOfProgramsStoredElsewhere)
{
    constexpr int keep22 = 7, keep24 = 9;
    const auto keep = presetEntry (1000, "Keep 21", "1a2b3c4d5e6f7081", 4)
                      + presetEntry (1001, "Keep 22", "1a2b3c4d5e6f7082", 5);
    const juce::Point<int> msButton (412, 28 + 35), undoButton (15, 14), presetBox (170, 14);

    for (const bool editedAndUndone : { false, true })
    {
        SCOPED_TRACE (editedAndUndone ? "edited after the restore, the edit undone" : "as restored");
        TempHome home;
        ASSERT_TRUE (storePresets (home, keep));

        // The session, saved on Keep 22 as chosen.
        juce::MemoryBlock session;
        {
            juce::String error;
            auto saving = PluginHost::load (PluginHost::defaultBundle(), 48000.0, 512, error);
            ASSERT_NE (saving, nullptr) << error;
            saving->setCurrentProgram (keep22);
            ASSERT_TRUE (Await::equals ("Depth", [&] { return saving->getParameters()[3]->getCurrentValueAsText(); },
                                        juce::String ("5.0")));
            saving->getStateInformation (session);
        }

        HostedEditor hosted ({ 60, 60 });
        ASSERT_TRUE (hosted.isOpen()) << hosted.error;
        auto& plugin = *hosted.plugin;
        plugin.setStateInformation (session.getData(), (int) session.getSize());
        ASSERT_EQ (plugin.getCurrentProgram(), keep22);
        const auto namesBefore = hostProgramNames (plugin);
        ASSERT_NE (namesBefore[keep24], "Keep 24");

        if (editedAndUndone)
        {
            clickAt (hosted.at (msButton.x, msButton.y));
            ASSERT_TRUE (Await::equals ("the channel mode", [&] { return chMode (plugin); }, 2));
        }

        // Another instance stores Keep 24; the list opens and lists it.
        ASSERT_TRUE (storePresets (home, keep + presetEntry (1003, "Keep 24", "1a2b3c4d5e6f7084", 7)));
        clickAt (hosted.at (presetBox.x, presetBox.y));
        EXPECT_TRUE (Await::menu());
        ASSERT_TRUE (hosted.keysInEditor());
        key ("Escape");
        EXPECT_TRUE (Await::noMenu());

        if (editedAndUndone)
        {
            EXPECT_TRUE (Await::postedMessages());
            EXPECT_EQ (hostProgramNames (plugin)[keep24], namesBefore[keep24])
                << "the host was told the list changed while the live state was edited";
            clickAt (hosted.at (undoButton.x, undoButton.y));
            ASSERT_TRUE (Await::equals ("the channel mode", [&] { return chMode (plugin); }, 1));
        }

        EXPECT_TRUE (Await::equals ("the host's name of program " + juce::String (keep24),
                                    [&] { return plugin.getProgramName (keep24); }, juce::String ("Keep 24")));
    }
}
