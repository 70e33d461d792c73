// The built Solvrin.vst3's editor as a musician meets it in a DAW: loaded from
// disk through JUCE's VST3 hosting, shown in a desktop window, driven with the
// real mouse (xdotool) and by host automation, and read back from the screen.
// Runs on a private Xvfb display (tests/support/with_xvfb.sh).

#include <gtest/gtest.h>

#include "EditorWindow.h"
#include "PluginHost.h"
#include "support/TempHome.h"

namespace
{
constexpr int blockSize = 512;
constexpr int freqIndex = 1, chModeIndex = 6, deltaIndex = 9;

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    return PluginHost::pumpUntil (condition, timeoutMs);
}

/** Runs xdotool with the arguments while the message loop keeps running, so
    the editor receives the events as they come.

    the editor receives the events as they come. */
bool xdotool (const juce::StringArray& args)
{
    juce::StringArray command ("xdotool");
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    pumpUntil ([&] { return ! process.isRunning(); }, 10000);
    return process.getExitCode() == 0;
}

/** Waits for a condition while nudging the mouse by a pixel now and then.

    A hosted JUCE 7 plug-in reads its X events when its connection becomes
    readable; events that its own painting has already pulled into Xlib's
    queue wait there for the next event. A hand on a mouse always sends one
    soon; the nudges stand in for it. */
bool waitForEditor (const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (pumpUntil (condition, 250))
            return true;
        xdotool ({ "mousemove_relative", "--", attempt % 2 == 0 ? "1" : "-1", "0" });
    }
    return condition();
}

juce::StringArray at (juce::Point<int> p)
{
    return { "mousemove", "--sync", juce::String (p.x), juce::String (p.y) };
}

/** Counts the pixels that differ between two pictures of the same area. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

int chMode (juce::AudioPluginInstance& p)
{
    return juce::roundToInt (p.getParameters()[chModeIndex]->getValue() * 4.0f);
}
} // namespace

TEST (Vst3Editor, TheMouseAndTheHostDriveThePluginThroughItsEditor)
{
    TempHome home;
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::defaultBundle(), 48000.0, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    plugin->prepareToPlay (48000.0, blockSize);

    juce::DocumentWindow window ("Solvrin", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (true);
    auto* editor = plugin->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    window.setContentOwned (editor, true);
    window.setTopLeftPosition (60, 60);
    window.setVisible (true);
    PluginHost::pumpMessages (1500);

    // Scale 1: the editor is 544 by 295, the panel below a 28-pixel toolbar.
    ASSERT_EQ (editor->getWidth(), 544);
    ASSERT_EQ (editor->getHeight(), 295);
    const auto origin = editor->getScreenPosition();

    // Dragging Freq up changes host parameter 1 as the host sees it.
    const auto freq = origin + juce::Point<int> (94, 28 + 174);
    const float freqBefore = plugin->getParameters()[freqIndex]->getValue();
    juce::StringArray drag = at (freq);
    drag.addArray ({ "mousedown", "1" });
    for (int dy = 4; dy <= 60; dy += 4)
    {
        drag.addArray ({ "sleep", "0.02" });
        drag.addArray (at (freq - juce::Point<int> (0, dy)));
    }
    drag.addArray ({ "mouseup", "1" });
    ASSERT_TRUE (xdotool (drag));
    EXPECT_TRUE (waitForEditor ([&] { return plugin->getParameters()[freqIndex]->getValue() > freqBefore; }))
        << freqBefore;

    // Clicking M/S cycles the channel mode 2, 3, 4, 2.
    const auto ms = origin + juce::Point<int> (412, 28 + 35);
    for (int expected : { 2, 3, 4, 2 })
    {
        juce::StringArray click = at (ms);
        click.addArray ({ "click", "1" });
        ASSERT_TRUE (xdotool (click));
        EXPECT_TRUE (waitForEditor ([&] { return chMode (*plugin) == expected; })) << expected << " " << chMode (*plugin);
    }

    // Host automation of Delta lights the delta button on the next tick.
    ASSERT_TRUE (xdotool (at (origin + juce::Point<int> (300, 250)))); // the mouse away from the toolbar
    PluginHost::pumpMessages (600);
    const juce::Rectangle<int> deltaButton (416, 3, 24, 22);
    const auto before = EditorWindow::capture (window);
    ASSERT_TRUE (before.isValid());
    plugin->getParameters()[deltaIndex]->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    EXPECT_TRUE (waitForEditor ([&]
    {
        const auto now = EditorWindow::capture (window);
        return differingPixels (before, now, deltaButton) > 20;
    }));
    EXPECT_EQ (differingPixels (before, EditorWindow::capture (window), { 300, 3, 100, 22 }), 0);

    window.clearContentComponent();
    plugin->releaseResources();
}
