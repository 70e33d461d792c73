// Which top-level window a window lies in, asked of the X server about windows
// of other clients: a host's window the editor is embedded in, windows the
// window manager frames, and a window destroyed before the question. Xlib's
// default error handler is in force while the questions are asked, so a
// request that failed untrapped would end the test binary.

#include "BD_WindowFocus.h"

#include <gtest/gtest.h>
#include "support/MessagePump.h"
#include "support/XTestClient.h"

namespace
{
using MessagePump::pumpUntil;

/** A JUCE window on the desktop, or inside a window of another client's. */
struct JuceWindow : juce::Component
{
    JuceWindow (juce::Rectangle<int> bounds, ::Window parent = 0)
    {
        setBounds (bounds);
        addToDesktop (parent == 0 ? juce::ComponentPeer::windowHasTitleBar : 0, (void*) parent);
        setVisible (true);
    }

    ~JuceWindow() override { removeFromDesktop(); }

    ::Window window() const { return (::Window) (juce::pointer_sized_uint) getWindowHandle(); }
};
} // namespace

TEST (BD_WindowFocus, TellsWhetherAWindowOfAnyClientSharesThePeersTopLevelWindowEvenWhenItIsGone)
{
    XTestClient client;
    ASSERT_NE (client.display, nullptr);

    // Our window, framed by the window manager, and another client's window inside it.
    JuceWindow own ({ 100, 100, 300, 200 });
    // A host's window (another client's, framed too) with an editor of ours embedded in it.
    const auto host = client.createWindow (client.root(), { 500, 100, 400, 300 });
    JuceWindow editor ({ 0, 40, 300, 200 }, host);
    const auto apart = client.createWindow (client.root(), { 100, 500, 200, 100 });
    // The window manager reparents a window into its frame before it maps the frame.
    ASSERT_TRUE (pumpUntil (
        [&] { return client.isViewable (own.window()) && client.isViewable (host) && client.isViewable (apart); },
        30000))
        << "awaited: three windows viewable; seen: ours " << client.isViewable (own.window()) << ", the host's "
        << client.isViewable (host) << ", the other " << client.isViewable (apart);
    ASSERT_TRUE (pumpUntil ([&] { return client.isViewable (editor.window()); }, 30000))
        << "awaited: the embedded editor viewable";
    const auto inside = client.createWindow (own.window(), { 10, 10, 50, 50 });
    const auto gone = client.createWindow (client.root(), { 700, 500, 50, 50 }, false);
    client.destroyWindow (gone);

    struct Case
    {
        const char* what;
        JuceWindow& peerWindow;
        ::Window window;
        bool shares;
    };
    const Case cases[] = {
        { "its own window", own, own.window(), true },
        { "another client's window inside it", own, inside, true },
        { "another client's top-level window", own, apart, false },
        { "a window its client has destroyed", own, gone, false },
        { "the host's window it is embedded in", editor, host, true },
        { "another top-level window, from inside the host's", editor, apart, false },
        { "a destroyed window, from inside the host's", editor, gone, false },
    };

    const XDefaultErrorHandlerScope untrappedErrorsEndTheProcess;
    for (const auto& c : cases)
        EXPECT_EQ (BD_WindowFocus::sharesTopLevelWindow (*c.peerWindow.getPeer(), c.window), c.shares) << c.what;
}
