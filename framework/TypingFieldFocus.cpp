// The X11 declarations of JUCE's window system: the focus events of the
// dialog's window. This file asks for them before anything includes the
// module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "TypingFieldFocus.h"
#include "JuceX11.h"

#include "KeyEvents.h"
#include "QueuedWindowEvents.h"
#include "XKeyboardFocus.h"

/** Hears the focus come to the dialog's window, and looks once JUCE has
    handled that. */
struct TypingFieldFocus::FocusEvents final : private KeyEvents::Reader, private juce::AsyncUpdater
{
    explicit FocusEvents (TypingFieldFocus& f) : owner (f)
    {
        KeyEvents::addReader (*this);
        // The focus may have come before the dialog made this.
        triggerAsyncUpdate();
    }

    ~FocusEvents() override
    {
        cancelPendingUpdate();
        KeyEvents::removeReader (*this);
    }

    void eventRead (_XEvent& e) override
    {
#if JUCE_LINUX || JUCE_BSD
        const auto& event = reinterpret_cast<const XEvent&> (e);
        auto* peer = owner.dialogWindow.getPeer();
        if (event.type == FocusIn && peer != nullptr && event.xfocus.window == windowOf (*peer))
            triggerAsyncUpdate();
#else
        juce::ignoreUnused (e);
#endif
    }

    void handleAsyncUpdate() override
    {
        if (owner.keysInside())
            return; // the usual state: nothing to ask the server

        // The question of the server reads what came in meanwhile into
        // Xlib's queue, where JUCE would not hear of it until some other
        // event of its windows arrives: it is handed to JUCE last, as JUCE's
        // handlers may delete the dialog, and this with it.
        owner.check();
        QueuedWindowEvents::dispatch();
    }

    TypingFieldFocus& owner;
};

TypingFieldFocus::TypingFieldFocus (juce::Component& window, juce::Component& typingField)
    : dialogWindow (window), field (&typingField), focusEvents (std::make_unique<FocusEvents> (*this))
{
}

TypingFieldFocus::~TypingFieldFocus() = default;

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
    if (peer == nullptr || field == nullptr || !field->isShowing() || !field->isEnabled())
        return false;
    if (auto* text = dynamic_cast<juce::TextEditor*> (field.getComponent()); text != nullptr && text->isReadOnly())
        return false;
    if (keysInside() || dialogWindow.isCurrentlyBlockedByAnotherModalComponent() || !XKeyboardFocus::isIn (*peer))
        return false;

    field->grabKeyboardFocus();
    return field != nullptr && field->hasKeyboardFocus (false);
}
