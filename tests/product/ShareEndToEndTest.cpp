// The built Solvrin.vst3 in our VST3 host, its editor in a desktop window on a
// private display: "Share State..." from the preset box's menu, a name typed
// into the dialog, "Copy to Clipboard", and the X clipboard read back by
// another program (xclip), as a user pasting into a mail would; and Ctrl+V of
// bytes another program put on the X clipboard that are not UTF-8 text.

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

TEST (ShareEndToEnd, CtrlVOfBytesThatAreNotUtf8ChangesNothing)
{
    TempHome home;
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    const auto panel = hosted.at (150, 200);

    // A code the editor wrote itself, then the knobs moved away from it: a
    // paste that went through would bring them back.
    ASSERT_TRUE (hosted.clickKeysBackToTheHost (panel));
    ASSERT_TRUE (hosted.keysHandled());
    const auto code = clipboardText().toStdString();
    std::vector<float> moved;
    for (int index : { 1, 2, 3 })
    {
        moved.push_back (hosted.param (index).getValue() > 0.5f ? 0.1f : 0.9f);
        hosted.param (index).setValueNotifyingHost (moved.back());
    }
    const auto unchanged = [&]
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs (hosted.param (i + 1).getValue() - moved[(size_t) i]) > 1.0e-3f)
                return false;
        return true;
    };
    ASSERT_TRUE (Await::until ("the moved knobs", unchanged));

    // As another program puts them there: printf's octal escapes, the
    // clipboard's UTF-8 target; read back as hex, never as text.
    struct Row
    {
        const char* what;
        std::string bytes;
    };
    const Row rows[] = {
        { "a 4-byte lead before a non-shortest second byte", "\xf0\x80\x89" },
        { "the editor's own code, then a 3-byte sequence cut at the very end", code + "\xe2\x82" },
        { "the editor's own code, then the same 4-byte lead", code + "\xf0\x80\x89" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::String octal, hex;
        for (const auto c : row.bytes)
        {
            octal << juce::String::formatted ("\\%03o", (int) (juce::uint8) c);
            hex << juce::String::toHexString ((int) (juce::uint8) c).paddedLeft ('0', 2);
        }
        run ({ "sh", "-c", "printf \"$1\" | xclip -selection clipboard -t UTF8_STRING >/dev/null 2>&1", "sh", octal });
        const auto clipboardHex = []
        {
            return run ({ "sh", "-c",
                          "xclip -o -selection clipboard -t UTF8_STRING | od -An -v -tx1 | tr -d ' \\n'" });
        };
        ASSERT_TRUE (Await::equals ("the bytes on the X clipboard", clipboardHex, hex));

        ASSERT_TRUE (hosted.clickKeysBackToTheHost (panel));
        key ("ctrl+v");
        // Ctrl+C after it copies the state once the paste has been handled.
        ASSERT_TRUE (hosted.keysHandled());
        EXPECT_TRUE (unchanged());
    }
}
