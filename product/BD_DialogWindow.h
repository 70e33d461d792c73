#pragma once

#include "LookAndFeelOverlay.h"

#include <functional>
#include <memory>

class TypingFieldFocus;

/**
    The brand's small modal dialog window: a desktop window with a close button
    only, always on top, not on the taskbar, that floats over the editor and
    moves with it (it looks at the owner's screen position every 30 ms). When the
    owner stops showing (the host closed the editor) the window leaves its modal
    state and hides.

    Content that takes keys itself (it wants the keyboard focus) gets them
    whenever the window does: a window manager on a busy machine may activate
    the window only after the content has asked for the keys (JUCE drops that
    request) and JUCE then keeps them on the window, where nothing uses them.

    The content is shown, not owned; an opener that wants the window to delete
    it hands it over with setContentOwned (content, true). The close button hides
    the window (it is not deleted): its holder deletes it. Message thread only.
*/
class BD_DialogWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    /** Builds the window, puts it on the desktop centred over `owner` (or the
        screen when there is none), shows it and makes it modal. */
    BD_DialogWindow (const juce::String& title, juce::Component* content, juce::Component* owner, float scale,
                     std::function<void()> onClose);
    ~BD_DialogWindow() override;

    /** Leaves the modal state, calls onClose, hides the window. */
    void closeButtonPressed() override;
    int getDesktopWindowStyleFlags() const override;

    /** Title bar and look follow a new dialog scale; the caller resizes. */
    void setDialogScale (float scale);

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> owner;
    juce::Point<int> lastOwnerPosition;
    std::function<void()> onClose;
    LookAndFeelOverlay lookAndFeel;
    std::unique_ptr<TypingFieldFocus> contentKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_DialogWindow)
};
