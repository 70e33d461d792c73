#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <vector>
#undef KeyPress // X's event number would hide juce::KeyPress

#include "support/MessagePump.h"
#include "support/WindowManagerProbe.h"

/**
    A second client on the test's display (a connection of its own, as another
    program would have): it makes and destroys windows of its own, moves the X
    input focus, and reads back what the X server and the window manager say.
    Every wait turns the test's message loop, so the test's windows keep
    answering meanwhile.

    It ends once the window manager is done with the windows it made (see
    the destructor): the next client gets the same window ids.

    Display tests link libX11 for it. Message thread only.
*/
class XTestClient
{
public:
    XTestClient() : display (XOpenDisplay (nullptr)) {}

    /** The X server hands the ids of a client that has ended to the next one
        that connects, and the window manager lets go of an ended client's
        windows in its own time: it reparents a window it managed back to the
        root, unmaps it and wipes its WM_STATE, by id. Behind on a loaded
        machine, it would do that to the next test client's window of the same
        id. So the windows left go first, and the client ends once the window
        manager has handled everything sent before. */
    ~XTestClient()
    {
        if (display == nullptr)
            return;
        if (madeWindows)
        {
            destroyWindowsLeft();
            if (hasWindowManager())
                syncWithWindowManager();
        }
        XCloseDisplay (display);
    }

    ::Window root() const { return DefaultRootWindow (display); }

    /** A window of this client's, shown unless `mapped` is false. */
    ::Window createWindow (::Window parent, juce::Rectangle<int> area, bool mapped = true)
    {
        const auto window = XCreateSimpleWindow (display, parent, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                                 (unsigned) area.getHeight(), 0, 0, 0x404040);
        if (mapped)
            XMapWindow (display, window);
        XSync (display, False);
        made.push_back (window);
        madeWindows = true;
        return window;
    }

    /** Destroys a window of this client's; the server has done so on return. */
    void destroyWindow (::Window window)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
        made.erase (std::remove (made.begin(), made.end(), window), made.end());
    }

    /** The windows right below a window, bottom first. */
    std::vector<::Window> children (::Window window) const
    {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<::Window> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0 && list != nullptr)
        {
            result.assign (list, list + count);
            XFree (list);
        }
        return result;
    }

    /** The window the X server gives the keyboard to: None, PointerRoot or a window. */
    ::Window focusedWindow() const
    {
        ::Window focused = None;
        int revertTo = 0;
        XGetInputFocus (display, &focused, &revertTo);
        return focused;
    }

    /** Where a window's top-left corner lies on the screen. */
    juce::Point<int> screenPosition (::Window window) const
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, window, root(), 0, 0, &x, &y, &child);
        return { x, y };
    }

    /** Gives the X input focus to a viewable window, as a window manager would. */
    void setFocus (::Window window)
    {
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    /** Whether the window and all its ancestors are mapped (a window manager
        maps a managed window's frame first). */
    bool isViewable (::Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /** Whether a window manager runs on the display: the root window names
        the window manager's check window, which names itself (as EWMH has
        it). One that has ended may leave the root's note behind, never its
        check window. */
    bool hasWindowManager() const
    {
        return xHasWindowManager (display);
    }

    /** Waits until the window manager has handled everything sent to it before
        this call (windows to frame and focus, windows gone whose focus it hands
        on): it answers a _NET_REQUEST_FRAME_EXTENTS of a fresh window, and
        handles its requests in order. False after `timeoutMs`. */
    bool syncWithWindowManager (int timeoutMs = 30000)
    {
        const WindowManagerProbe probe (display);
        bool answered = false;
        MessagePump::pumpUntil (
            [&] {
                while (!answered && XPending (display) > 0)
                {
                    XEvent event {};
                    XNextEvent (display, &event);
                    answered = probe.isAnswer (event);
                }
                return answered;
            },
            timeoutMs);
        return answered;
    }

    /** Whether another client holds a passive grab of the key of `keysym`
        pressed with exactly `modifiers` on `window`: this client's own grab
        of it is refused. When none does, this client holds that grab for the
        moment it asks, so ask only once the other has let go of it or will
        not take it again. */
    bool keyGrabbedByAnother (::Window window, KeySym keysym, unsigned int modifiers)
    {
        static bool refused;
        refused = false;
        const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent* e) {
            refused = refused || e->error_code == BadAccess;
            return 0;
        });
        const auto keycode = XKeysymToKeycode (display, keysym);
        XGrabKey (display, keycode, modifiers, window, False, GrabModeAsync, GrabModeAsync);
        XSync (display, False);
        if (!refused)
            XUngrabKey (display, keycode, modifiers, window);
        XSync (display, False);
        XSetErrorHandler (previous);
        return refused;
    }

    /** A window for a failure message: its id and name, or what it stands for. */
    juce::String describe (::Window window) const
    {
        if (window == None)
            return "none";
        if (window == PointerRoot)
            return "the pointer's root";
        juce::String text = "0x" + juce::String::toHexString ((juce::int64) window);
        char* name = nullptr;
        if (XFetchName (display, window, &name) != 0 && name != nullptr)
        {
            text << " \"" << name << "\"";
            XFree (name);
        }
        return text;
    }

    Display* const display;

private:
    /** Destroys the windows made here that are left: those a test destroyed
        itself, or that went with a window around them, fail with BadWindow,
        which is all right here. */
    void destroyWindowsLeft()
    {
        static Display* ending;
        static XErrorHandler previous;
        ending = display;
        previous = XSetErrorHandler ([] (Display* d, XErrorEvent* e) {
            if (d == ending && e->error_code == BadWindow)
                return 0;
            return previous != nullptr ? previous (d, e) : 0;
        });
        for (auto w = made.rbegin(); w != made.rend(); ++w)
            XDestroyWindow (display, *w);
        XSync (display, False);
        XSetErrorHandler (previous);
        made.clear();
    }

    std::vector<::Window> made; ///< the windows made here and not destroyed here
    bool madeWindows = false;

    JUCE_DECLARE_NON_COPYABLE (XTestClient)
};

/** Xlib's own error handler, which ends the process on any X error, in force
    for the life of the scope: a request that a test lets fail untrapped ends
    the test binary. */
class XDefaultErrorHandlerScope
{
public:
    XDefaultErrorHandlerScope() : previous (XSetErrorHandler (nullptr)) {}
    ~XDefaultErrorHandlerScope() { XSetErrorHandler (previous); }

private:
    XErrorHandler previous;

    JUCE_DECLARE_NON_COPYABLE (XDefaultErrorHandlerScope)
};
