// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowManagerCatchUp.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The window `window`'s property `name` names, when it names one (XA_WINDOW); None otherwise. */
::Window windowProperty (::Display* display, ::Window window, Atom name)
{
    auto* x = juce::X11Symbols::getInstance();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window value = None;
    // The length of 1 counts 32-bit units, so one id is read at most. A property of another type
    // still returns Success, with its real type and no items, hence the checks on type and count.
    // Xlib hands format 32 items over as longs, which is why the data can be read as a Window.
    if (x->xGetWindowProperty (display, window, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
        value = *reinterpret_cast<::Window*> (data);
    if (data != nullptr)
        x->xFree (data);
    return value;
}

/** Whether a window manager runs that says it answers _NET_REQUEST_FRAME_EXTENTS
    (EWMH: its check window names itself, and _NET_SUPPORTED lists the request). */
bool windowManagerAnswers (::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    // The check window belongs to another client and may be gone by the time it is asked about;
    // the trap keeps that BadWindow from the process's handler on every return below.
    const ScopedXErrorTrap trap (display);
    const auto root = x->xDefaultRootWindow (display);
    // True looks the atom up without creating it: None means no client has ever named it, so no
    // window manager can have announced it.
    const auto checkAtom = x->xInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    const auto supportedAtom = x->xInternAtom (display, "_NET_SUPPORTED", True);
    const auto request = x->xInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", True);
    if (checkAtom == None || supportedAtom == None || request == None)
        return false;
    const auto check = windowProperty (display, root, checkAtom);
    // The root's property can outlive the window manager that set it. Only a living check window
    // that names itself counts.
    if (check == None || windowProperty (display, check, checkAtom) != check)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    // Reads up to 4096 atoms, as the length is in 32-bit units; an entry beyond that would not be
    // found.
    if (x->xGetWindowProperty (display, root, supportedAtom, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                               &data)
            == Success
        && type == XA_ATOM && format == 32 && data != nullptr)
    {
        const auto* atoms = reinterpret_cast<const Atom*> (data);
        for (unsigned long i = 0; i < count && !listed; ++i)
            listed = atoms[i] == request;
    }
    if (data != nullptr)
        x->xFree (data);
    return listed;
}

/** Asked once per display: a window manager that answers keeps doing so. */
bool answers (::Display* display)
{
    static ::Display* asked = nullptr;
    static bool answer = false;
    // Either answer, also false, is kept until a different display is passed.
    if (asked != display)
    {
        asked = display;
        answer = windowManagerAnswers (display);
    }
    return answer;
}
} // namespace

WindowManagerCatchUp::WindowManagerCatchUp (std::function<void()> f) : caughtUp (std::move (f)) {}

WindowManagerCatchUp::~WindowManagerCatchUp()
{
    cancel();
}

bool WindowManagerCatchUp::ask()
{
    // Ends an earlier question first, so there is at most one probe window and one registration as
    // a reader.
    cancel();
    auto* display = juceDisplay();
    if (display == nullptr || !answers (display))
        return false;

    auto* x = juce::X11Symbols::getInstance();
    const auto root = x->xDefaultRootWindow (display);
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XSetWindowAttributes attributes{};
    // Selected as the window is created, before the window manager can hear of it, so its answer
    // cannot come before we listen.
    attributes.event_mask = PropertyChangeMask;
    // InputOnly, one pixel in size and never mapped: the window shows nothing and only carries the
    // property.
    const auto window = x->xCreateWindow (display, root, -10, -10, 1, 1, 0, 0, InputOnly, nullptr, CWEventMask,
                                          &attributes);
    if (window == 0)
        return false;

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = x->xInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // The event goes to the root with the substructure masks, which is how a window manager
    // receives client messages; the window asked about travels inside it.
    x->xSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    // Without the flush the request could stay in Xlib's output buffer while we wait for its
    // answer.
    x->xFlush (display);

    // A probe other than 0 means that the window exists and this object is registered; cancel()
    // relies on both.
    probe = window;
    KeyEvents::addReader (*this);
    return true;
}

void WindowManagerCatchUp::cancel()
{
    if (probe == 0)
        return;
    KeyEvents::removeReader (*this);
    if (auto* display = juceDisplay())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xDestroyWindow (display, (::Window) probe);
    }
    probe = 0;
}

void WindowManagerCatchUp::eventRead (_XEvent& e)
{
    const auto& event = reinterpret_cast<const XEvent&> (e);
    // The first change of any property on the probe is taken as the answer; the property's name is
    // not compared.
    if (event.type != PropertyNotify || event.xproperty.window != (::Window) probe)
        return;
    // Cleared before the callback runs, so isWaiting() is already false there and a new ask() made
    // inside it is not cancelled afterwards.
    cancel();
    if (caughtUp)
        caughtUp();
}
#else
WindowManagerCatchUp::WindowManagerCatchUp (std::function<void()> f) : caughtUp (std::move (f)) {}
WindowManagerCatchUp::~WindowManagerCatchUp() = default;
bool WindowManagerCatchUp::ask()
{
    return false;
}
void WindowManagerCatchUp::cancel() {}
void WindowManagerCatchUp::eventRead (_XEvent&) {}
#endif
