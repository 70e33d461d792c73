#include "BD_DialogWindow.h"
#include "SettingsRig.h"
#include "support/Await.h"

using namespace SettingsRig;

namespace
{
/** A stand-in for the editor: a desktop window the dialog follows. */
struct OwnerWindow
{
    OwnerWindow()
    {
        // The window fits the editor, which is larger than the dialogs: a
        // dialog centred over it stays on the screen wherever the window
        // manager puts the window (it may ignore the position asked for).
        editor.setSize (500, 300);
        window.setContentNonOwned (&editor, true);
        window.setTopLeftPosition (100, 100);
        window.setVisible (true);
    }

    ~OwnerWindow() { window.clearContentComponent(); }

    juce::DocumentWindow window{"Host", juce::Colours::darkgrey, 0, true};
    juce::Component editor;
};
} // namespace

TEST (BD_DialogWindow, OpensModalCentredOverItsOwnerOffTheTaskbarAndFollowsItsMoves)
{
    OwnerWindow host;
    juce::Component content;
    content.setSize (230, 180);
    ASSERT_TRUE (pumpUntil ([&] { return host.editor.isShowing(); }));

    ASSERT_TRUE (Await::placed (host.window));
    BD_DialogWindow dialog ("Settings", &content, &host.editor, 2.0f, nullptr);
    EXPECT_TRUE (dialog.isCurrentlyModal (false));
    EXPECT_TRUE (dialog.isAlwaysOnTop());
    EXPECT_EQ (dialog.getTitleBarHeight(), 52);
    EXPECT_EQ (dialog.getContentComponent(), &content);
    // Sized around the content: the title bar above it, a one-pixel border round both.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (1, 53, 230, 180));
    EXPECT_EQ (dialog.getWidth(), 232);
    EXPECT_EQ (dialog.getHeight(), 180 + 52 + 2);
    ASSERT_NE (dialog.getPeer(), nullptr);
    EXPECT_EQ (dialog.getPeer()->getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_EQ (dialog.getBounds().getCentre(), host.editor.getScreenBounds().getCentre())
        << "dialog at " << dialog.getBounds().toString() << ", owner at " << host.editor.getScreenBounds().toString()
        << ", its window at " << host.window.getBounds().toString();

    // The window manager places the dialog on its own first; then the dialog
    // moves as far as its owner does.
    ASSERT_TRUE (Await::placed (dialog));
    const auto start = dialog.getPosition();
    const auto ownerStart = host.editor.getScreenPosition();
    host.window.setTopLeftPosition (host.window.getX() + 40, host.window.getY());
    ASSERT_TRUE (Await::placed (host.window));
    ASSERT_NE (host.editor.getScreenPosition(), ownerStart);
    EXPECT_TRUE (Await::equals ("the dialog's move", [&] { return dialog.getPosition() - start; },
                                host.editor.getScreenPosition() - ownerStart));
}

TEST (BD_DialogWindow, CloseButtonEndsTheModalStateCallsBackAndOnlyHides)
{
    juce::Component content;
    content.setSize (200, 100);
    int closed = 0;
    auto dialog = std::make_unique<BD_DialogWindow> ("Shortcuts", &content, nullptr, 1.0f, [&] { ++closed; });
    EXPECT_TRUE (dialog->isCurrentlyModal (false));

    dialog->closeButtonPressed();
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (dialog->isVisible());
    EXPECT_FALSE (dialog->isCurrentlyModal (false));

    // Not owned: the content outlives the window.
    dialog.reset();
    EXPECT_EQ (content.getParentComponent(), nullptr);
}

TEST (BD_DialogWindow, HidesAndLeavesTheModalStateWhenItsOwnerStopsShowing)
{
    OwnerWindow host;
    juce::Component content;
    content.setSize (200, 100);
    ASSERT_TRUE (pumpUntil ([&] { return host.editor.isShowing(); }));

    int closed = 0;
    BD_DialogWindow dialog ("Settings", &content, &host.editor, 1.0f, [&] { ++closed; });
    host.window.setVisible (false);

    EXPECT_TRUE (Await::until ("the dialog hidden and no longer modal",
                               [&] { return !dialog.isVisible() && !dialog.isCurrentlyModal (false); }));
    EXPECT_EQ (closed, 0);
}

TEST (BD_DialogWindow, OwnedContentIsDeletedWithTheWindow)
{
    struct Tracked : juce::Component
    {
        explicit Tracked (bool& f) : flag (f) { setSize (100, 100); }
        ~Tracked() override { flag = true; }
        bool& flag;
    };
    bool deleted = false;
    auto* content = new Tracked (deleted);
    {
        BD_DialogWindow dialog ("Settings", content, nullptr, 1.0f, nullptr);
        dialog.setContentOwned (content, true);
        EXPECT_FALSE (deleted);
    }
    EXPECT_TRUE (deleted);
}
