// Which window the watch takes for the host's around a window of the module,
// asked of a real (virtual) X server while a second client plays the window
// manager: it reparents the module's window, or a host's window around it,
// into a frame of its own, and marks the window it manages (WM_STATE) only
// later, as window managers do; or plays a host that moves the container
// around the module's window while the watch walks up the tree.

#include <gtest/gtest.h> // before X's macros (None)

// JUCE's X11 declarations, for the module's own display (juceDisplay).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostWindowWatch.h"
#include "JuceX11.h"
#include "QueuedWindowEvents.h"

#include "support/AfterPropertyRead.h"
#include "support/Await.h"
#include "support/XTestClient.h"

#include <X11/Xatom.h>

namespace
{
/** A JUCE window made but not shown: the display's own window manager leaves
    it alone, the test's second client frames it. Made inside `parent` when
    one is given, as a host has a plug-in's editor made in its window. */
struct JuceWindow : juce::Component
{
    explicit JuceWindow (::Window parent = 0)
    {
        setBounds (100, 100, 200, 150);
        addToDesktop (0, parent != 0 ? (void*) parent : nullptr);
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

TEST (HostWindowWatch, FollowsAContainerReparentedDuringItsWalkAndWalksAgainOnlyForWhatTheWalkMissed)
{
    // A host that docks editors moves the container of an editor's window
    // into another window of its own while the watch walks up from the
    // editor's window: after the walk asked the container for its parent,
    // which only an event can tell, or after the watch selected the
    // container's events but before it asked, which the walk's answer tells
    // already. And the reparent that put the editor's window into its
    // container, still unread as the watch begins, its first walk answers.
    struct Case
    {
        const char* what;
        bool reparentedIn; // the editor's window put into the container, else made there
        int movedAt;       // the walk's step (0: the editor's window) as the container moves; -1: never
        int walks;         // the watch's walks up the tree, all told
    };
    const Case cases[] = {
        { "the container moved as the walk comes to the host's window, the container asked", false, 2, 2 },
        { "the container moved as the walk comes to it, selected, not asked yet", false, 1, 1 },
        { "the editor's window reparented into the container as the watch begins", true, -1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XTestClient host;
        ASSERT_NE (host.display, nullptr);

        // Unmapped and marked as a window manager marks the windows it
        // manages: the host's two top-level windows.
        const auto first = host.createWindow (host.root(), { 50, 50, 400, 300 }, false);
        const auto second = host.createWindow (host.root(), { 500, 50, 400, 300 }, false);
        markManaged (host, first);
        markManaged (host, second);
        const auto container = host.createWindow (first, { 0, 20, 300, 200 });
        auto juceWindow = std::make_unique<JuceWindow> (c.reparentedIn ? 0 : container);
        ASSERT_NE (juceWindow->getPeer(), nullptr);
        if (c.reparentedIn)
        {
            XReparentWindow (host.display, juceWindow->window(), container, 0, 0);
            XSync (host.display, False);
        }

        HostWindowWatch watch ([] (HostWindowWatch::Change) {});
        int step = 0, walks = 0;
        watch.onWalkStep = [&] (unsigned long window)
        {
            step = window == juceWindow->window() ? 0 : step + 1;
            walks += step == 0 ? 1 : 0;
            if (walks > 1 || step != c.movedAt)
                return;
            // The watch's selection of this window's events is in force
            // first, and the move done before the walk asks its next
            // question: the server's serials on the watch's connection are
            // the only clock the watch has.
            XSync (juceDisplay(), False);
            XReparentWindow (host.display, container, second, 0, 0);
            XSync (host.display, False);
        };
        watch.watch (juceWindow->getPeer());
        // The walk's requests read the events that came meanwhile off the
        // connection into Xlib's queue: handed to JUCE as an editor's tick
        // hands them.
        const auto expected = c.movedAt >= 0 ? second : first;
        EXPECT_TRUE (Await::until ("the watch taking the window the container lies in for the host's",
                                   [&]
                                   {
                                       QueuedWindowEvents::dispatch();
                                       return watch.host() == (unsigned long) expected;
                                   },
                                   [&] { return juce::String ("the watch's host ") + host.describe (watch.host())
                                                + " (the first " + host.describe (first) + ", the second "
                                                + host.describe (second) + ")"; }));
        // Every event of the moves reached Xlib's queue before the answers
        // to the walk's requests after them: all have been handled now.
        QueuedWindowEvents::dispatch();
        EXPECT_EQ (walks, c.walks);
        watch.onWalkStep = nullptr;
        watch.watch (nullptr);

        juceWindow.reset();
        host.destroyWindow (first);
        host.destroyWindow (second);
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
