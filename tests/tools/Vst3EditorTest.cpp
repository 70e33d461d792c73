// The built Solvrin.vst3's editor as a musician meets it in a DAW: loaded from
// disk through JUCE's VST3 hosting, shown in a desktop window, driven with the
// real mouse (xdotool) and by host automation, and read back from the screen.
// Runs on a private Xvfb display (tests/support/with_xvfb.sh).

#include <gtest/gtest.h>

#include "EditorWindow.h"
#include "PluginHost.h"
#include "support/DesktopSession.h"
#include "support/TempHome.h"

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
    juce::StringArray drag = moveWords (freq);
    drag.addArray ({ "mousedown", "1" });
    for (int dy = 4; dy <= 60; dy += 4)
    {
        drag.addArray ({ "sleep", "0.02" });
        drag.addArray (moveWords (freq - juce::Point<int> (0, dy)));
    }
    drag.addArray ({ "mouseup", "1" });
    ASSERT_TRUE (xdo (drag));
    EXPECT_TRUE (waitFor ([&] { return plugin->getParameters()[freqIndex]->getValue() > freqBefore; }))
        << freqBefore;

    // Clicking M/S cycles the channel mode 2, 3, 4, 2.
    const auto ms = origin + juce::Point<int> (412, 28 + 35);
    for (int expected : { 2, 3, 4, 2 })
    {
        juce::StringArray click = moveWords (ms);
        click.addArray ({ "click", "1" });
        ASSERT_TRUE (xdo (click));
        EXPECT_TRUE (waitFor ([&] { return chMode (*plugin) == expected; })) << expected << " " << chMode (*plugin);
    }

    // Host automation of Delta lights the delta button on the next tick.
    ASSERT_TRUE (xdo (moveWords (origin + juce::Point<int> (300, 250)))); // the mouse away from the toolbar
    PluginHost::pumpMessages (600);
    const juce::Rectangle<int> deltaButton (416, 3, 24, 22);
    const auto before = EditorWindow::capture (window);
    ASSERT_TRUE (before.isValid());
    plugin->getParameters()[deltaIndex]->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    EXPECT_TRUE (waitFor ([&]
    {
        const auto now = EditorWindow::capture (window);
        return changedPixels (before, now, deltaButton) > 20;
    }));
    EXPECT_EQ (changedPixels (before, EditorWindow::capture (window), { 300, 3, 100, 22 }), 0);

    window.clearContentComponent();
    plugin->releaseResources();
}
