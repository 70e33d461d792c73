// The built Solvrin.vst3 in our VST3 host, its editor in a desktop window on a
// private display: "Share State..." from the preset box's menu, a name typed
// into the dialog, "Copy to Clipboard", and the X clipboard read back by
// another program (xclip), as a user pasting into a mail would.

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

TEST (ShareEndToEnd, ShareStateCopiesTheNamedCodeToTheXClipboard)
{
    TempHome home;
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;

    // The preset box's menu (right click); "Share State..." is its last entry.
    clickAt (hosted.at (120, 14), 3);
    xdo ({ "key", "Up" });
    pump (200);
    xdo ({ "key", "Return" });
    ASSERT_TRUE (pumpUntil ([] { return findWindow ("SHARE PRESET").isNotEmpty(); }, 5000));

    // The panel is the dialog's bottom 370 pixels at scale 1.
    const auto g = windowGeometry (findWindow ("SHARE PRESET"));
    const auto panel = g.withTrimmedTop (g.getHeight() - 370).getPosition();
    clickAt (panel + juce::Point<int> (100, 85));
    xdo ({ "type", "--delay", "20", "My Preset" });
    pump (500);
    clickAt (panel + juce::Point<int> (15 + 98, 329 + 13));
    grabScreen (juce::File (SOLVRIN_END_TO_END_SCREEN_DIR), "share_state_dialog");

    const auto pasted = clipboardText();
    const auto element = juce::parseXML (pasted);
    ASSERT_NE (element, nullptr) << pasted;
    EXPECT_EQ (element->getTagName(), "Solvrin");
    EXPECT_EQ (element->getAttributeName (0), "_preset_name");
    EXPECT_EQ (element->getStringAttribute ("_preset_name"), "My Preset");
    EXPECT_EQ (element->getNumAttributes(), 12) << pasted;
}
