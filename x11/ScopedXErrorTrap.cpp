// JUCE's X11 declarations: the trap calls Xlib through the symbols JUCE loads
// at run time, so the plug-in does not link libX11 itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ScopedXErrorTrap.h"
#include "JuceX11.h"

#if JUCE_LINUX || JUCE_BSD
 #include <atomic>

namespace
{
/** The newest living trap of this thread; each one knows the one it was made
    inside. Per thread, so an error that another thread's request raises while
    a trap lives never looks at this thread's traps. */
thread_local ScopedXErrorTrap* innermost = nullptr;

/** The handler in force when the outermost trap was made. */
std::atomic<XErrorHandler> handlerBeforeTraps{nullptr};

/** Waits for the server to answer every request sent so far, unless it has:
    when the last request sent had a reply and that reply has been read, the
    errors of every request before it came in ahead of it. */
void syncUnlessAnswered (_XDisplay* display)
{
    if (LastKnownRequestProcessed (display) + 1 < NextRequest (display))
        juce::X11Symbols::getInstance()->xSync (display, False);
}

} // namespace

struct ScopedXErrorTrap::Handler
{
    static int handle (::Display* display, XErrorEvent* event)
    {
        // The newest trap on this display that was there when the request went out.
        for (auto* trap = innermost; trap != nullptr; trap = trap->outer)
        {
            if (trap->display == display && event->serial >= trap->firstSerial)
            {
                if (trap->error == 0)
                    trap->error = event->error_code;
                return 0;
            }
        }
        // Not ours: whatever the handler found would have done with it.
        const auto before = handlerBeforeTraps.load();
        return before != nullptr && before != handle ? before (display, event) : 0;
    }
};

ScopedXErrorTrap::ScopedXErrorTrap (Keeps k) : ScopedXErrorTrap (juceDisplay(), k) {}

ScopedXErrorTrap::ScopedXErrorTrap (_XDisplay* d, Keeps k) : display (d), keeps (k)
{
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    if (keeps == Keeps::ownRequests)
    {
        x->xLockDisplay (display);
        firstSerial = NextRequest (display);
    }
    const auto found = x->xSetErrorHandler (Handler::handle);
    previous = reinterpret_cast<void (*)()> (found);
    outer = innermost;
    innermost = this;
    if (outer == nullptr)
        handlerBeforeTraps = found;
}

ScopedXErrorTrap::~ScopedXErrorTrap()
{
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    if (keeps == Keeps::ownRequests)
        syncUnlessAnswered (display);
    jassert (innermost == this); // traps end in the order they were made
    innermost = outer;
    x->xSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
    if (keeps == Keeps::ownRequests)
        x->xUnlockDisplay (display);
}

bool ScopedXErrorTrap::failed()
{
    if (display != nullptr)
        syncUnlessAnswered (display);
    return error != 0;
}
#else
ScopedXErrorTrap::ScopedXErrorTrap (Keeps k) : keeps (k) {}
ScopedXErrorTrap::ScopedXErrorTrap (_XDisplay*, Keeps k) : keeps (k) {}
ScopedXErrorTrap::~ScopedXErrorTrap() {}
bool ScopedXErrorTrap::failed() { return false; }
#endif
