#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Keeps the keys in a dialog's typing field: whenever the dialog's window
    gets the X keyboard focus and JUCE then has no focused component in the
    dialog (or only the window itself), the field takes the keyboard focus.
    The field is any component that the dialog's keys are for: a text field,
    or a panel that takes keys itself (the shortcut editor, which records the
    key typed on a slot the user has just clicked).

    JUCE gives a window's components the keys when it handles the window's
    focus-in event, and only if the window still holds the focus at that
    moment. On a busy machine the window manager may move the focus away and
    back while JUCE handles it: the window then holds the keys and JUCE never
    hands them on, so typing into a dialog that just opened goes nowhere
    (XKeyboardFocus tells more). So the dialog hears each focus-in event of
    its window for itself (as JUCE reads it, KeyEvents::Reader) and, once
    JUCE has handled it, looks: where JUCE has no focus in the dialog and the
    window holds the keys, it does what a click into the field would do. It
    asks the X server only then, never while nothing happens.

    Nothing changes while a modal component in front of the dialog blocks it,
    while another component of the dialog has the keys (a button the user
    tabbed to), or while the field is hidden, disabled or (a text field)
    read-only.

    Owned by the dialog (QBRDialog), which it must not outlive. Message thread
    only.
*/
class TypingFieldFocus
{
public:
    TypingFieldFocus (juce::Component& dialogWindow, juce::Component& field);
    ~TypingFieldFocus();

    /** Gives the field the keyboard focus when the dialog's window holds the
        X keyboard focus and JUCE has none in the dialog; true when it did. */
    bool check();

private:
    /** Whether JUCE's keyboard focus is on a component inside the dialog. */
    bool keysInside() const;

    struct FocusEvents;

    juce::Component& dialogWindow;
    juce::Component::SafePointer<juce::Component> field;
    std::unique_ptr<FocusEvents> focusEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypingFieldFocus)
};
