// The built Solvrin.vst3's editor as a musician meets it in a DAW: loaded from
// disk through JUCE's VST3 hosting, shown in a desktop window, driven with the
// real mouse (xdotool) and by host automation, and read back from the screen.
// Runs on a private Xvfb display (tests/support/with_xvfb.sh).

#include <gtest/gtest.h>

#include "support/HostedEditor.h"
#include "support/TempHome.h"
#include "support/XTestClient.h"

namespace
{
constexpr int blockSize = 512;
constexpr int freqIndex = 1, chModeIndex = 6, deltaIndex = 9;

int chMode (juce::AudioPluginInstance& p)
{
    return juce::roundToInt (p.getParameters()[chModeIndex]->getValue() * 4.0f);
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
