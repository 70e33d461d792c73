// The built Solvrin.vst3 in our VST3 host: a menu of the editor survives the
// host taking the keyboard focus into its own part of the window while the
// mouse is on the editor, as the window manager and the host do, late, in
// answer to the very click that opened the menu.
//
// The editor takes the keys back at once when its own window loses them (it
// hears its components lose the keys). It hears nothing when they leave the
// menu's window: JUCE gives the menu's window the keys when the editor's
// window takes them while the menu is up and had not kept them from the click
// on. Then only the editor's next check of the route takes them back, and the
// menu, which closes itself once the plug-in looks inactive for a moment, may
// close first.

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

TEST (MenuFocusEndToEnd, AMenuKeepsTheKeysWhenTheHostTakesTheFocusWithTheMouseOnTheEditor)
{
    TempHome home;
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;

    // The global menu, the mouse resting on the panel where it was clicked.
    ASSERT_TRUE (hosted.clickForKeys (hosted.at (150, 200), 3));
    ASSERT_TRUE (Await::menu()) << "after a right click on the panel";

    // The host focuses its own window: the editor takes the keys back.
    ASSERT_TRUE (xdo ({ "windowfocus", Await::windowId (*hosted.window) }));
    EXPECT_TRUE (hosted.keysInEditor());
    EXPECT_FALSE (findWindows ("menu").isEmpty()) << "the menu closed";

    // The menu still answers the keys: its third item is the 125 % scale.
    for (auto k : { "Down", "Down", "Down", "Return" })
        ASSERT_TRUE (xdo ({ "key", k }));
    EXPECT_TRUE (Await::equals ("the editor's width", [&] { return hosted.editor->getWidth(); }, 680))
        << "menus open: " << findWindows ("menu").size();
}

TEST (MenuFocusEndToEnd, ARightClickKeepsTheKeysInTheEditorsOwnWindowWhileItsMenuComesUp)
{
    TempHome home;
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;

    // The global menu is posted by the press and comes up a moment later;
    // the keys JUCE took for the click stay in the editor's window meanwhile
    // and after, not handed to the host and taken back into the menu's.
    ASSERT_TRUE (hosted.clickEditor (hosted.at (150, 200), 3));
    ASSERT_TRUE (Await::menu()) << "after a right click on the panel";
    const auto own = hosted.editorWindowId();
    EXPECT_TRUE (Await::keysWhere ("the editor's own window " + own,
                                   [&] (const juce::String& focused) { return own.isNotEmpty() && focused == own; }));

    // So a host taking the keys takes them from the editor's window, which
    // takes them back there at once.
    ASSERT_TRUE (xdo ({ "windowfocus", Await::windowId (*hosted.window) }));
    EXPECT_TRUE (Await::keysWhere ("the editor's own window " + own,
                                   [&] (const juce::String& focused) { return focused == own; }));
    EXPECT_FALSE (findWindows ("menu").isEmpty()) << "the menu closed";
    ASSERT_TRUE (xdo ({ "key", "Escape" }));
    EXPECT_TRUE (Await::until ("the menu closed by Escape", [] { return findWindows ("menu").isEmpty(); }));
}
