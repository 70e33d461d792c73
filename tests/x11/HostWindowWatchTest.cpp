// Which window the watch takes for the host's around a window of the module,
// asked of a real (virtual) X server while a second client plays the window
// manager: it reparents the module's window, or a host's window around it,
// into a frame of its own, and marks the window it manages (WM_STATE) only
// later, as window managers do.

#include "HostWindowWatch.h"

#include <gtest/gtest.h>
#include "support/AfterPropertyRead.h"
#include "support/Await.h"
#include "support/XTestClient.h"

#include <X11/Xatom.h>

namespace
{
/** A JUCE window made but not shown: the display's own window manager leaves
    it alone, the test's second client frames it. */
struct JuceWindow : juce::Component
{
    /** At the root, or made inside `parent` (an X id). */
    explicit JuceWindow (unsigned long parent = 0)
    {
        setBounds (parent != 0 ? 0 : 100, parent != 0 ? 0 : 100, 200, 150);
        addToDesktop (0, (void*) parent);
    }

    ~JuceWindow() override { removeFromDesktop(); }

    ::Window window() const { return (::Window) (juce::pointer_sized_uint) getWindowHandle(); }
};

void markManaged (XTestClient& wm, ::Window window)
{
    const auto wmState = XInternAtom (wm.display, "WM_STATE", False);
    const long state[2] = { 1 /* NormalState */, 0 };
    XChangeProperty (wm.display, window, wmState, wmState, 32, PropModeReplace, (const unsigned char*) state, 2);
    XSync (wm.display, False);
}
} // namespace

TEST (HostWindowWatch, AFramedWindowHasTheHostsWindowAroundItAndNeverTheWindowManagersFrame)
{
    struct Case
    {
        const char* what;
        bool embedded;   // inside a host's window, or a top-level window itself
        bool marked;     // the framed window carries WM_STATE yet
        bool hostExpected;
        bool markedLater; // the window manager marks it after the watch began
    };
    const Case cases[] = {
        { "a top-level window framed, not marked yet", false, false, false, false },
        { "a top-level window framed and marked", false, true, false, false },
        { "embedded in a host's window framed and marked", true, true, true, false },
        { "embedded in a host's window framed, marked after the watch began", true, false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XTestClient wm;
        ASSERT_NE (wm.display, nullptr);
        JuceWindow juceWindow;
        ASSERT_NE (juceWindow.getPeer(), nullptr);

        // Unmapped, so the display's window manager never takes them.
        const auto frame = wm.createWindow (wm.root(), { 50, 50, 400, 300 }, false);
        const auto host = c.embedded ? wm.createWindow (frame, { 1, 20, 300, 200 }) : frame;
        const auto framed = c.embedded ? host : juceWindow.window();
        XReparentWindow (wm.display, juceWindow.window(), host, 0, 0);
        XSync (wm.display, False);
        if (c.marked)
            markManaged (wm, framed);

        HostWindowWatch watch ([] (HostWindowWatch::Change) {});
        watch.watch (juceWindow.getPeer());
        if (c.markedLater)
        {
            markManaged (wm, framed);
            EXPECT_TRUE (Await::until ("the watch taking the marked window for the host's",
                                       [&] { return watch.host() == (unsigned long) host; }))
                << "frame " << frame << ", host " << host << ", watch's host " << watch.host();
        }
        EXPECT_EQ (watch.host(), c.hostExpected ? (unsigned long) host : 0ul)
            << "frame " << frame << ", host " << host << ", own " << juceWindow.window();
        watch.watch (nullptr);

        XReparentWindow (wm.display, juceWindow.window(), wm.root(), 0, 0);
        XSync (wm.display, False);
        wm.destroyWindow (frame);
    }
}

// The window manager reparents a host's window around the module's window
// into its frame, and marks it (WM_STATE) just after the watch, surveying
// the windows on the way anew, has read that it is not marked yet: the mark
// must still reach the watch, which then takes the host's window for the
// host's instead of the frame.
TEST (HostWindowWatch, AMarkMadeWhileTheWatchSurveysTheWindowsReachesIt)
{
    XTestClient wm;
    ASSERT_NE (wm.display, nullptr);

    // Unmapped, so the display's window manager never takes it: a host's
    // window with the embedding window it shows the module's window in.
    const auto host = wm.createWindow (wm.root(), { 50, 70, 300, 200 }, false);
    const auto embedding = wm.createWindow (host, { 0, 0, 300, 200 });
    JuceWindow juceWindow (embedding);
    ASSERT_NE (juceWindow.getPeer(), nullptr);
    HostWindowWatch watch ([] (HostWindowWatch::Change) {});
    watch.watch (juceWindow.getPeer());
    ASSERT_EQ (watch.host(), (unsigned long) host) << "a host's window not framed yet";

    const auto frame = wm.createWindow (wm.root(), { 50, 50, 400, 300 }, false);
    AfterPropertyRead markedJustAfter (host, "WM_STATE", [&] { markManaged (wm, host); });
    XReparentWindow (wm.display, host, frame, 0, 20);
    XSync (wm.display, False);
    ASSERT_TRUE (Await::until ("the watch reading the host's window's mark after the reparent",
                               [&] { return markedJustAfter.happened(); }));
    EXPECT_TRUE (Await::until ("the watch taking the marked window for the host's",
                               [&] { return watch.host() == (unsigned long) host; },
                               [&] { return "frame " + juce::String (frame) + ", host " + juce::String (host)
                                            + ", the watch's host " + juce::String (watch.host()); }));
    watch.watch (nullptr);

    XReparentWindow (wm.display, juceWindow.window(), wm.root(), 0, 0);
    XSync (wm.display, False);
    wm.destroyWindow (frame);
}
