#include "BD_DialogWindow.h"

#include "TypingFieldFocus.h"
#include "WindowPositions.h"

BD_DialogWindow::BD_DialogWindow (const juce::String& title, juce::Component* content, juce::Component* ownerComponent,
                                  float scale, std::function<void()> closeCallback)
    : juce::DocumentWindow (title, juce::Colour (0xFF202020), juce::DocumentWindow::closeButton, true),
      owner (ownerComponent), onClose (std::move (closeCallback))
{
    lookAndFeel.scale = scale;
    setLookAndFeel (&lookAndFeel);

    setUsingNativeTitleBar (false);
    setTitleBarHeight ((int)(26.0f * scale));

    setContentNonOwned (content, true);
    setResizable (false, false);
    // Also puts the window on the desktop again, now with this class's style
    // flags (the base constructor could only use its own).
    setDropShadowEnabled (true);
    setAlwaysOnTop (true);

    if (owner != nullptr)
    {
        centreAroundComponent (owner, getWidth(), getHeight());
        lastOwnerPosition = WindowPositions::screenPositionOf (*owner);
        startTimer (30);
    }
    else
    {
        centreWithSize (getWidth(), getHeight());
    }

    setVisible (true);
    enterModalState (false, nullptr, false);
    toFront (true);
    grabKeyboardFocus();

    // The shortcut editor records the key typed on the slot the user clicked:
    // it must hold the keys even when the window manager activates this window
    // after it asked for them.
    if (content != nullptr && content->getWantsKeyboardFocus())
        contentKeys = std::make_unique<TypingFieldFocus> (*this, *content);
}

BD_DialogWindow::~BD_DialogWindow()
{
    contentKeys.reset();
    exitModalState (0);
    stopTimer();
    // The content goes while the window is whole; then the look-and-feel, a
    // member, must be released before the base tears the window down.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void BD_DialogWindow::setDialogScale (float scale)
{
    lookAndFeel.scale = scale;
    setTitleBarHeight ((int) (26.0f * scale));
    repaint();
}

void BD_DialogWindow::closeButtonPressed()
{
    exitModalState (0);
    if (onClose)
        onClose();
    setVisible (false);
}

int BD_DialogWindow::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void BD_DialogWindow::timerCallback()
{
    if (owner == nullptr || !WindowPositions::isShowing (*owner))
    {
        if (isCurrentlyModal (false))
            exitModalState (0);
        setVisible (false);
        return;
    }

    const auto position = WindowPositions::screenPositionOf (*owner);
    if (position != lastOwnerPosition)
    {
        setTopLeftPosition (getPosition() + (position - lastOwnerPosition));
        lastOwnerPosition = position;
    }
}
