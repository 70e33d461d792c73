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
    ASSERT_TRUE (Await::menu());
    xdo ({ "key", "Up" });
    xdo ({ "key", "Return" });
    juce::String dialog;
    ASSERT_TRUE (Await::window ("SHARE PRESET", &dialog));

    // The panel is the dialog's bottom 370 pixels at scale 1; its name field
    // takes the keys at once, a click into it makes sure.
    const auto g = windowGeometry (dialog);
    const auto panel = g.withTrimmedTop (g.getHeight() - 370).getPosition();
    clickAt (panel + juce::Point<int> (100, 85));
    ASSERT_TRUE (Await::keysIn (dialog, "the share dialog"));
    xdo ({ "type", "--delay", "20", "My Preset" });
    clickAt (panel + juce::Point<int> (15 + 98, 329 + 13));

    // Read back by another program, as a user pasting into a mail would.
    juce::String pasted;
    std::unique_ptr<juce::XmlElement> element;
    ASSERT_TRUE (Await::until (
        "the named code on the X clipboard",
        [&]
        {
            element = juce::parseXML (pasted = clipboardText());
            return element != nullptr && element->getStringAttribute ("_preset_name") == "My Preset";
        },
        [&] { return pasted.quoted(); }));
    grabScreen (juce::File (SOLVRIN_END_TO_END_SCREEN_DIR), "share_state_dialog");
    EXPECT_EQ (element->getTagName(), "Solvrin");
    EXPECT_EQ (element->getAttributeName (0), "_preset_name");
    EXPECT_EQ (element->getNumAttributes(), 12) << pasted;
}
