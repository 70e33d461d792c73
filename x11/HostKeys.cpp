// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostKeys.h"
#include "JuceX11.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ScopedXErrorTrap.h"

namespace
{
/** How many keys are being delivered (one inside another when a component's
    key handling runs the message loop). */
int deliveries = 0;

/** The codes of keys whose going down the editor took: their going up is its
    too. Letters in upper case: Shift may go up first. */
juce::Array<int> keysTaken;

int takenCode (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}

struct ScopedDelivery
{
    ScopedDelivery() { ++deliveries; }
    ~ScopedDelivery() { --deliveries; }
};

/** Where a delivered key starts: the component of the editor that has the
    keys or had them last, else the editor; a modal component (an open menu, a
    value box) takes the keys for itself, as in JUCE's windows. */
juce::Component* keyTarget (juce::Component& editor)
{
    auto* target = juce::Component::getCurrentlyFocusedComponent();
    if (target == nullptr || !editor.isParentOf (target))
    {
        auto* peer = editor.getPeer();
        target = peer != nullptr ? peer->getLastFocusedSubcomponent() : nullptr;
        if (target == nullptr || !editor.isParentOf (target))
            target = &editor;
    }
    if (target->isCurrentlyBlockedByAnotherModalComponent())
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            target = modal;
    return target;
}

/** Runs `use` on the target and then on each of its parents up to the editor
    (or, for a modal target outside the editor, up to its own top), until one
    uses the key or goes away. */
/** Where the key being delivered started (while it is). */
juce::Component* startedAt = nullptr;

template <typename Use> bool walk (juce::Component& editor, Use&& use)
{
    const ScopedDelivery delivery;
    auto* target = keyTarget (editor);
    const juce::ScopedValueSetter<juce::Component*> start (startedAt, target);
    const bool inEditor = target == &editor || editor.isParentOf (target);
    for (auto* c = target; c != nullptr; c = c->getParentComponent())
    {
        const juce::WeakReference<juce::Component> alive (c);
        if (use (*c))
            return true;
        if (alive == nullptr || (inEditor && c == &editor))
            return false;
    }
    return false;
}
} // namespace

bool HostKeys::isDelivering()
{
    return deliveries > 0;
}

bool HostKeys::startedInside (const juce::Component& component)
{
    return startedAt != nullptr && (startedAt == &component || component.isParentOf (startedAt));
}

bool HostKeys::deliver (juce::Component& editor, const juce::KeyPress& key)
{
    if (!key.isValid() || !walk (editor, [&key] (juce::Component& c) { return c.keyPressed (key); }))
        return false;
    keysTaken.addIfNotAlreadyThere (takenCode (key));
    return true;
}

bool HostKeys::release (juce::Component& editor, const juce::KeyPress& key)
{
    const bool used = walk (editor, [] (juce::Component& c) { return c.keyStateChanged (false); });
    if (!key.isValid())
        return used;
    const bool taken = keysTaken.contains (takenCode (key));
    keysTaken.removeFirstMatchingValue (takenCode (key));
    return used || taken;
}

juce::KeyPress HostKeys::fromViewKey (int character, int virtualKey, int modifiers)
{
    using namespace View;
    int flags = 0;
    if ((modifiers & shiftKey) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((modifiers & alternateKey) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((modifiers & (commandKey | controlKey)) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    const juce::ModifierKeys mods (flags);

    // A character the key types: its code, as JUCE's windows report it.
    if (character >= 0x20 && character != 0x7f)
        return juce::KeyPress (character, mods, (juce::juce_wchar)character);

    struct Named
    {
        int virtualKey, code;
    };
    static const Named named[] = {
        {back, juce::KeyPress::backspaceKey},   {tab, juce::KeyPress::tabKey},
        {returnKey, juce::KeyPress::returnKey}, {enter, juce::KeyPress::returnKey},
        {escape, juce::KeyPress::escapeKey},    {space, juce::KeyPress::spaceKey},
        {end, juce::KeyPress::endKey},          {home, juce::KeyPress::homeKey},
        {left, juce::KeyPress::leftKey},        {up, juce::KeyPress::upKey},
        {right, juce::KeyPress::rightKey},      {down, juce::KeyPress::downKey},
        {pageUp, juce::KeyPress::pageUpKey},    {pageDown, juce::KeyPress::pageDownKey},
        {insert, juce::KeyPress::insertKey},    {deleteKey, juce::KeyPress::deleteKey},
        {numpad0, juce::KeyPress::numberPad0},
    };
    for (auto& n : named)
        if (n.virtualKey == virtualKey)
            return juce::KeyPress (n.code, mods, 0);

    if (virtualKey > numpad0 && virtualKey <= numpad9)
        return juce::KeyPress (juce::KeyPress::numberPad0 + (virtualKey - numpad0), mods, 0);
    if (virtualKey >= f1 && virtualKey <= f12)
        return juce::KeyPress (juce::KeyPress::F1Key + (virtualKey - f1), mods, 0);

    // A letter or digit given by its code alone (with Ctrl held, say): JUCE's
    // windows report letters in lower case unless Shift is down.
    if (virtualKey > firstAscii && virtualKey < firstAscii + 128)
    {
        auto c = (juce::juce_wchar) (virtualKey - firstAscii);
        if (c >= 'A' && c <= 'Z' && !mods.isShiftDown())
            c += 'a' - 'A';
        if (c >= 0x20)
            return juce::KeyPress ((int)c, mods, 0);
    }
    return {};
}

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

/** The host's window around `window`: the first ancestor the window manager
    manages (it carries WM_STATE), or without a window manager the outermost
    ancestor below the root; 0 when the walk fails (a window gone meanwhile).
    Inside a trap: every window on the way is another client's. */
::Window hostWindowOf (::Display* display, ::Window window, ::Window& root)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto wmState = x->xInternAtom (display, "WM_STATE", True);
    ::Window outermost = 0;
    // The depth is bounded: a tree never nests this deep.
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        ::Window parent = 0;
        if (!queryParent (display, window, parent, root))
            return 0;
        if (parent == 0 || parent == root)
            return outermost;
        window = parent;
        outermost = window;

        if (wmState != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const auto status = x->xGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType, &type,
                                                       &format, &items, &after, &data);
            if (data != nullptr)
                x->xFree (data);
            if (status == Success && type != None)
                return window;
        }
    }
    return 0;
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
    ::Window root = 0;
    const auto host = hostWindowOf (display, own, root);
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
