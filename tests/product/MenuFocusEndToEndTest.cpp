// The built Solvrin.vst3 in our VST3 host: a menu of the editor survives the
// host taking the keyboard focus into its own part of the window while the
// mouse is on the editor, as the window manager and the host do, late, in
// answer to the very click that opened the menu.

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

namespace
{
/** The window that has the keyboard focus, as the X server has it (not the
    top-level window around it). */
juce::String focusedWindow()
{
    return run ({ "xdotool", "getwindowfocus", "-f" }).trim();
}
} // namespace

TEST (MenuFocusEndToEnd, AMenuKeepsTheKeysWhenTheHostTakesTheFocusWithTheMouseOnTheEditor)
{
    TempHome home;
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    juce::String host;
    ASSERT_TRUE (waitFor ([&] { return (host = findWindow ("Solvrin")).isNotEmpty(); })) << "no host window";

    // The global menu, the mouse resting on the panel where it was clicked.
    clickAt (hosted.at (150, 200), 3);
    ASSERT_TRUE (Await::menu()) << "after a right click on the panel";
    const auto editorFocus = focusedWindow();
    ASSERT_NE (editorFocus, host) << "the editor never had the keys";

    // The host focuses its own window: the editor takes the keys back.
    ASSERT_TRUE (xdo ({ "windowfocus", host }));
    EXPECT_TRUE (waitFor ([&] { return focusedWindow() == editorFocus; }))
        << "the keys stayed with " << focusedWindow() << ", the editor's window is " << editorFocus;
    EXPECT_FALSE (findWindows ("menu").isEmpty()) << "the menu closed";

    // The menu still answers the keys: its third item is the 125 % scale.
    for (auto k : { "Down", "Down", "Down", "Return" })
        ASSERT_TRUE (xdo ({ "key", k }));
    EXPECT_TRUE (waitFor ([&] { return hosted.editor->getWidth() == 680; }))
        << "the editor is " << hosted.editor->getWidth() << " wide, menus open: " << findWindows ("menu").size();
}
