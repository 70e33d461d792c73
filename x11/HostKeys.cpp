// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostKeys.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"
#include "XlibCalls.h"

#include <map>
#include <string>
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
std::vector<HeldModifier> heldModifiers (::Display* display, unsigned int state)
{
    std::vector<HeldModifier> held;
    state &= ~KeyEvents::lockBits();
    auto* x = juce::X11Symbols::getInstance();
    auto* map = x->xGetModifierMapping (display);
    if (map == nullptr)
        return held;
    for (int index = 0; index < 8; ++index)
    {
        const auto mask = 1u << index;
        if ((state & mask) == 0)
            continue;
        for (int k = 0; k < map->max_keypermod; ++k)
            if (const auto code = map->modifiermap[index * map->max_keypermod + k]; code != 0)
            {
                held.push_back ({code, mask});
                break;
            }
    }
    x->xFreeModifiermap (map);
    return held;
}

//==============================================================================
/** Grabs (or lets go of) Ctrl with each of `letters` on `host`: Ctrl alone,
    in every state of the lock keys (their bits are part of a key's state),
    and with nothing else held beside it. Inside a trap.

    While such a grab holds the keyboard, the X server hands the module one
    key at a time (the keyboard's synchronous mode) and waits for it to let
    the next one through (letThrough): a modifier going up meanwhile, which
    the module passes on to the host, then reaches the host before the keys
    typed after the grab's letter, which go to the host straight. Otherwise a
    module that reads its events late (a busy machine) would pass Ctrl's
    release on after them, and the host would take them for keys typed with
    Ctrl (F12 for Ctrl+F12). */
void setCtrlGrabs (::Display* display, ::Window host, const std::string& letters, bool grab)
{
    const auto& calls = XlibCalls::get();
    if (calls.grabKey == nullptr || calls.ungrabKey == nullptr)
        return;
    const int keyboardMode = calls.allowEvents != nullptr ? GrabModeSync : GrabModeAsync;
    auto* x = juce::X11Symbols::getInstance();
    std::vector<unsigned int> locks;
    const auto lockBits = KeyEvents::lockBits();
    for (unsigned int bit = 1; bit <= Mod5Mask; bit <<= 1)
        if ((lockBits & bit) != 0)
            locks.push_back (bit);
    for (const auto letter : letters)
    {
        const auto keycode = x->xKeysymToKeycode (display, (KeySym) (unsigned char) letter);
        if (keycode == 0)
            continue;
        for (unsigned int combination = 0; combination < (1u << locks.size()); ++combination)
        {
            unsigned int modifiers = ControlMask;
            for (size_t i = 0; i < locks.size(); ++i)
                if ((combination & (1u << i)) != 0)
                    modifiers |= locks[i];
            if (grab)
                calls.grabKey (display, keycode, modifiers, host, False, GrabModeAsync, keyboardMode);
            else
                calls.ungrabKey (display, keycode, modifiers, host);
        }
    }
}

/** Lets the X server hand on the next key while a grab of setCtrlGrabs
    holds the keyboard (`thaw` false: it waits again after that key, unless
    the key ends the grab), or every key from now on (`thaw` true). Nothing
    when the module holds no such grab. */
void letThrough (::Display* display, bool thaw)
{
    if (const auto allow = XlibCalls::get().allowEvents; allow != nullptr)
    {
        allow (display, thaw ? AsyncKeyboard : SyncKeyboard, CurrentTime);
        juce::X11Symbols::getInstance()->xFlush (display);
    }
}

/** Whether the key of `keycode` is a modifier or lock key (Shift, Ctrl,
    Alt, AltGr, Super, Caps Lock, Num Lock...). */
bool isModifierKey (::Display* display, unsigned int keycode)
{
    const auto sym = juce::X11Symbols::getInstance()->xkbKeycodeToKeysym (display, (KeyCode) keycode, 0, 0);
    return IsModifierKey (sym);
}

//==============================================================================
/** The grabs the module holds, by the host's window (the last editor to
    grab a window holds it), and what they catch: a key event addressed to a
    grabbed host's window (JUCE knows no window of the host's) goes to the
    editor's own window before JUCE sees it. */
class CtrlGrabs final : private KeyEvents::Reader
{
public:
    struct Grab
    {
        ::Window own = 0;
        std::string letters;
    };

    static CtrlGrabs& instance()
    {
        static CtrlGrabs grabs;
        return grabs;
    }

    void grab (::Display* display, ::Window own, ::Window host, const std::string& letters)
    {
        release (display, own, host);
        if (host == 0)
            return;
        auto& g = grabs[host];
        if (g.own == own && g.letters == letters)
            return;
        if (!g.letters.empty())
            setCtrlGrabs (display, host, g.letters, false);
        g = {own, letters};
        setCtrlGrabs (display, host, letters, true);
        KeyEvents::addReader (*this);
    }

    /** Lets go of what `own` holds, but for its grab of `keep`. */
    void release (::Display* display, ::Window own, ::Window keep = 0)
    {
        for (auto it = grabs.begin(); it != grabs.end();)
        {
            if (it->second.own == own && it->first != keep)
            {
                setCtrlGrabs (display, it->first, it->second.letters, false);
                it = grabs.erase (it);
            }
            else
            {
                ++it;
            }
        }
        if (grabs.empty())
        {
            KeyEvents::removeReader (*this);
            // A grab that holds the keyboard now goes on without the
            // module's reader: the keys must not wait for it.
            letThrough (display, true);
        }
    }

private:
    void eventRead (_XEvent& e) override
    {
        auto& event = reinterpret_cast<XEvent&> (e);
        constexpr int keyPressEvent = 2; // X's KeyPress, whose name JUCE's KeyPress takes
        if (event.type != keyPressEvent && event.type != KeyRelease)
            return;
        auto& key = event.xkey;
        const auto found = grabs.find (key.window);
        if (found == grabs.end())
            return;

        // The grab holds the keyboard until its letter goes up, so that the
        // letter goes up here too: the host gets neither half of the key. A
        // modifier going down or up meanwhile (Ctrl let go before the C of
        // Ctrl+C) would never reach the host, which may follow the modifiers
        // by their own events, as JUCE does: it would take every later key
        // for one typed with Ctrl. It goes on there too. (The host's window
        // may be gone: the error comes back inside the trap around the
        // module's event handling.)
        if (isModifierKey (key.display, key.keycode))
        {
            auto copy = event;
            juce::X11Symbols::getInstance()->xSendEvent (key.display, key.window, False,
                                                         event.type == keyPressEvent ? KeyPressMask : KeyReleaseMask,
                                                         &copy);
        }

        key.window = found->second.own;
        key.subwindow = None;

        // The modifier passed on above is on its way: the next key may come.
        if (!key.send_event)
            letThrough (key.display, false);

        // The modifiers held with the key went down on the host's window:
        // JUCE, which follows them by their own key events, hears of them
        // from the key's state (as it does from a mouse event's).
        const auto keys =
            juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;
        int held = 0;
        held |= (key.state & ShiftMask) != 0 ? juce::ModifierKeys::shiftModifier : 0;
        held |= (key.state & ControlMask) != 0 ? juce::ModifierKeys::ctrlModifier : 0;
        held |= (key.state & Mod1Mask) != 0 ? juce::ModifierKeys::altModifier : 0;
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys::currentModifiers.withoutFlags (keys).withFlags (held);
    }

    std::map<::Window, Grab> grabs;
};

/** Sends a key event with `key`'s time to `host`. Inside a trap. */
void sendKey (::Display* display, ::Window host, const KeyEvents::Event& key, unsigned int keycode, bool down,
              unsigned int state)
{
    auto* x = juce::X11Symbols::getInstance();
    constexpr int keyPressEvent = 2; // X's KeyPress, whose name JUCE's KeyPress takes
    XEvent event{};
    auto& e = event.xkey;
    e.type = down ? keyPressEvent : KeyRelease;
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
    const auto held = heldModifiers (display, key.state);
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
    const ScopedXErrorTrap trap (display);
    CtrlGrabs::instance().grab (display, (::Window) ownWindow, (::Window) hostWindow, letters);
}

void HostKeys::releaseCtrlKeys (unsigned long ownWindow)
{
    auto* display = juceDisplay();
    if (display == nullptr || ownWindow == 0)
        return;
    const ScopedXErrorTrap trap (display);
    CtrlGrabs::instance().release (display, (::Window) ownWindow);
}
#else
void HostKeys::handOn (unsigned long, const KeyEvents::Event&) {}
void HostKeys::handOnTo (unsigned long, const KeyEvents::Event&) {}
void HostKeys::giveFocusTo (unsigned long) {}
void HostKeys::selectKeys (juce::ComponentPeer&, bool) {}
void HostKeys::grabCtrlKeys (unsigned long, unsigned long, const char*) {}
void HostKeys::releaseCtrlKeys (unsigned long) {}
#endif
