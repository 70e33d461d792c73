#include "QBRDialog.h"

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

    setVisible (true);
    if (modal)
        enterModalState (false, nullptr, false);
    initialFocus = firstTextField (overlay);
    if (initialFocus != nullptr)
    {
        toFront (true);
        activeWindowStatusChanged();
    }

    followComponent = follow;
    if (followComponent != nullptr)
    {
        lastFollowPosition = followComponent->getScreenPosition();
        startTimer (30);
    }
}

juce::TextEditor* QBRDialog::firstTextField (juce::Component& overlay)
{
    for (auto* child : overlay.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            if (field->isVisible() && field->isEnabled() && ! field->isReadOnly() && field->getWantsKeyboardFocus())
                return field;
    return nullptr;
}

void QBRDialog::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    // The name dialogs are for typing: the user expects the keys to land in
    // the field without clicking it first. Only once the window manager has
    // made the window active can a field of it take the keys.
    if (isActiveWindow() && initialFocus != nullptr && initialFocus->isShowing())
    {
        initialFocus->grabKeyboardFocus();
        initialFocus = nullptr;
    }
}

QBRDialog::~QBRDialog()
{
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
    if (followComponent == nullptr)
        return;

    const auto now = followComponent->getScreenPosition();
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
    auto flags = juce::DocumentWindow::getDesktopWindowStyleFlags();
    if (modal)
        flags &= ~juce::ComponentPeer::windowAppearsOnTaskbar;
    return flags;
}
