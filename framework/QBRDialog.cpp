#include "QBRDialog.h"

#include "TypingFieldFocus.h"
#include "WindowPositions.h"

QBRDialog::QBRDialog (const juce::String& title, WindowOverlay& overlay, float newScale, bool resizable,
                      juce::String windowState, bool isModal, juce::Component* follow)
    : juce::DocumentWindow (title, juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, true)
{
    modal = isModal;
    setResizable (false, false);

    scale = newScale;
    dialogLookAndFeel.scale = newScale;
    setTitleBarHeight ((int) (30.5f * scale));
    resized();

    overlay.setScale (scale);
    overlay.setBufferedToImage (false);

    setLookAndFeel (&dialogLookAndFeel);
    setTitleBarTextCentred (false);
    setUsingNativeTitleBar (false);

    setContentOwned (&overlay, true);

    setResizable (resizable, false);
    if (resizable)
    {
        const auto total = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        setResizeLimits ((int) (400.5f * scale), (int) (260.5f * scale), total.getWidth(), total.getHeight());
    }

    setDropShadowEnabled (true);
    setOpaque (true);
    setRepaintsOnMouseActivity (false);
    setAlwaysOnTop (true);

    if (windowState.isNotEmpty())
        restoreWindowStateFromString (windowState);
    else
        centreWithSize (getWidth(), getHeight());

    // The name dialogs are for typing: their field is known before the window
    // shows, as the window may get the keys the moment it does (a window
    // manager that maps it at once, or no window manager at all).
    if (overlay.typingField != nullptr && overlay.typingField->isVisible() && ! overlay.typingField->isReadOnly())
        typingField = overlay.typingField;

    setVisible (true);
    if (modal)
        enterModalState (false, nullptr, false);
    // Asks to be the active window. A window manager busy elsewhere hears the
    // request after it has mapped the window (the X server keeps the order).
    if (typingField != nullptr)
    {
        toFront (true);
        typingFieldFocus = std::make_unique<TypingFieldFocus> (*this, *typingField);
    }

    followComponent = follow;
    if (followComponent != nullptr)
    {
        lastFollowPosition = WindowPositions::screenPositionOf (*followComponent);
        startTimer (30);
    }
}

void QBRDialog::focusGained (FocusChangeType cause)
{
    juce::DocumentWindow::focusGained (cause);
    // The name dialogs are for typing: whenever the window gets the keys, its
    // name field takes them, so the user can type at once without clicking
    // into the field first.
    if (typingField != nullptr && typingField->isShowing() && typingField->isEnabled())
        typingField->grabKeyboardFocus();
}

QBRDialog::~QBRDialog()
{
    typingFieldFocus.reset();
    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
    // The overlay goes while the dialog's look-and-feel it may inherit still exists.
    clearContentComponent();
}

void QBRDialog::setScale (float s)
{
    if (s == scale)
        return;

    scale = s;
    dialogLookAndFeel.scale = s;
    setTitleBarHeight ((int) (30.5f * scale));
    resized();
}

void QBRDialog::timerCallback()
{
    const auto now = WindowPositions::screenPositionOf (*followComponent);
    if (now != lastFollowPosition)
    {
        setTopLeftPosition (getPosition() + (now - lastFollowPosition));
        lastFollowPosition = now;
    }
}

void QBRDialog::closeButtonPressed()
{
    listeners.callChecked (juce::Component::BailOutChecker (this),
                           [this] (Listener& l) { l.qbrDialogClosed (this); });
}

int QBRDialog::getDesktopWindowStyleFlags() const
{
    auto windowFlags = juce::DocumentWindow::getDesktopWindowStyleFlags();
    if (modal)
        windowFlags &= ~juce::ComponentPeer::windowAppearsOnTaskbar;
    return windowFlags;
}
