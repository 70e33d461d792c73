// Input that Xlib has read off the X connection before JUCE looked at it.
// JUCE's message loop reads its X connection only when the connection's
// socket becomes readable; any Xlib call that waits for a reply reads the
// events that arrived meanwhile into Xlib's queue, and nothing then tells JUCE
// about them until some later event arrives. The editor's tick hands them on.

#include "EditorRig.h"
#include "support/DesktopSession.h"
#include "support/XInputQueue.h"

using namespace EditorRig;

namespace
{
/** Counts the presses of the mouse on it. */
struct ClickProbe : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkorange); }
    int presses = 0;
};

} // namespace

TEST_F (EditorTest, AClickThatXlibQueuedBeforeJuceLookedIsHandledByTheNextTick)
{
    auto editor = makeEditor();
    ClickProbe probe;
    probe.setBounds (20, 60, 120, 80);
    editor->addAndMakeVisible (probe);
    juce::DocumentWindow window ("queued input", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (60, 60);
    window.setVisible (true);
    ASSERT_TRUE (Await::placed (window));

    // The pointer rests on the probe, and every event so far has been handled.
    const auto target = probe.getScreenBounds().getCentre();
    ASSERT_TRUE (DesktopSession::xdo (DesktopSession::moveWords (target)));
    ASSERT_TRUE (pumpUntil ([&] { return probe.isMouseOver(); })) << "the probe never saw the pointer";
    ASSERT_TRUE (pumpUntil ([&] { return editor->ticks > 10 && XInputQueue::queued() == 0 && ! XInputQueue::socketReadable(); }))
        << "input still waiting: " << XInputQueue::queued() << " queued";

    // A click while the message loop is not running; then a round trip reads
    // it into Xlib's queue, and the socket has nothing left that would wake JUCE.
    juce::ChildProcess click;
    ASSERT_TRUE (click.start (juce::StringArray { "xdotool", "click", "1" }));
    ASSERT_TRUE (click.waitForProcessToFinish (MessagePump::generousMs));
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) MessagePump::generousMs;
    do
        XInputQueue::roundTrip();
    while (XInputQueue::queued() < 2 && juce::Time::getMillisecondCounter() < deadline);
    ASSERT_GE (XInputQueue::queued(), 2) << "the press and the release never reached Xlib's queue";
    ASSERT_FALSE (XInputQueue::socketReadable()) << "the socket would wake JUCE by itself";

    EXPECT_TRUE (pumpUntil ([&] { return probe.presses > 0; }))
        << "the click still waits: " << XInputQueue::queued() << " events in Xlib's queue, socket "
        << (XInputQueue::socketReadable() ? "readable" : "quiet");
    EXPECT_EQ (probe.presses, 1);

    window.clearContentComponent();
}
