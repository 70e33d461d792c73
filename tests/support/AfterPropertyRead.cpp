// The X11 declarations of JUCE's window system, before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "AfterPropertyRead.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct State
{
    bool active = false, happened = false;
    ::Window window = 0;
    Atom property = None;
    std::function<void()> then;
    juce::X11Symbols::XGetWindowProperty getWindowProperty = nullptr;
};

// A single shared object, because the replacement is a plain function in JUCE's symbol table and
// gets no pointer to the AfterPropertyRead that installed it.
State state;

int getWindowProperty (::Display* display, ::Window window, Atom property, long offset, long length, Bool remove,
                       Atom type, Atom* actualType, int* actualFormat, unsigned long* items, unsigned long* after,
                       unsigned char** data)
{
    // The real read completes first, so the caller gets the value from before `then` ran.
    const auto result = state.getWindowProperty (display, window, property, offset, length, remove, type, actualType,
                                                 actualFormat, items, after, data);
    if (! state.happened && window == state.window && property == state.property)
    {
        // Set before the action runs, so a read of the same property made inside `then` passes
        // straight through and does not run it again.
        state.happened = true;
        state.then();
    }
    return result;
}
} // namespace

AfterPropertyRead::AfterPropertyRead (unsigned long window, const char* property, std::function<void()> then)
{
    // A second instance would save the replacement as the real function, which would then call
    // itself without end.
    jassert (! state.active);
    state = {};
    state.active = true;
    state.window = (::Window) window;
    state.then = std::move (then);
    auto* x = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // False makes the server create an atom that does not exist yet, so a property can be watched
    // before anyone has set it.
    state.property = display != nullptr ? x->xInternAtom (display, property, False) : None;
    // Swapped in last and under the lock, when the window, property and action to match are
    // already set.
    state.getWindowProperty = std::exchange (x->xGetWindowProperty, getWindowProperty);
}

AfterPropertyRead::~AfterPropertyRead()
{
    auto* x = juce::X11Symbols::getInstance();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        // Must come before the state is cleared: the replacement calls through the pointer saved
        // there.
        x->xGetWindowProperty = state.getWindowProperty;
    }
    state = {};
}

bool AfterPropertyRead::happened() const
{
    return state.happened;
}
