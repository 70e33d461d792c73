// The X11 declarations of JUCE's window system, before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "LateWindowManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace
{
struct Held
{
    ::Display* display;
    ::Window window;
    Bool propagate;
    long mask;
    XEvent event;
};

// Kept at file scope because the replaced Xlib function is a plain pointer and carries no object
// with it; hence one LateWindowManager at a time.
struct State
{
    bool active = false;
    juce::X11Symbols::XSendEvent sendEvent = nullptr;
    std::vector<Held> held;
};

State state;

bool isTheQuestion (::Display* display, const XEvent* event)
{
    if (event->type != ClientMessage)
        return false;
    // True looks the atom up without creating it, so None can come back; that result must not
    // match a message whose type is zero.
    const auto request = juce::X11Symbols::getInstance()->xInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", True);
    return request != None && event->xclient.message_type == request;
}

Status sendEvent (::Display* display, ::Window window, Bool propagate, long mask, XEvent* event)
{
    if (isTheQuestion (display, event))
    {
        // The event is copied, as the caller's may be gone by the release. The nonzero status
        // below tells the caller that the send succeeded.
        state.held.push_back ({display, window, propagate, mask, *event});
        return 1;
    }
    return state.sendEvent (display, window, propagate, mask, event);
}
} // namespace

LateWindowManager::LateWindowManager()
{
    jassert (! state.active);
    state = {};
    state.active = true;
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    state.sendEvent = std::exchange (x->xSendEvent, sendEvent);
}

LateWindowManager::~LateWindowManager()
{
    release();
    auto* x = juce::X11Symbols::getInstance();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xSendEvent = state.sendEvent;
    }
    state = {};
}

int LateWindowManager::heldBack() const
{
    return (int) state.held.size();
}

void LateWindowManager::release()
{
    // The list is emptied first, so a second release sends nothing twice. Sending goes through the
    // saved function, as the replacement would hold the events again.
    auto held = std::move (state.held);
    state.held.clear();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    for (auto& h : held)
    {
        state.sendEvent (h.display, h.window, h.propagate, h.mask, &h.event);
        juce::X11Symbols::getInstance()->xFlush (h.display);
    }
}
