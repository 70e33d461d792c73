// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostKeys.h"
#include "JuceX11.h"

#include "GrabThread.h"
#include "ScopedXErrorTrap.h"

#include <vector>

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** A modifier held with a key: its key and its bit in the state. */
struct HeldModifier
{
    unsigned int keycode, mask;
};

/** The modifiers in `state` that are held rather than locked (Shift,
    Control, Alt, AltGr and the like; not Caps Lock or Num Lock), each with a
    key that gives it. */
std::vector<HeldModifier> heldModifiers (unsigned int state)
{
    std::vector<HeldModifier> held;
    const auto map = KeyEvents::modifierMap();
    state &= ~map.lockBits;
    for (int index = 0; index < 8; ++index)
        if (const auto mask = 1u << index; (state & mask) != 0 && map.keyOf[index] != 0)
            held.push_back ({map.keyOf[index], mask});
    return held;
}

//==============================================================================
/** The keys the module's grabs catch, as JUCE reads them: the grab thread
    sends each to the editor's window (GrabThread), so they come as keys
    another client sent. Those it sent are keys as typed: they are marked so
    before JUCE sees them, and JUCE, which follows the modifiers by their own
    key events, hears of the modifiers held with them (Ctrl went down on the
    host's window) from the key's state, as it does from a mouse event's. */
struct GrabbedKeys final : KeyEvents::Reader
{
    static GrabbedKeys& instance()
    {
        static GrabbedKeys keys;
        return keys;
    }

    void eventRead (_XEvent& e) override
    {
        const auto key = KeyEvents::read (e);
        if (!key.isValid() || !key.synthetic)
            return;
        auto& event = reinterpret_cast<XEvent&> (e).xkey;
        if (!GrabThread::instance().handedOn (event.window, key.isDown, key.keycode, key.time))
            return;
        event.send_event = False;
        const auto keys =
            juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys::currentModifiers.withoutFlags (keys).withFlags (KeyEvents::modifierFlags (key.state));
    }
};

/** Ctrl with each of `letters`, to grab on a host's window: Ctrl alone, in
    every state of the lock keys (their bits are part of a key's state), and
    with nothing else held beside it. */
GrabThread::Grab ctrlKeys (::Display* display, ::Window own, ::Window host, const char* letters)
{
    const auto map = KeyEvents::modifierMap();
    std::vector<unsigned int> locks;
    for (unsigned int bit = 1; bit <= Mod5Mask; bit <<= 1)
        if ((map.lockBits & bit) != 0)
            locks.push_back (bit);

    GrabThread::Grab grab;
    grab.own = own;
    grab.host = host;
    grab.modifierKeys = map.keys;
    auto* x = juce::X11Symbols::getInstance();
    for (const auto* letter = letters; *letter != 0; ++letter)
    {
        const auto keycode = x->xKeysymToKeycode (display, (KeySym) (unsigned char) *letter);
        if (keycode == 0)
            continue;
        for (unsigned int combination = 0; combination < (1u << locks.size()); ++combination)
        {
            unsigned int modifiers = ControlMask;
            for (size_t i = 0; i < locks.size(); ++i)
                if ((combination & (1u << i)) != 0)
                    modifiers |= locks[i];
            grab.keys.push_back ({(unsigned char) keycode, (unsigned short) modifiers});
        }
    }
    return grab;
}

/** Sends a key event with `key`'s time to `host`. Inside a trap. */
void sendKey (::Display* display, ::Window host, const KeyEvents::Event& key, unsigned int keycode, bool down,
              unsigned int state)
{
    auto* x = juce::X11Symbols::getInstance();
    XEvent event{};
    auto& e = event.xkey;
    e.type = down ? KeyEvents::xKeyPress : KeyRelease;
    e.display = display;
    e.window = host;
    e.root = x->xDefaultRootWindow (display);
    e.subwindow = None;
    e.time = key.time;
    e.x = e.y = e.x_root = e.y_root = 1;
    e.state = state;
    e.keycode = keycode;
    e.same_screen = True;
    x->xSendEvent (display, host, True, down ? KeyPressMask : KeyReleaseMask, &event);
}
} // namespace

//==============================================================================
void HostKeys::handOn (unsigned long hostWindow, const KeyEvents::Event& key)
{
    auto* display = juceDisplay();
    if (display == nullptr || hostWindow == 0 || !key.isValid())
        return;

    const ScopedXErrorTrap trap (display);
    const auto host = (::Window) hostWindow;
    const auto send = [&] (unsigned int keycode, bool down, unsigned int state)
    { sendKey (display, host, key, keycode, down, state); };

    if (!key.isDown)
    {
        send (key.keycode, false, key.state);
        return;
    }

    // The modifiers went down on the editor's window, not on the host's: a
    // host that follows them by their own key events (as JUCE's windows do)
    // hears them go down before the key and up after it. A key event's state
    // is the state before it: a modifier's own bit comes with the events
    // after its press, and with its release.
    const auto held = heldModifiers (key.state);
    auto state = key.state;
    for (auto& m : held)
        state &= ~m.mask;
    for (auto& m : held)
    {
        send (m.keycode, true, state);
        state |= m.mask;
    }
    send (key.keycode, true, key.state);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
    {
        send (m->keycode, false, state);
        state &= ~m->mask;
    }
}

void HostKeys::handOnTo (unsigned long hostWindow, const KeyEvents::Event& key)
{
    auto* display = juceDisplay();
    if (display == nullptr || hostWindow == 0 || !key.isValid())
        return;
    const ScopedXErrorTrap trap (display);
    sendKey (display, (::Window) hostWindow, key, key.keycode, key.isDown, key.state);
}

void HostKeys::giveFocusTo (unsigned long hostWindow)
{
    auto* display = juceDisplay();
    if (display == nullptr || hostWindow == 0)
        return;
    const ScopedXErrorTrap trap (display);
    // At the server's present time, not the time of the click or key that
    // led here: the focus taken back was given to the editor's window at the
    // server's present time too (JUCE stamps its own requests with no user's
    // time, and a closing menu's window hands the focus back as it goes), so
    // any earlier time stamp would be ignored and the keys would stay with
    // the editor. It also makes a window manager's activation stamped with an
    // earlier time stale, so the routing makes no request while a dialog of
    // the editor's waits for that activation.
    juce::X11Symbols::getInstance()->xSetInputFocus (display, (::Window) hostWindow, RevertToParent, CurrentTime);
}

void HostKeys::selectKeys (juce::ComponentPeer& peer, bool select)
{
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0)
        return;

    auto* x = juce::X11Symbols::getInstance();
    const ScopedXErrorTrap trap (display);
    XWindowAttributes attributes{};
    if (x->xGetWindowAttributes (display, own, &attributes) == 0)
        return;
    const long keys = KeyPressMask | KeyReleaseMask;
    const auto mask = select ? attributes.your_event_mask | keys : attributes.your_event_mask & ~keys;
    if (mask != attributes.your_event_mask)
        x->xSelectInput (display, own, mask);
}

void HostKeys::grabCtrlKeys (unsigned long ownWindow, unsigned long hostWindow, const char* letters)
{
    auto* display = juceDisplay();
    if (display == nullptr || ownWindow == 0 || letters == nullptr)
        return;
    if (hostWindow == 0)
    {
        releaseCtrlKeys (ownWindow);
        return;
    }
    // Read here, where JUCE's connection is at hand: keycodes and the
    // modifier map are the server's, the same on every connection.
    KeyEvents::addReader (GrabbedKeys::instance());
    GrabThread::instance().grab (ctrlKeys (display, (::Window) ownWindow, (::Window) hostWindow, letters),
                                 DisplayString (display));
}

void HostKeys::releaseCtrlKeys (unsigned long ownWindow)
{
    if (ownWindow != 0)
        GrabThread::instance().release (ownWindow);
}
#else
void HostKeys::handOn (unsigned long, const KeyEvents::Event&) {}
void HostKeys::handOnTo (unsigned long, const KeyEvents::Event&) {}
void HostKeys::giveFocusTo (unsigned long) {}
void HostKeys::selectKeys (juce::ComponentPeer&, bool) {}
void HostKeys::grabCtrlKeys (unsigned long, unsigned long, const char*) {}
void HostKeys::releaseCtrlKeys (unsigned long) {}
#endif
