#pragma once

/**
    The X key events of the module's windows as the X server sent them.

    JUCE turns a key event into its own key code and modifiers, which lose what
    a host needs to see the same key: keypad + becomes the + of the main keys,
    keypad Enter becomes Return, a symbol typed with AltGr its base key, and
    the lock keys' state is gone. A key that goes on to the host is therefore
    sent from the event the X server delivered: its keycode, its state, its
    time. JUCE reads each event off its display connection (XNextEvent) and
    handles it at once, so the key event it read last is the one whose key
    JUCE is handing to the editor while it does: follow() keeps a copy of it.

    The same watch hands JUCE the keys a passive key grab of an editor catches
    on its host's window (HostKeys::grabCtrlKeys): JUCE knows no window of
    the host's, so such an event is addressed to the editor's own window
    before JUCE sees it.

    Reaches into JUCE 7.0.5: its table of Xlib functions (X11Symbols) and the
    order in which its event loop reads and handles events.

    Message thread only (JUCE reads its events there).
*/
namespace KeyEvents
{
/** A key event as the X server sent it. */
struct Event
{
    bool isDown = false;
    unsigned int keycode = 0; ///< 0: no event
    unsigned int state = 0;   ///< the modifier and button bits, the lock keys' included
    unsigned long time = 0;   ///< the server's time of the event
    bool synthetic = false;   ///< sent by another client (XSendEvent), not typed

    bool isValid() const { return keycode != 0; }
};

/** Starts following JUCE's reading of its events (again, after JUCE's window
    system was made anew); does nothing while JUCE has no display. */
void follow();

/** The key event JUCE is handling now: the event it read last, when that was
    a key event; an invalid Event otherwise. */
Event current();

/** Key events addressed to `hostWindow` (a window of another client's, which
    a passive grab of ours caught) go to `ownWindow` instead; 0 for `ownWindow`
    ends it. Window ids as the X server has them. */
void redirect (unsigned long hostWindow, unsigned long ownWindow);
} // namespace KeyEvents
