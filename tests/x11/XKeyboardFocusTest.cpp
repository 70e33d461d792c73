// Whether a window of the module holds the X keyboard focus, asked of a real
// (virtual) X server while a second client moves the focus: onto the window,
// into a window of the other client's inside it, and onto another top-level
// window (framed by the window manager, whose windows the walk passes). The
// focus only moves between windows: the window manager hands on a focus
// given to none or to the pointer's root on its own.

#include "XKeyboardFocus.h"

#include <gtest/gtest.h>
#include "support/MessagePump.h"
#include "support/XTestClient.h"

namespace
{
/** A JUCE window on the desktop. */
struct JuceWindow : juce::Component
{
    JuceWindow()
    {
        setBounds (100, 100, 200, 150);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    ~JuceWindow() override { removeFromDesktop(); }

    ::Window window() const { return (::Window) (juce::pointer_sized_uint) getWindowHandle(); }
};
} // namespace

TEST (XKeyboardFocus, TellsWhetherTheFocusIsOnThePeersWindowOrInsideIt)
{
    XTestClient other;
    JuceWindow juceWindow;
    ASSERT_NE (juceWindow.getPeer(), nullptr);
    const auto inside = other.createWindow (juceWindow.window(), { 10, 10, 50, 50 });
    const auto elsewhere = other.createWindow (other.root(), { 400, 400, 50, 50 });
    ASSERT_TRUE (MessagePump::pumpUntil (
        [&] { return other.isViewable (juceWindow.window()) && other.isViewable (inside) && other.isViewable (elsewhere); }));
    // A window manager done with them leaves the focus where it is put.
    if (other.hasWindowManager())
    {
        ASSERT_TRUE (other.syncWithWindowManager());
    }

    struct Case
    {
        const char* where;
        ::Window focus;
        bool expected;
    };
    for (const auto& c : { Case { "on the window", juceWindow.window(), true },
                           Case { "in another client's window inside it", inside, true },
                           Case { "on another top-level window", elsewhere, false },
                           Case { "back on the window", juceWindow.window(), true } })
    {
        SCOPED_TRACE (c.where);
        other.setFocus (c.focus);
        ASSERT_EQ (other.focusedWindow(), c.focus);
        EXPECT_EQ (XKeyboardFocus::isIn (*juceWindow.getPeer()), c.expected);
    }
    other.destroyWindow (inside);
    other.destroyWindow (elsewhere);
}
