// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KeyEvents.h"
#include "JuceX11.h"

#include <map>

#if JUCE_LINUX || JUCE_BSD
namespace
{
using NextEvent = juce::X11Symbols::XNextEvent;

/** JUCE's XNextEvent, which ours calls. */
NextEvent juceNextEvent = nullptr;

/** The last event read, when it was a key event. */
KeyEvents::Event last;

std::map<::Window, ::Window>& redirections()
{
    static std::map<::Window, ::Window> map;
    return map;
}

/** Xlib's XUngrabKeyboard, which JUCE does not load. */
decltype (&::XUngrabKeyboard) ungrabKeyboard()
{
    // The library JUCE loaded: opening it again shares it.
    static juce::DynamicLibrary library ("libX11.so.6");
    static const auto call = reinterpret_cast<decltype (&::XUngrabKeyboard)> (library.getFunction ("XUngrabKeyboard"));
    return call;
}

/** Whether the key of `keycode` is a modifier or lock key (Shift, Ctrl,
    Alt, AltGr, Super, Caps Lock, Num Lock...). */
bool isModifierKey (::Display* display, unsigned int keycode)
{
    const auto sym = juce::X11Symbols::getInstance()->xkbKeycodeToKeysym (display, (KeyCode)keycode, 0, 0);
    return IsModifierKey (sym);
}

int nextEvent (::Display* display, XEvent* event)
{
    const auto result = juceNextEvent (display, event);
    constexpr int keyPressEvent = 2; // X's KeyPress, whose name JUCE's KeyPress takes
    if (event->type != keyPressEvent && event->type != KeyRelease)
    {
        last = {};
        return result;
    }

    auto& key = event->xkey;
    if (const auto found = redirections().find (key.window); found != redirections().end())
    {
        // A modifier going down or up while the grab holds the keyboard (Ctrl
        // let go before the C of Ctrl+C) would never reach the host, which may
        // follow the modifiers by their own events, as JUCE does: it would
        // take every later key for one typed with Ctrl. It goes on there too.
        // (The host's window may be gone: the error comes back inside the
        // trap around the module's event handling.)
        if (isModifierKey (display, key.keycode))
        {
            auto copy = *event;
            juce::X11Symbols::getInstance()->xSendEvent (display, key.window, False,
                                                         event->type == keyPressEvent ? KeyPressMask : KeyReleaseMask,
                                                         &copy);
        }

        key.window = found->second;
        key.subwindow = None;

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

        // The grab hands the whole keyboard over until the key goes up: let
        // go of it at once, so that the keys going up after it (the
        // modifiers' too) reach the host as usual.
        if (event->type == keyPressEvent)
            if (auto* ungrab = ungrabKeyboard())
                ungrab (display, CurrentTime);
    }

    last.isDown = event->type == keyPressEvent;
    last.keycode = key.keycode;
    last.state = key.state;
    last.time = key.time;
    last.synthetic = key.send_event != False;
    return result;
}
} // namespace

void KeyEvents::follow()
{
    if (juceDisplay() == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstanceWithoutCreating();
    if (x == nullptr || x->xNextEvent == &nextEvent)
        return;
    juceNextEvent = x->xNextEvent;
    x->xNextEvent = &nextEvent;
}

KeyEvents::Event KeyEvents::current()
{
    return last;
}

void KeyEvents::redirect (unsigned long hostWindow, unsigned long ownWindow)
{
    if (ownWindow == 0)
        redirections().erase ((::Window)hostWindow);
    else
        redirections()[(::Window)hostWindow] = (::Window)ownWindow;
}
#else
void KeyEvents::follow() {}
KeyEvents::Event KeyEvents::current()
{
    return {};
}
void KeyEvents::redirect (unsigned long, unsigned long) {}
#endif
