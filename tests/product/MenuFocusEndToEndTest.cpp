// The built Solvrin.vst3 in our VST3 host: a menu of the editor survives the
// host taking the keyboard focus into its own part of the window while the
// mouse is on the editor, as the window manager and the host do, late, in
// answer to the very click that opened the menu.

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
