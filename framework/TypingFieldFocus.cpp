#include "TypingFieldFocus.h"

#include "QueuedWindowEvents.h"
#include "XKeyboardFocus.h"

TypingFieldFocus::TypingFieldFocus (juce::Component& window, juce::TextEditor& typingField)
    : dialogWindow (window), field (&typingField)
{
    startTimer (intervalMs);
}

TypingFieldFocus::~TypingFieldFocus()
{
    stopTimer();
}

bool TypingFieldFocus::keysInside() const
{
    // The window itself holding JUCE's focus is not the keys inside: it hands
    // them to the field when it gains them, and holds them only when that
    // hand-over found the X focus gone for an instant.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && focused != &dialogWindow && dialogWindow.isParentOf (focused);
}

bool TypingFieldFocus::check()
{
    auto* peer = dialogWindow.getPeer();
    if (peer == nullptr || field == nullptr || !field->isShowing() || !field->isEnabled() || field->isReadOnly())
        return false;
    if (keysInside() || dialogWindow.isCurrentlyBlockedByAnotherModalComponent() || !XKeyboardFocus::isIn (*peer))
        return false;

    field->grabKeyboardFocus();
    return field != nullptr && field->hasKeyboardFocus (false);
}

void TypingFieldFocus::timerCallback()
{
    if (keysInside())
        return; // the usual state: nothing to ask the server

    // JUCE first hears what waits for it in Xlib's queue, where a question of
    // the server asked on the message thread may have read the window's
    // focus-in: its own handling then gives the field the keys. JUCE's
    // handlers may delete the dialog, and this with it.
    const juce::Component::SafePointer<juce::Component> window (&dialogWindow);
    QueuedWindowEvents::dispatch();
    if (window == nullptr)
        return;

    check();
    // The question itself reads what came in meanwhile into that queue. Last,
    // for the same reason as above.
    QueuedWindowEvents::dispatch();
}
