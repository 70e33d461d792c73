#pragma once

#include "KeyEvents.h"

// Declared only: JUCE's types are all this needs.
namespace juce
{
class ComponentPeer;
} // namespace juce

/**
    The X side of an editor's keys and its host's window: the host's
    top-level window around the editor's window (the one the window manager
    manages, HostWindowWatch finds it), which gets the keys the editor has no
    use for.

    The keys reach a host as typed when the X server delivers them to the
    host's window itself: every toolkit reads its own input so (GTK 3 through
    XInput 2, which ignores key events other clients send), and each key keeps
    its keycode, modifiers, lock keys and time. So the editor gives the X
    keyboard focus back to the host's window when it has no use for the keys
    (giveFocusTo) and does not select key events on its window meanwhile
    (selectKeys), so that keys pressed with the pointer over it pass on to the
    windows around it. The few keys it does use then (copy and paste) it
    catches with passive grabs on the host's window while the pointer is in
    its window (grabCtrlKeys): this is the one place that asks for those
    grabs, which the module's grab thread holds and hands on to the editor's
    window (GrabThread), and that tells JUCE their keys are keys as typed.
    Only a key that reached the editor's window and that nothing in the
    editor used is sent on (handOn), as an event of ours, which is all X
    offers once a key has been delivered.

    Every request about a window of the host's on JUCE's connection is made
    inside a ScopedXErrorTrap: the host may destroy it at any moment. Message
    thread only. Without an X display nothing happens.
*/
namespace HostKeys
{
/** Sends the key `event` (as the X server sent it to the editor's window) on
    to `hostWindow` with the same keycode, state and time; going down, with
    the modifiers in its state going down before it and up after it, for a
    host that follows them by their own key events. Nothing tells whether the
    host took it: some toolkits ignore keys sent by another client. */
void handOn (unsigned long hostWindow, const KeyEvents::Event& event);

/** Sends `event` to `hostWindow` as it is: the going up of a key handed on
    there, also once the editor's window is gone. */
void handOnTo (unsigned long hostWindow, const KeyEvents::Event& event);

/** Gives the X keyboard focus to `hostWindow`, at the server's present time. */
void giveFocusTo (unsigned long hostWindow);

/** Whether the peer's window selects key events: while it does not, the X
    server passes keys pressed over it on to the windows around it, the
    host's. JUCE selects them when it makes the window. */
void selectKeys (juce::ComponentPeer& peer, bool select);

/** The letters in `letters` (lower case, "cv" say) pressed with Ctrl alone
    (Caps Lock and Num Lock on or off) while `hostWindow` or a window inside
    it has the keyboard focus reach `ownWindow` instead of the host's window,
    as keys typed there, whatever the message thread is busy with meanwhile;
    so do the keys pressed before such a letter goes up. With another
    modifier beside Ctrl (Shift, Alt, Super, AltGr) they stay the host's. A
    host's own grab of the same key wins. A window grabs for one host window
    at a time: grabbing for another lets go of the first. The grab is made a
    moment later, on the grab thread. */
void grabCtrlKeys (unsigned long ownWindow, unsigned long hostWindow, const char* letters);

/** Gives back every key grabbed for `ownWindow` (also once it is gone), and
    lets the keyboard go should one of them hold it. */
void releaseCtrlKeys (unsigned long ownWindow);
} // namespace HostKeys
