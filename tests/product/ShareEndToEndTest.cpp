// The built Solvrin.vst3 in our VST3 host, its editor in a desktop window on a
// private display: "Share State..." from the preset box's menu, a name typed
// into the dialog, "Copy to Clipboard", and the X clipboard read back by
// another program (xclip), as a user pasting into a mail would.

#include "PluginHost.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
/** Runs a program to its end, the message loop turning meanwhile (the
    clipboard's owner, this process, must answer xclip's request). */
juce::String run (const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (!process.start (args))
        return {};
    PluginHost::pumpUntil ([&process] { return !process.isRunning(); }, 10000);
    return process.readAllProcessOutput();
}

void xdo (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    run (all);
}

juce::String findWindow (const juce::String& name)
{
    return run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" })
        .trim()
        .upToFirstOccurrenceOf ("\n", false, false);
}

juce::Rectangle<int> windowGeometry (const juce::String& window)
{
    const auto lines = juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", window }));
    auto valueOf = [&lines] (const char* key)
    {
        for (auto& l : lines)
            if (l.startsWith (juce::String (key) + "="))
                return l.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        return 0;
    };
    return { valueOf ("X"), valueOf ("Y"), valueOf ("WIDTH"), valueOf ("HEIGHT") };
}

void clickAt (juce::Point<int> p, int button = 1)
{
    xdo ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
    PluginHost::pumpMessages (100);
    xdo ({ "click", juce::String (button) });
    PluginHost::pumpMessages (300);
}

void grabScreen (const juce::String& name)
{
    const juce::File dir (SOLVRIN_SHARE_SCREEN_DIR);
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    run ({ "import", "-window", "root", file.getFullPathName() });
}
} // namespace

TEST (ShareEndToEnd, ShareStateCopiesTheNamedCodeToTheXClipboard)
{
    TempHome home;
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::defaultBundle(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto* editor = plugin->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);

    auto window = std::make_unique<juce::DocumentWindow> ("Solvrin", juce::Colours::black, 0, true);
    window->setUsingNativeTitleBar (true);
    window->setContentNonOwned (editor, true);
    window->setTopLeftPosition (40, 60);
    window->setVisible (true);
    PluginHost::pumpMessages (2000);

    // The preset box's menu (right click); "Share State..." is its last entry.
    const auto origin = editor->getScreenBounds().getPosition();
    clickAt (origin + juce::Point<int> (120, 14), 3);
    xdo ({ "key", "Up" });
    PluginHost::pumpMessages (200);
    xdo ({ "key", "Return" });
    ASSERT_TRUE (PluginHost::pumpUntil ([] { return findWindow ("SHARE PRESET").isNotEmpty(); }, 5000));

    // The panel is the dialog's bottom 370 pixels at scale 1.
    const auto g = windowGeometry (findWindow ("SHARE PRESET"));
    const auto panel = g.withTrimmedTop (g.getHeight() - 370).getPosition();
    clickAt (panel + juce::Point<int> (100, 85));
    xdo ({ "type", "--delay", "20", "My Preset" });
    PluginHost::pumpMessages (500);
    clickAt (panel + juce::Point<int> (15 + 98, 329 + 13));
    grabScreen ("share_state_dialog");

    const auto pasted = run ({ "xclip", "-o", "-selection", "clipboard" });
    const auto element = juce::parseXML (pasted);
    ASSERT_NE (element, nullptr) << pasted;
    EXPECT_EQ (element->getTagName(), "Solvrin");
    EXPECT_EQ (element->getAttributeName (0), "_preset_name");
    EXPECT_EQ (element->getStringAttribute ("_preset_name"), "My Preset");
    EXPECT_EQ (element->getNumAttributes(), 12) << pasted;

    window->clearContentComponent();
    plugin->editorBeingDeleted (editor);
    delete editor;
    window.reset();
    plugin.reset();
}
