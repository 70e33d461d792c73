#pragma once

#include <functional>

/**
    Runs a test's action the moment the module has read a property of a
    window (JUCE's XGetWindowProperty of it returns), once: a window manager
    changing the property right after the module looked, at the worst moment
    a busy one can pick.

    It watches JUCE's own Xlib calls (its table of the Xlib symbols it loads)
    of the test binary. One at a time. Its own file because the X headers'
    macros clash with GoogleTest's. Message thread only; needs JUCE's window
    system (a display).
*/
class AfterPropertyRead
{
public:
    /** `then` runs once, right after JUCE's next read of `property` (an atom's
        name) on `window` (an X id) has returned. */
    AfterPropertyRead (unsigned long window, const char* property, std::function<void()> then);
    ~AfterPropertyRead();

    /** Whether `then` has run. */
    bool happened() const;

private:
    AfterPropertyRead (const AfterPropertyRead&) = delete;
    AfterPropertyRead& operator= (const AfterPropertyRead&) = delete;
};
