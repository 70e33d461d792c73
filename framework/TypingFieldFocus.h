#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the keys in a dialog's typing field: whenever the dialog's window
    holds the X keyboard focus and JUCE has no focused component in the
    dialog (or only the window itself), the field takes the keyboard focus.

    JUCE gives a window's components the keys when it handles the window's
    focus-in event, and only if the window still holds the focus at that
    moment. On a busy machine the window manager may move the focus away and
    back while JUCE handles it: the window then holds the keys and JUCE never
    hands them on, so typing into a dialog that just opened goes nowhere
    (XKeyboardFocus tells more). And a question of the X server asked on the
    message thread may read the focus-in into Xlib's queue, where JUCE does
    not hear of it until some other event of its windows arrives
    (QueuedWindowEvents). So the dialog looks for itself, on a timer while the
    field is there: while JUCE has no focus in the dialog, it first hands JUCE
    what waits in that queue, then asks the X server and, where the window
    holds the keys, does what a click into the field would do. While JUCE has
    the focus in the dialog a tick costs nothing but that look.

    Nothing changes while a modal component in front of the dialog blocks it,
    while another component of the dialog has the keys (a button the user
    tabbed to), or while the field is hidden, disabled or read-only.

    Owned by the dialog (QBRDialog), which it must not outlive. Message thread
    only.
*/
class TypingFieldFocus : private juce::Timer
{
public:
    TypingFieldFocus (juce::Component& dialogWindow, juce::TextEditor& field);
    ~TypingFieldFocus() override;

    /** Gives the field the keyboard focus when the dialog's window holds the
        X keyboard focus and JUCE has none in the dialog; true when it did. */
    bool check();

    /** How often the timer looks. */
    static constexpr int intervalMs = 50;

private:
    /** Whether JUCE's keyboard focus is on a component inside the dialog. */
    bool keysInside() const;
    void timerCallback() override;

    juce::Component& dialogWindow;
    juce::Component::SafePointer<juce::TextEditor> field;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypingFieldFocus)
};
