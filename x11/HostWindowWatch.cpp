// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostWindowWatch.h"
#include "JuceX11.h"

#include "ScopedXErrorTrap.h"
#include "TopLevelWindow.h"

#include <algorithm>
#include <map>

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The watches, by the window each watches. */
std::map<::Window, HostWindowWatch*>& watches()
{
    static std::map<::Window, HostWindowWatch*> all;
    return all;
}

/** How many watches select the structure events of a host's window: two
    editors may lie in one host's window, and the selection is the module's
    connection's, one for both. */
std::map<::Window, int>& selections()
{
    static std::map<::Window, int> counts;
    return counts;
}

/** Whether `window` is one of the module's own windows: their events are
    JUCE's to select. */
bool isOurs (::Window window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (windowOf (*juce::ComponentPeer::getPeer (i)) == window)
            return true;
    return false;
}

/** Inside a trap: the window may be gone. */
void selectStructure (::Display* display, ::Window window, bool select)
{
    auto& count = selections()[window];
    count += select ? 1 : -1;
    if ((select && count == 1) || (!select && count == 0))
        juce::X11Symbols::getInstance()->xSelectInput (display, window,
                                                       select ? StructureNotifyMask | PropertyChangeMask : NoEventMask);
    if (count <= 0)
        selections().erase (window);
}

/** The deepest window under the pointer is `window` or lies inside it. Inside a trap. */
bool pointerWithin (::Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    ::Window at = x->xDefaultRootWindow (display);
    for (int depth = 0; at != None && depth < 64; ++depth)
    {
        if (at == window)
            return true;
        ::Window root = 0, child = None;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        if (x->xQueryPointer (display, at, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) == False)
            return false; // on another screen
        at = child;
    }
    return false;
}

/** Whether a focus or crossing event tells of a change that is not a grab's
    (a grab moves the keys or the pointer's events only for its life). */
bool isGrabs (int mode)
{
    return mode == NotifyGrab || mode == NotifyUngrab;
}
} // namespace

HostWindowWatch::HostWindowWatch (std::function<void (Change)> changed) : onChange (std::move (changed)) {}

HostWindowWatch::~HostWindowWatch()
{
    watch (nullptr);
}

HostWindowWatch* HostWindowWatch::of (unsigned long window)
{
    const auto found = watches().find ((::Window) window);
    return found != watches().end() ? found->second : nullptr;
}

void HostWindowWatch::watch (juce::ComponentPeer* peer)
{
    const auto window = peer != nullptr && juceDisplay() != nullptr ? (unsigned long) windowOf (*peer) : 0ul;
    if (window == own)
        return;

    if (own != 0)
    {
        forgetAncestors();
        KeyEvents::removeReader (*this);
        if (const auto found = watches().find ((::Window) own); found != watches().end() && found->second == this)
            watches().erase (found);
    }
    own = window;
    hostWindow = 0;
    focused = pointerIn = viewable = false;
    origin = {};
    if (own == 0)
        return;

    watches()[(::Window) own] = this;
    KeyEvents::addReader (*this);
    survey();
}

void HostWindowWatch::forgetAncestors()
{
    if (auto* display = juceDisplay(); display != nullptr && !ancestors.isEmpty())
    {
        const ScopedXErrorTrap trap (display);
        for (auto a : ancestors)
            selectStructure (display, (::Window) a, false);
    }
    ancestors.clearQuick();
}

bool HostWindowWatch::isAncestor (unsigned long window) const
{
    return ancestors.contains (window);
}

void HostWindowWatch::survey()
{
    auto* display = juceDisplay();
    if (display == nullptr || own == 0)
        return;

    auto* x = juce::X11Symbols::getInstance();
    const ScopedXErrorTrap trap (display);

    // A window's events are selected before what it says is read, so that
    // no change of it goes unheard (the window manager marking the host's
    // window as the walk passes it): the windows already followed stay
    // selected throughout, and a walk that finds others on the way is made
    // again once they are selected too.
    std::vector<::Window> path;
    TopLevelWindow top;
    juce::Array<unsigned long> selected;
    for (int walk = 0; walk < 8; ++walk)
    {
        // Events of the window read while the server is asked here happened
        // before it answered: what it answers holds already.
        surveyed = NextRequest (display);
        top = TopLevelWindow::of (display, (::Window) own, &path);
        bool unheard = false;
        for (auto window : path)
            if (window != (::Window) own && !isOurs (window) && !selected.contains (window))
            {
                selectStructure (display, window, true);
                selected.add (window);
                unheard = unheard || !isAncestor (window);
            }
        if (!unheard)
            break;
    }
    forgetAncestors();
    for (auto window : selected)
    {
        if (std::find (path.begin(), path.end(), (::Window) window) != path.end())
            ancestors.add (window);
        else
            selectStructure (display, (::Window) window, false);
    }

    // The window manager reparents a window into its frame before it marks
    // it as managed (WM_STATE): a window of ours right below the frame is a
    // top-level window of its own then, and the frame is no host's window.
    // Taken for the host's, the keys would be handed to the frame, and the
    // window manager, finding its frame focused, gives them to nothing.
    const bool ownTopLevel = top.host() == (::Window) own
                             || (top.managed == 0 && path.size() >= 2 && path[path.size() - 2] == (::Window) own);
    hostWindow = top.frame != 0 && !ownTopLevel ? top.host() : 0;

    ::Window focus = None;
    int revertTo = 0;
    x->xGetInputFocus (display, &focus, &revertTo);
    focused = focus == (::Window) own;
    askViewable();
    askPlace();
    pointerIn = viewable && pointerWithin (display, (::Window) own);
}

void HostWindowWatch::askViewable()
{
    auto* display = juceDisplay();
    const ScopedXErrorTrap trap (display);
    XWindowAttributes attributes{};
    viewable = juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) own, &attributes) != 0
               && attributes.map_state == IsViewable;
}

void HostWindowWatch::askPlace()
{
    auto* display = juceDisplay();
    auto* x = juce::X11Symbols::getInstance();
    const ScopedXErrorTrap trap (display);
    int screenX = 0, screenY = 0;
    ::Window child = 0;
    if (x->xTranslateCoordinates (display, (::Window) own, x->xDefaultRootWindow (display), 0, 0, &screenX, &screenY,
                                  &child))
        origin = {screenX, screenY};
}

void HostWindowWatch::surveyAgain()
{
    const auto hostBefore = hostWindow;
    const auto viewableBefore = viewable, focusBefore = focused, pointerBefore = pointerIn;
    const auto originBefore = origin;
    survey();
    if (hostWindow != hostBefore)
        onChange (Change::reparented);
    if (viewable != viewableBefore)
        onChange (Change::viewable);
    if (focused != focusBefore)
        onChange (Change::focus);
    if (pointerIn != pointerBefore)
        onChange (Change::crossing);
    if (origin != originBefore)
        onChange (Change::moved);
}

unsigned long HostWindowWatch::wmStateAtom()
{
    if (wmState == 0)
        if (auto* display = juceDisplay(); display != nullptr)
            wmState = juce::X11Symbols::getInstance()->xInternAtom (display, "WM_STATE", False);
    return wmState;
}

void HostWindowWatch::eventRead (_XEvent& e)
{
    auto& event = reinterpret_cast<XEvent&> (e);
    const auto changed = [this] (bool& value, bool now, Change change)
    {
        if (value == now)
            return;
        value = now;
        onChange (change);
    };
    // Noted before the watch last asked the server: the answer holds it already.
    const auto stale = [this, &event] { return event.xany.serial < surveyed; };

    switch (event.type)
    {
        case FocusIn:
        case FocusOut:
        {
            const auto& f = event.xfocus;
            if (f.window != (::Window) own || isGrabs (f.mode) || f.detail > NotifyNonlinearVirtual || stale())
                return;
            // Into a window inside it the keys are still the window's.
            changed (focused, event.type == FocusIn || f.detail == NotifyInferior, Change::focus);
            return;
        }
        case EnterNotify:
        case LeaveNotify:
        {
            const auto& c = event.xcrossing;
            if (c.window != (::Window) own || c.mode == NotifyGrab || stale())
                return;
            changed (pointerIn, event.type == EnterNotify || c.detail == NotifyInferior, Change::crossing);
            return;
        }
        case ReparentNotify:
        case DestroyNotify:
        {
            const auto window = event.type == ReparentNotify ? event.xreparent.window : event.xdestroywindow.window;
            if (event.xany.window != window || (window != (::Window) own && !isAncestor (window)))
                return;
            if (event.type == DestroyNotify && window == (::Window) own)
                return; // JUCE's, as the peer goes
            surveyAgain();
            return;
        }
        case PropertyNotify:
        {
            // The window manager marks a window it manages after it has
            // reparented it into its frame: a survey made at the reparent
            // took the frame for the host's window, the mark names the host's.
            const auto& p = event.xproperty;
            if (!isAncestor (p.window) || p.atom != wmStateAtom() || stale())
                return;
            surveyAgain();
            return;
        }
        case UnmapNotify:
        case MapNotify:
        case ConfigureNotify:
        {
            const auto window = event.type == UnmapNotify ? event.xunmap.window
                                : event.type == MapNotify ? event.xmap.window
                                                          : event.xconfigure.window;
            if (event.xany.window != window || (window != (::Window) own && !isAncestor (window)))
                return;
            if (event.type == UnmapNotify)
            {
                changed (viewable, false, Change::viewable);
                return;
            }
            const auto viewableBefore = viewable;
            const auto originBefore = origin;
            if (event.type == MapNotify)
                askViewable();
            askPlace();
            if (viewable != viewableBefore)
                onChange (Change::viewable);
            if (origin != originBefore)
                onChange (Change::moved);
            return;
        }
        default:
            return;
    }
}
#else
HostWindowWatch::HostWindowWatch (std::function<void (Change)> changed) : onChange (std::move (changed)) {}
HostWindowWatch::~HostWindowWatch() = default;
HostWindowWatch* HostWindowWatch::of (unsigned long)
{
    return nullptr;
}
void HostWindowWatch::watch (juce::ComponentPeer*) {}
void HostWindowWatch::eventRead (_XEvent&) {}
#endif
