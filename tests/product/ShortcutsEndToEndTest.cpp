// The built Solvrin.vst3 in our VST3 host, driven by xdotool: Space pressed on
// an armed slot of the Shortcuts dialog becomes that slot's key, the slot
// names it, and Space then acts on the panel.

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

namespace
{
juce::File screensDir()
{
    return juce::File (SOLVRIN_KEYS_SCREEN_DIR);
}
} // namespace

TEST (ShortcutsEndToEnd, SpacePressedOnAnArmedSlotBecomesItsKeyAndTogglesActiveOnThePanel)
{
    TempHome home;
    home.storeConfig ("shortcuts", "enabled", "1");
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;

    const auto panel = hosted.at (150, 200);
    ShortcutsDialog shortcuts;
    ASSERT_TRUE (shortcuts.open (panel, screensDir(), "shortcuts_dialog_opened"));
    const auto& dialog = shortcuts.title;
    const auto& g = shortcuts.window;
    const auto& opened = shortcuts.opened;
    const auto slot = shortcuts.activeSlot;
    const auto inside = slot.reduced (4);
    juce::Image armed;

    // A click arms the slot ("..." in place of E), and the keys go to the dialog.
    clickAt (slot.getCentre() + juce::Point<int> (-1, -1));
    ASSERT_TRUE (Await::keysIn (dialog, "the Shortcuts dialog"));
    ASSERT_TRUE (Await::screen ("Active's slot armed", screensDir(), "shortcuts_dialog_armed",
                                [&] (const juce::Image& shot, juce::String& seen)
                                {
                                    armed = shot;
                                    const auto changed = changedPixels (opened, shot, inside);
                                    seen = juce::String (changed) + " pixels inside the slot changed";
                                    return changed > 20;
                                }));

    ASSERT_TRUE (xdo ({ "key", "space" }));
    ASSERT_TRUE (Await::equals ("Active's stored key", [&home] { return home.storedConfig ("shortcuts", "active"); },
                                "32"));
    EXPECT_TRUE (Await::screen ("Active's slot naming Space", screensDir(), "shortcuts_dialog_space_bound",
                                [&] (const juce::Image& shot, juce::String& seen)
                                {
                                    const auto changed = changedPixels (armed, shot, inside);
                                    seen = juce::String (changed) + " pixels inside the slot changed";
                                    return changed > 30;
                                }));

    // Closed (its title bar's close button is at the right end), Space over
    // the panel toggles Active. A toggle key sets it as the host would, and
    // tells the host nothing: the plug-in's state shows it.
    clickAt ({ g.getRight() - 13, g.getY() + 13 });
    ASSERT_TRUE (Await::noWindow ("Shortcuts"));
    const auto active = [&hosted] { return stateValue (*hosted.plugin, "button_active_param"); };
    ASSERT_EQ (active(), "On");
    ASSERT_TRUE (hosted.clickForKeys (panel));
    ASSERT_TRUE (xdo ({ "key", "space" }));
    EXPECT_TRUE (Await::equals ("Active", active, "Off"));
}
