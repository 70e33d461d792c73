// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KeyEvents.h"
#include "JuceX11.h"

#include "XlibCalls.h"

#include <vector>

#if JUCE_LINUX || JUCE_BSD
namespace
{
using NextEvent = juce::X11Symbols::XNextEvent;

/** JUCE's XNextEvent, which ours calls. */
NextEvent juceNextEvent = nullptr;

/** The last event read, when it was a key event. */
KeyEvents::Event last;

std::vector<KeyEvents::Reader*>& readers()
{
    static std::vector<KeyEvents::Reader*> list;
    return list;
}

int nextEvent (::Display* display, XEvent* event)
{
    const auto result = juceNextEvent (display, event);

    // A copy: a reader may add or remove readers as it hears the event.
    const auto hearing = readers();
    for (auto* reader : hearing)
    {
        const auto& now = readers();
        if (std::find (now.begin(), now.end(), reader) != now.end())
            reader->eventRead (*event);
    }

    last = KeyEvents::read (*event);
    return result;
}
} // namespace

void KeyEvents::follow()
{
    auto* x = juce::X11Symbols::getInstanceWithoutCreating();
    // Only over Xlib's own function: anything else there is this watch, or
    // a watch of JUCE's calls (a test's) that hands each call on to what it
    // found there, this one included; wrapped in turn, the two would call
    // each other, and its end would leave this one calling it.
    const auto xlib = XlibCalls::get().nextEvent;
    if (x == nullptr || xlib == nullptr || x->xNextEvent != xlib)
        return;
    juceNextEvent = x->xNextEvent;
    x->xNextEvent = &nextEvent;
}

KeyEvents::Event KeyEvents::current()
{
    return last;
}

KeyEvents::Event KeyEvents::read (const _XEvent& e)
{
    const auto& event = reinterpret_cast<const XEvent&> (e);
    if (event.type != xKeyPress && event.type != KeyRelease)
        return {};
    const auto& key = event.xkey;
    return {event.type == xKeyPress, key.keycode, key.state, key.time, key.send_event != False};
}

int KeyEvents::modifierFlags (unsigned int state)
{
    int flags = 0;
    flags |= (state & ShiftMask) != 0 ? juce::ModifierKeys::shiftModifier : 0;
    flags |= (state & ControlMask) != 0 ? juce::ModifierKeys::ctrlModifier : 0;
    flags |= (state & Mod1Mask) != 0 ? juce::ModifierKeys::altModifier : 0;
    return flags;
}

KeyEvents::ModifierMap KeyEvents::modifierMap()
{
    ModifierMap result;
    auto* display = juceDisplay();
    if (display == nullptr)
        return result;
    result.lockBits = LockMask;
    auto* x = juce::X11Symbols::getInstance();
    auto* map = x->xGetModifierMapping (display);
    if (map == nullptr)
        return result;
    for (int index = 0; index < 8; ++index)
    {
        for (int k = 0; k < map->max_keypermod; ++k)
        {
            const auto code = map->modifiermap[index * map->max_keypermod + k];
            if (code == 0)
                continue;
            result.keys.set (code);
            if (result.keyOf[index] == 0)
                result.keyOf[index] = code;
            if (const auto symbol = x->xkbKeycodeToKeysym (display, code, 0, 0);
                symbol == XK_Num_Lock || symbol == XK_Caps_Lock || symbol == XK_Scroll_Lock || symbol == XK_Shift_Lock)
                result.lockBits |= 1u << index;
        }
    }
    x->xFreeModifiermap (map);
    return result;
}

unsigned int KeyEvents::lockBits()
{
    return modifierMap().lockBits;
}

bool KeyEvents::heldBesideCtrl()
{
    if (!last.isValid() || (last.state & ControlMask) == 0)
        return false;
    // Shift and Alt (Mod1) JUCE's key carries itself.
    constexpr unsigned int leftOut = Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    return (last.state & leftOut & ~lockBits()) != 0;
}

void KeyEvents::addReader (Reader& reader)
{
    auto& list = readers();
    if (std::find (list.begin(), list.end(), &reader) == list.end())
        list.push_back (&reader);
    follow();
}

void KeyEvents::removeReader (Reader& reader)
{
    auto& list = readers();
    list.erase (std::remove (list.begin(), list.end(), &reader), list.end());
}
#else
void KeyEvents::follow() {}
KeyEvents::Event KeyEvents::current()
{
    return {};
}
KeyEvents::Event KeyEvents::read (const _XEvent&)
{
    return {};
}
int KeyEvents::modifierFlags (unsigned int)
{
    return 0;
}
KeyEvents::ModifierMap KeyEvents::modifierMap()
{
    return {};
}
unsigned int KeyEvents::lockBits()
{
    return 0;
}
bool KeyEvents::heldBesideCtrl()
{
    return false;
}
void KeyEvents::addReader (Reader&) {}
void KeyEvents::removeReader (Reader&) {}
#endif
