// The X error handler of the display test binaries, in the part a host plays
// for a plug-in. Outside a standalone application JUCE installs no handler of
// its own, so Xlib's default one would be in force, which ends the process on
// any error.
//
// JUCE's own event handling asks the server about windows other clients own:
// on a ConfigureNotify for a window it does not know it walks every one of its
// windows up to the root with XQueryTree, through the window manager's frames.
// When the window manager destroys a frame between two of those requests (a
// window was just hidden), the second fails with BadWindow; on a loaded
// machine that ended a whole test binary. No test can keep JUCE from asking,
// and a question about a window that is gone changes nothing, so such errors
// are let through here with a note on stderr. Every other error still goes to
// Xlib's default handler and ends the process. A test that must see an error
// end the process installs Xlib's default handler itself (XTestClient.h).

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>

namespace
{
/** A read-only request about one window, which fails when the window is gone. */
bool isQueryOfAWindow (unsigned char request)
{
    switch (request)
    {
        case X_GetWindowAttributes:
        case X_GetGeometry:
        case X_QueryTree:
        case X_GetProperty:
        case X_QueryPointer:
        case X_TranslateCoords:
            return true;
        default:
            return false;
    }
}

XErrorHandler xlibDefault = nullptr;

int letQueriesOfVanishedWindowsThrough (Display* display, XErrorEvent* event)
{
    if ((event->error_code == BadWindow || event->error_code == BadDrawable) && isQueryOfAWindow (event->request_code))
    {
        char text[80] = {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        std::fprintf (stderr, "X error let through: %s in request %d about window 0x%lx, which is gone\n", text,
                      (int) event->request_code, event->resourceid);
        return 0;
    }
    return xlibDefault (display, event);
}

[[maybe_unused]] const bool installed = [] {
    xlibDefault = XSetErrorHandler (letQueriesOfVanishedWindowsThrough);
    return true;
}();
} // namespace
