// Help mode on a real (virtual) display: the tip is a window of its own that
// floats above the editor, takes neither clicks nor keys, follows the mouse on
// the overlay's own timer and goes away with the overlay.

#include "BD_Button.h"
#include "BD_HelpOverlay.h"

#include <gtest/gtest.h>
#include "support/MessagePump.h"
#include "support/XTestClient.h"

namespace
{
using MessagePump::pumpUntil;

/** A window standing in for the host's editor window, with one help button. */
struct EditorWindow : juce::Component
{
    EditorWindow()
    {
        button.title = "Help";
        button.description = "Click to toggle the help mode.";
        button.setHitTestPadding (0.0f, 0.0f);
        button.setBounds (200, 100, 40, 40);
        addAndMakeVisible (button);
        setWantsKeyboardFocus (true);
        setBounds (100, 100, 544, 295);
        addToDesktop (0); // undecorated: the window manager does not shift it into a frame
        setVisible (true);
    }

    ~EditorWindow() override { removeFromDesktop(); }

    BD_Button button{{}};
};
} // namespace

TEST (HelpModeDisplay, TipIsAFloatingWindowThatIgnoresClicksAndKeysAndGoesWithTheOverlay)
{
    EditorWindow editor;
    const int peersBefore = juce::ComponentPeer::getNumPeers();
    {
        auto overlay = std::make_unique<BD_HelpOverlay>();
        overlay->setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (*overlay);
        overlay->addProvider (editor.button, 0, 3);
        overlay->start();

        auto* peer = overlay->tip.getPeer();
        ASSERT_NE (peer, nullptr);
        const int flags = peer->getStyleFlags();
        EXPECT_NE (flags & juce::ComponentPeer::windowIsTemporary, 0);
        EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresMouseClicks, 0);
        EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
        EXPECT_TRUE (overlay->tip.isAlwaysOnTop());
        // Framed with a transparent margin only where the desktop shows it;
        // this display has no compositing manager.
        EXPECT_EQ (overlay->tip.framed, juce::Desktop::canUseSemiTransparentWindows());
        EXPECT_EQ (overlay->tip.isOpaque(), !overlay->tip.framed);
        EXPECT_FALSE (overlay->tip.isVisible());
        bool self = true, children = true;
        overlay->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
        overlay->tip.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore + 1);

        // With the editor's window focused and the mouse on the button, the
        // overlay's own timer shows the tip beside it, which never takes the focus.
        editor.toFront (true);
        editor.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([&] { return editor.getPeer()->isFocused(); }));
        juce::Desktop::setMousePosition (editor.localPointToGlobal (juce::Point<int> (220, 120)));
        ASSERT_TRUE (pumpUntil ([&] { return overlay->tip.isVisible(); }));
        EXPECT_EQ (overlay->tip.title, "Help");
        EXPECT_EQ (overlay->tip.target, overlay->currentArea);
        EXPECT_EQ (overlay->tip.target.withPosition (0, 0), juce::Rectangle<int> (40, 40));
        // Side 3: the bubble starts 12 pixels right of the target.
        EXPECT_EQ (overlay->tip.getScreenBounds().getX() + overlay->tip.frameMargin(),
                   overlay->tip.target.getRight() + 12);
        EXPECT_FALSE (overlay->tip.getPeer()->isFocused());
        EXPECT_FALSE (overlay->tip.hasKeyboardFocus (true));

        // Moving off every item hides it on a later tick.
        juce::Desktop::setMousePosition (editor.localPointToGlobal (juce::Point<int> (500, 250)));
        EXPECT_TRUE (pumpUntil ([&] { return !overlay->tip.isVisible(); }));
    }
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore);
}

namespace
{
/** A top-level window standing in for a host's window. Override-redirect (as
    JUCE makes temporary windows): the window manager leaves it alone, so the
    X input focus moves only when the test moves it, however late the window
    manager is with earlier windows. */
struct HostWindow : juce::Component
{
    explicit HostWindow (juce::Rectangle<int> bounds)
    {
        setBounds (bounds);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~HostWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    ::Window window() const { return (::Window) (juce::pointer_sized_uint) getWindowHandle(); }
};

/** An editor in a child window of a host's window, as a plug-in host embeds
    one, with one help button. */
struct EmbeddedEditor : juce::Component
{
    explicit EmbeddedEditor (juce::Component& host)
    {
        button.title = "Help";
        button.description = "Click to toggle the help mode.";
        button.setHitTestPadding (0.0f, 0.0f);
        button.setBounds (200, 100, 40, 40);
        addAndMakeVisible (button);
        setBounds (0, 40, 544, 295); // in the host's window, below its own controls
        addToDesktop (0, host.getWindowHandle());
        setVisible (true);
    }

    ~EmbeddedEditor() override { removeFromDesktop(); }

    BD_Button button{{}};
};
} // namespace

// The X input focus is moved by the test itself (XSetInputFocus, as a window
// manager moves it) and read back from the X server before the tip is awaited.
TEST (HelpModeDisplay, TipShowsWhileTheHostWindowAroundTheEditorHasTheFocusAndHidesWhenAnotherWindowHasIt)
{
    XTestClient x;
    ASSERT_NE (x.display, nullptr);
    HostWindow host ({ 100, 100, 544, 335 });
    EmbeddedEditor editor (host);
    HostWindow other ({ 700, 100, 300, 200 });

    BD_HelpOverlay overlay;
    overlay.setBounds (editor.getLocalBounds());
    editor.addAndMakeVisible (overlay);
    overlay.addProvider (editor.button, 0, 3);
    overlay.start();
    const auto tipWindow = (::Window) (juce::pointer_sized_uint) overlay.tip.getWindowHandle();
    const auto editorWindow = (::Window) (juce::pointer_sized_uint) editor.getWindowHandle();

    // Only a viewable window can take the focus. The window manager hands the
    // focus on when the windows of earlier tests go: it has to be done with
    // that before the test moves the focus itself.
    ASSERT_TRUE (pumpUntil ([&] { return x.isViewable (host.window()) && x.isViewable (other.window()); }, 30000))
        << "awaited: both windows viewable; seen: host " << x.isViewable (host.window()) << ", other "
        << x.isViewable (other.window());
    ASSERT_TRUE (x.syncWithWindowManager()) << "awaited: the window manager's answer to a request";

    juce::Desktop::setMousePosition (editor.localPointToGlobal (juce::Point<int> (220, 120)));
    const auto focus = [&] (const HostWindow& window) {
        x.setFocus (window.window());
        return pumpUntil ([&] { return x.focusedWindow() == window.window(); }, 30000);
    };
    const auto tipShown = [&] { return overlay.tip.isVisible() && x.isViewable (tipWindow); };
    const auto seen = [&] {
        return "X input focus on " + x.describe (x.focusedWindow()) + " (host " + x.describe (host.window())
               + ", editor " + x.describe (editorWindow) + "), tip visible " + juce::String ((int) overlay.tip.isVisible())
               + ", tip window viewable " + juce::String ((int) x.isViewable (tipWindow));
    };

    // The host's window focused (its title bar or its own controls clicked
    // last): the editor's child window does not hold the focus itself, yet it
    // is the window the user works in.
    ASSERT_TRUE (focus (host)) << "awaited: the X input focus on the host's window; seen: " << seen();
    EXPECT_FALSE (editor.getPeer()->isFocused());
    EXPECT_TRUE (pumpUntil (tipShown, 30000)) << "awaited: the tip while the host's window has the focus; seen: "
                                              << seen();
    EXPECT_EQ (overlay.tip.title, "Help");

    // Another window focused: the tip goes, though the mouse stays on the
    // button, and it stays away while the overlay goes on ticking.
    ASSERT_TRUE (focus (other)) << "awaited: the X input focus on the other window; seen: " << seen();
    EXPECT_TRUE (pumpUntil ([&] { return !overlay.tip.isVisible(); }, 30000))
        << "awaited: no tip while another window has the focus; seen: " << seen();
    EXPECT_FALSE (MessagePump::holdsBeforeTimer ([&] { return overlay.tip.isVisible(); }, 250))
        << "the tip came back within the overlay's next ticks; seen: " << seen();

    // Back in the host's window, it shows again.
    ASSERT_TRUE (focus (host)) << "awaited: the X input focus on the host's window again; seen: " << seen();
    EXPECT_TRUE (pumpUntil (tipShown, 30000)) << "awaited: the tip with the host's window focused again; seen: "
                                              << seen();
}
