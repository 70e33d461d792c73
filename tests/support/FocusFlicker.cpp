// The X11 declarations of JUCE's window system, before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FocusFlicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "KeyEvents.h"
#include "MessagePump.h"

namespace
{
enum class Stage
{
    opening,   // every look finds the focus elsewhere
    waiting,   // for JUCE to take a FocusIn of the window off its queue
    firstLook, // JUCE handles it and has not looked at the focus yet
    flicker,   // JUCE found the focus on the window: every later look finds it gone
    done
};

struct State
{
    ::Display* own = nullptr; // the flicker's own connection, as another program's
    ::Window window = 0, elsewhere = 0;
    Stage stage = Stage::opening;
    bool moved = false;
    // What JUCE did with the window's focus-ins, for a failure message.
    int focusIns = 0, lookedElsewhere = 0, neverLooked = 0, lookedOnce = 0;
    juce::X11Symbols::XNextEvent nextEvent = nullptr;
    juce::X11Symbols::XPending pending = nullptr;
    juce::X11Symbols::XGetInputFocus getInputFocus = nullptr;
};

State state;

void focusOn (::Window window)
{
    XSetInputFocus (state.own, window, RevertToParent, CurrentTime);
    XSync (state.own, False);
}

/** Before JUCE looks: what it asked for so far is done first (its own request
    for the focus among it), then the focus goes elsewhere. */
void moveAwayBeforeTheLook (::Display* juceDisplay)
{
    XSync (juceDisplay, False);
    focusOn (state.elsewhere);
}

/** JUCE is done with the event it handled: a focus moved away goes back. */
void handlingEnded()
{
    if (state.stage == Stage::flicker && state.moved)
    {
        focusOn (state.window);
        state.stage = Stage::done;
    }
    else if (state.stage == Stage::firstLook || state.stage == Stage::flicker)
    {
        ++(state.stage == Stage::firstLook ? state.neverLooked : state.lookedOnce);
        state.stage = Stage::waiting;
    }
}

int nextEvent (::Display* display, XEvent* event)
{
    handlingEnded();
    const auto result = state.nextEvent (display, event);
    if (state.stage == Stage::waiting && event->type == FocusIn && event->xfocus.window == state.window)
    {
        state.stage = Stage::firstLook;
        ++state.focusIns;
    }
    return result;
}

int pending (::Display* display)
{
    handlingEnded();
    return state.pending (display);
}

void getInputFocus (::Display* display, ::Window* focused, int* revertTo)
{
    if (state.stage == Stage::opening || state.stage == Stage::flicker)
    {
        moveAwayBeforeTheLook (display);
        state.moved = state.stage == Stage::flicker;
    }
    state.getInputFocus (display, focused, revertTo);
    if (state.stage == Stage::firstLook && *focused == state.window)
    {
        state.stage = Stage::flicker;
    }
    else if (state.stage == Stage::firstLook)
    {
        state.stage = Stage::waiting;
        ++state.lookedElsewhere;
    }
}
} // namespace

FocusFlicker::FocusFlicker (unsigned long elsewhere)
{
    // The module's own watch of JUCE's reading goes first: this one wraps it,
    // as another program's would.
    juce::X11Symbols::getInstance();
    KeyEvents::follow();
    jassert (state.own == nullptr);
    state = {};
    state.own = XOpenDisplay (nullptr);
    state.elsewhere = (::Window)elsewhere;

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    state.nextEvent = std::exchange (x->xNextEvent, nextEvent);
    state.pending = std::exchange (x->xPending, pending);
    state.getInputFocus = std::exchange (x->xGetInputFocus, getInputFocus);
}

FocusFlicker::~FocusFlicker()
{
    auto* x = juce::X11Symbols::getInstance();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xNextEvent = state.nextEvent;
        x->xPending = state.pending;
        x->xGetInputFocus = state.getInputFocus;
    }
    if (state.own != nullptr)
        XCloseDisplay (state.own);
    state = {};
}

bool FocusFlicker::handOver (unsigned long window)
{
    const auto viewable = [window]
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes (state.own, (::Window)window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    };
    if (!MessagePump::pumpUntil (viewable))
        return false;
    state.window = (::Window)window;
    state.stage = Stage::waiting;
    focusOn (state.window);
    return true;
}

bool FocusFlicker::happened() const
{
    return state.stage == Stage::done;
}

std::string FocusFlicker::describe() const
{
    const auto stage = [] () -> std::string
    {
        switch (state.stage)
        {
            case Stage::opening: return "opening";
            case Stage::waiting: return "waiting for JUCE to take a focus-in of the window";
            case Stage::firstLook: return "JUCE handling a focus-in before its first look";
            case Stage::flicker: return "JUCE handling a focus-in, the focus moved away";
            case Stage::done: return "done";
        }
        return {};
    };
    return stage() + "; JUCE took " + std::to_string (state.focusIns)
           + " focus-ins of the window: its first look found the focus elsewhere " + std::to_string (state.lookedElsewhere)
           + " times, it did not look " + std::to_string (state.neverLooked) + " times, and looked once only "
           + std::to_string (state.lookedOnce) + " times";
}
