#pragma once

#include <bitset>

// Declared only: Xlib's event, which a reader gets.
union _XEvent;

/**
    The X events of the module's windows as JUCE reads them off its
    connection, and the key events among them as the X server sent them.

    JUCE turns a key event into its own key code and modifiers, which lose what
    a host needs to see the same key: keypad + becomes the + of the main keys,
    keypad Enter becomes Return, a symbol typed with AltGr its base key, and
    the lock keys' state is gone. A key that goes on to the host is therefore
    sent from the event the X server delivered: its keycode, its state, its
    time. JUCE reads each event off its display connection (XNextEvent) and
    handles it at once, so the key event it read last is the one whose key
    JUCE is handing to the editor while it does: follow() keeps a copy of it.

    The same watch lets the module's own readers see every event before JUCE
    handles it: an event about a window JUCE does not know (a host's window
    the module watches) JUCE leaves alone, and a reader may change one before
    JUCE handles it (a key that the module's grab thread sent to the editor's
    window is marked as typed, HostKeys).

    Reaches into JUCE 7.0.5: its table of Xlib functions (X11Symbols) and the
    order in which its event loop reads and handles events.

    Message thread only (JUCE reads its events there).
*/
namespace KeyEvents
{
/** X's KeyPress event type, whose name JUCE's KeyPress takes. */
constexpr int xKeyPress = 2;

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

/** The key event in `event`; an invalid Event when it is no key event. */
Event read (const _XEvent& event);

/** The modifiers JUCE's keys carry (Shift, Ctrl, Alt) held in a key event's
    `state`, as JUCE's flags (juce::ModifierKeys). */
int modifierFlags (unsigned int state);

/** The keyboard's modifier map as the X server has it now (one request). */
struct ModifierMap
{
    /** The bits lock keys give (Caps Lock's, Num Lock's, Scroll Lock's):
        locked, not held with a key. */
    unsigned int lockBits = 0;

    /** A key that gives each bit of the state (Shift, Lock, Control, Mod1 to
        Mod5), 0 for none. */
    unsigned int keyOf[8] = {};

    /** Every key that gives a bit of the state. */
    std::bitset<256> keys;
};

/** The modifier map; an empty one without an X display. */
ModifierMap modifierMap();

/** Hears every event JUCE reads, before JUCE handles it. */
struct Reader
{
    virtual ~Reader() = default;

    /** `event` may be changed: JUCE handles it as it is left. Requests made
        here reach the server before any JUCE makes handling the event. */
    virtual void eventRead (_XEvent& event) = 0;
};

/** Starts following JUCE's reading of its events (again, after JUCE's window
    system was made anew); does nothing before JUCE has loaded Xlib, nor
    while something else watches JUCE's reading (it follows that watch's
    end). */
void follow();

/** The key event JUCE is handling now: the event it read last, when that was
    a key event; an invalid Event otherwise. */
Event current();

/** The modifier bits of the X server's key state that lock keys give
    (modifierMap().lockBits); 0 without an X display. */
unsigned int lockBits();

/** Whether the key JUCE is handling now is an X key event (current()) typed
    with a modifier held beside Ctrl that JUCE's own key leaves out (Super,
    Hyper, AltGr), lock keys aside. */
bool heldBesideCtrl();

/** `reader` hears the events from now on (in the order readers were added),
    until it is removed; a reader may add or remove readers as it hears one. */
void addReader (Reader& reader);
void removeReader (Reader& reader);
} // namespace KeyEvents
