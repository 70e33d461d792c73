// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostKeys.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"
#include "TopLevelWindow.h"

#include <map>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The host's top-level window around `own`; 0 when `own` is a top-level
    window itself or the walk fails. Inside a trap. */
::Window hostAround (::Display* display, ::Window own)
{
    const auto host = TopLevelWindow::of (display, own).host();
    return host != own ? host : 0;
}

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
    auto* x = juce::X11Symbols::getInstance();
    auto* map = x->xGetModifierMapping (display);
    if (map == nullptr)
        return held;
    for (int index = 0; index < 8; ++index)
    {
        const auto mask = 1u << index;
        if ((state & mask) == 0 || mask == LockMask)
            continue;
        unsigned int keycode = 0;
        bool locks = false;
        for (int k = 0; k < map->max_keypermod; ++k)
        {
            const auto code = map->modifiermap[index * map->max_keypermod + k];
            if (code == 0)
                continue;
            const auto symbol = x->xkbKeycodeToKeysym (display, code, 0, 0);
            locks = locks || symbol == XK_Num_Lock || symbol == XK_Caps_Lock || symbol == XK_Scroll_Lock ||
                    symbol == XK_Shift_Lock;
            if (keycode == 0)
                keycode = code;
        }
        if (keycode != 0 && !locks)
            held.push_back ({keycode, mask});
    }
    x->xFreeModifiermap (map);
    return held;
}

//==============================================================================
/** Xlib's passive key grabs, which JUCE does not load. */
struct KeyGrabCalls
{
    decltype (&::XGrabKey) grab = nullptr;
    decltype (&::XUngrabKey) ungrab = nullptr;
};

const KeyGrabCalls& keyGrabCalls()
{
    // The library JUCE loaded: opening it again shares it.
    static juce::DynamicLibrary library ("libX11.so.6");
    static const KeyGrabCalls calls{reinterpret_cast<decltype (&::XGrabKey)> (library.getFunction ("XGrabKey")),
                                    reinterpret_cast<decltype (&::XUngrabKey)> (library.getFunction ("XUngrabKey"))};
    return calls;
}

/** A grab of Ctrl with letters on a host's window, for an editor's window. */
struct CtrlGrab
{
    ::Window own = 0;
    std::string letters;
};

/** The grabs this module holds, by the host's window: the last editor to
    grab a window holds it. */
std::map<::Window, CtrlGrab>& ctrlGrabs()
{
    static std::map<::Window, CtrlGrab> grabs;
    return grabs;
}

/** Grabs (or lets go of) Ctrl with each of `letters` and every combination
    of the other modifiers on `host`. Inside a trap. */
void setCtrlGrabs (::Display* display, ::Window host, const std::string& letters, bool grab)
{
    const auto& calls = keyGrabCalls();
    if (calls.grab == nullptr || calls.ungrab == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    constexpr unsigned int others[] = {ShiftMask, LockMask, Mod1Mask, Mod2Mask, Mod3Mask, Mod4Mask, Mod5Mask};
    for (const auto letter : letters)
    {
        const auto keycode = x->xKeysymToKeycode (display, (KeySym)(unsigned char)letter);
        if (keycode == 0)
            continue;
        for (unsigned int combination = 0; combination < (1u << std::size (others)); ++combination)
        {
            unsigned int modifiers = ControlMask;
            for (size_t i = 0; i < std::size (others); ++i)
                if ((combination & (1u << i)) != 0)
                    modifiers |= others[i];
            if (grab)
                calls.grab (display, keycode, modifiers, host, False, GrabModeAsync, GrabModeAsync);
            else
                calls.ungrab (display, keycode, modifiers, host);
        }
    }
}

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
unsigned long HostKeys::handOn (juce::ComponentPeer& peer, const KeyEvents::Event& key)
{
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0 || !key.isValid())
        return 0;

    const ScopedXErrorTrap trap (display);
    const auto host = hostAround (display, own);
    if (host == 0)
        return 0;

    const auto send = [&] (unsigned int keycode, bool down, unsigned int state)
    { sendKey (display, host, key, keycode, down, state); };

    if (!key.isDown)
    {
        send (key.keycode, false, key.state);
        return host;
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
    return host;
}

void HostKeys::handOnTo (unsigned long hostWindow, const KeyEvents::Event& key)
{
    auto* display = juceDisplay();
    if (display == nullptr || hostWindow == 0 || !key.isValid())
        return;
    const ScopedXErrorTrap trap (display);
    sendKey (display, (::Window)hostWindow, key, key.keycode, key.isDown, key.state);
}

bool HostKeys::giveFocusToHost (juce::ComponentPeer& peer)
{
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    ScopedXErrorTrap trap (display);
    ::Window focused = None;
    int revertTo = 0;
    x->xGetInputFocus (display, &focused, &revertTo);
    if (focused != own)
        return false;
    const auto host = hostAround (display, own);
    if (host == 0)
        return false;
    // At the server's present time, not the time of the click or key that
    // led here: the focus taken back was given to the editor's window at the
    // server's present time too (JUCE stamps its own requests with no user's
    // time, and a closing menu's window hands the focus back as it goes), so
    // any earlier time stamp would be ignored and the keys would stay with
    // the editor. It also makes a window manager's activation stamped with an
    // earlier time stale, so the routing makes no request while a dialog of
    // the editor's waits for that activation.
    x->xSetInputFocus (display, host, RevertToParent, CurrentTime);
    return !trap.failed();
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

void HostKeys::grabCtrlKeys (juce::ComponentPeer& peer, const char* letters)
{
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0 || letters == nullptr)
        return;

    const ScopedXErrorTrap trap (display);
    const auto host = hostAround (display, own);
    auto& grabs = ctrlGrabs();

    // What this window holds around a window it has left goes.
    for (auto it = grabs.begin(); it != grabs.end();)
    {
        if (it->second.own == own && it->first != host)
        {
            setCtrlGrabs (display, it->first, it->second.letters, false);
            KeyEvents::redirect (it->first, 0);
            it = grabs.erase (it);
        }
        else
        {
            ++it;
        }
    }
    if (host == 0)
        return;

    auto& grab = grabs[host];
    if (grab.own == own && grab.letters == letters)
        return;
    if (!grab.letters.empty())
        setCtrlGrabs (display, host, grab.letters, false);
    grab = {own, letters};
    setCtrlGrabs (display, host, grab.letters, true);
    KeyEvents::redirect (host, own);
}

void HostKeys::releaseCtrlKeys (unsigned long ownWindow)
{
    auto* display = juceDisplay();
    if (display == nullptr || ownWindow == 0)
        return;

    const ScopedXErrorTrap trap (display);
    auto& grabs = ctrlGrabs();
    for (auto it = grabs.begin(); it != grabs.end();)
    {
        if (it->second.own == (::Window)ownWindow)
        {
            setCtrlGrabs (display, it->first, it->second.letters, false);
            it = grabs.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

bool HostKeys::isEmbedded (juce::ComponentPeer& peer)
{
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0)
        return false;
    const ScopedXErrorTrap trap (display);
    return hostAround (display, own) != 0;
}
#else
unsigned long HostKeys::handOn (juce::ComponentPeer&, const KeyEvents::Event&)
{
    return 0;
}
void HostKeys::handOnTo (unsigned long, const KeyEvents::Event&) {}
bool HostKeys::giveFocusToHost (juce::ComponentPeer&)
{
    return false;
}
void HostKeys::selectKeys (juce::ComponentPeer&, bool) {}
void HostKeys::grabCtrlKeys (juce::ComponentPeer&, const char*) {}
void HostKeys::releaseCtrlKeys (unsigned long) {}
bool HostKeys::isEmbedded (juce::ComponentPeer&)
{
    return false;
}
#endif
