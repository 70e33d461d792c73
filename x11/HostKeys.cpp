// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostKeys.h"
#include "JuceX11.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ScopedXErrorTrap.h"
#include "TopLevelWindow.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The X key symbol JUCE made the key code from (as its own
    KeyPress::isKeyCurrentlyDown finds the key again). */
KeySym keySymOf (int code)
{
    constexpr int extended = 0x10000000; // JUCE's mark of a key code made from a special key's symbol
    if ((code & extended) != 0)
        return (KeySym)(0xff00 | (code & 0xff));
    if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey ||
        code == juce::KeyPress::backspaceKey)
        return (KeySym)(0xff00 | code);
    if (code > 0xff)
        return (KeySym)(0x01000000 | code); // a Unicode character's symbol
    return (KeySym)code;
}

/** The modifier keys held with a key: their symbols and state bits. */
struct Modifier
{
    KeySym symbol;
    unsigned int mask;
};

juce::Array<Modifier> modifiersOf (juce::ModifierKeys mods)
{
    juce::Array<Modifier> held;
    if (mods.isShiftDown())
        held.add ({XK_Shift_L, ShiftMask});
    if (mods.isCtrlDown())
        held.add ({XK_Control_L, ControlMask});
    if (mods.isAltDown())
        held.add ({XK_Alt_L, Mod1Mask});
    return held;
}

} // namespace
#endif

bool HostKeys::handOnToHostWindow (juce::ComponentPeer& peer, const juce::KeyPress& key, bool isDown)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    const auto own = windowOf (peer);
    if (display == nullptr || own == 0 || !key.isValid())
        return false;

    auto* x = juce::X11Symbols::getInstance();
    ScopedXErrorTrap trap (display);
    const auto top = TopLevelWindow::of (display, own);
    const auto host = top.host(), root = top.root;
    const auto keycode = x->xKeysymToKeycode (display, keySymOf (key.getKeyCode()));
    if (host == 0 || host == own || keycode == 0)
        return false;

    const auto send = [&] (unsigned int code, bool down, unsigned int state)
    {
        constexpr int keyPressEvent = 2; // X's KeyPress, whose name JUCE's KeyPress takes
        XEvent event{};
        auto& e = event.xkey;
        e.type = down ? keyPressEvent : KeyRelease;
        e.display = display;
        e.window = host;
        e.root = root;
        e.subwindow = None;
        e.time = CurrentTime;
        e.x = e.y = e.x_root = e.y_root = 1;
        e.state = state;
        e.keycode = code;
        e.same_screen = True;
        x->xSendEvent (display, host, True, down ? KeyPressMask : KeyReleaseMask, &event);
    };

    // The modifiers went down on the editor's window, not on the host's: a
    // host that follows them by their own key events (as JUCE's windows do)
    // hears them go down before the key and up after it.
    const auto held = modifiersOf (key.getModifiers());
    unsigned int state = 0;
    for (auto& m : held)
        state |= m.mask;
    if (!isDown)
    {
        send (keycode, false, state);
        return !trap.failed();
    }

    unsigned int down = 0;
    for (auto& m : held)
    {
        send (x->xKeysymToKeycode (display, m.symbol), true, down);
        down |= m.mask;
    }
    send (keycode, true, state);
    for (int i = held.size(); --i >= 0;)
    {
        send (x->xKeysymToKeycode (display, held[i].symbol), false, down);
        down &= ~held[i].mask;
    }
    return !trap.failed();
#else
    juce::ignoreUnused (peer, key, isDown);
    return false;
#endif
}
