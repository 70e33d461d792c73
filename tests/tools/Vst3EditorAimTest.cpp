// A press reaches the control of the built module's editor it is aimed at,
// once: also when the editor handles the mouse's moves and the press only
// after the press was made, as a busy host's editor does. Private Xvfb
// display (tests/support/with_xvfb.sh).

#include <gtest/gtest.h>

#include "support/HostedEditor.h"
#include "support/TempHome.h"

using namespace DesktopSession;

namespace
{
constexpr int activeIndex = 0, compensateIndex = 4;

// Places of the panel (below the 28-pixel toolbar), in editor pixels at scale 1.
const juce::Point<int> activeButton (52, 28 + 45), compensateButton (284, 28 + 207), emptyPanel (180, 28 + 40);

/** Runs xdotool to its end without turning the message loop: the editors
    hear of what it did only afterwards, all at once, as a busy host's editor
    does. */
bool xdoWhileBusy (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    juce::ChildProcess process;
    return process.start (all, 0) && process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
}
} // namespace

TEST (Vst3Editor, APressTheEditorHearsOfLateLandsWhereItWasMadeOnce)
{
    TempHome home;
    HostedEditor hosted ({ 60, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    auto& plugin = *hosted.plugin;
    const auto value = [&] (int index) { return plugin.getParameters()[index]->getValue(); };

    // The pointer rests on the panel while the editor ticks: the panel keeps
    // polling the modifier keys (for its hold keys) meanwhile.
    moveTo (hosted.at (emptyPanel.x, emptyPanel.y));
    ASSERT_TRUE (Await::postedMessages());
    pump (200); // a dozen ticks of the panel with the pointer at rest

    // The user moves over Compensate on the way to Active and presses there,
    // while the host is busy: the editor hears of the moves and the press only
    // afterwards.
    const float activeBefore = value (activeIndex), compensateBefore = value (compensateIndex);
    juce::StringArray words = moveWords (hosted.at (compensateButton.x, compensateButton.y));
    words.addArray (moveWords (hosted.at (activeButton.x, activeButton.y)));
    words.addArray ({ "mousedown", "1" });
    ASSERT_TRUE (xdoWhileBusy (words));

    const auto changed = [&] { return value (activeIndex) != activeBefore || value (compensateIndex) != compensateBefore; };
    const bool handled = Await::until ("Active or Compensate toggled by the press", changed);
    xdo ({ "mouseup", "1" });
    ASSERT_TRUE (handled);
    ASSERT_TRUE (Await::postedMessages());
    EXPECT_NE (value (activeIndex), activeBefore) << "the press did not reach Active, where it was made";
    EXPECT_EQ (value (compensateIndex), compensateBefore) << "the press reached Compensate, which the pointer only passed";
}
