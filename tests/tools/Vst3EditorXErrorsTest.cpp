// The built module's X errors and the host's X error handler. Xlib has one
// handler per process, the host's; a GTK host's ends the process on an error
// it did not expect. Here the test host's handler counts every error of a
// connection other than its own (and the test's second client's): those are
// the module's, and none may reach it.

#include <gtest/gtest.h> // before X's macros (None)

// JUCE's X11 declarations, for the host's own display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/HostedEditor.h"
#include "support/TempHome.h"
#include "support/XTestClient.h"

namespace
{
/** The host's X error handler for the life of the scope: errors of the host's
    own connections are let through with a note, the module's are counted. */
struct HostErrorHandler
{
    HostErrorHandler (Display* host, Display* client) : previous (XSetErrorHandler (handle))
    {
        hostDisplay = host;
        clientDisplay = client;
        moduleErrors = 0;
        firstModuleError.clear();
    }

    ~HostErrorHandler() { XSetErrorHandler (previous); }

    static int handle (Display* display, XErrorEvent* event)
    {
        char text[80] = {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        const auto what = juce::String (text) + " in request " + juce::String ((int) event->request_code)
                          + " about 0x" + juce::String::toHexString ((juce::int64) event->resourceid);
        if (display == hostDisplay || display == clientDisplay)
        {
            std::fprintf (stderr, "the host's own X error, let through: %s\n", what.toRawUTF8());
            return 0;
        }
        if (moduleErrors++ == 0)
            firstModuleError = what;
        return 0;
    }

    static inline Display* hostDisplay = nullptr;
    static inline Display* clientDisplay = nullptr;
    static inline int moduleErrors = 0;
    static inline juce::String firstModuleError;
    XErrorHandler previous;
};
} // namespace

TEST (Vst3Editor, NoXErrorOfTheModuleReachesTheHostsHandlerWhenTheHostDestroysItsWindowBeforeRemovingTheView)
{
    TempHome home;
    XTestClient x;
    ASSERT_NE (x.display, nullptr);
    auto hosted = std::make_unique<DesktopSession::HostedEditor> (juce::Point<int> (60, 60));
    ASSERT_TRUE (hosted->isOpen()) << hosted->error;

    // The host embeds the editor in a window of its own inside its top-level
    // window; the module's window lies inside that one.
    const auto top = (::Window) (juce::pointer_sized_uint) hosted->window->getWindowHandle();
    ::Window embedding = 0;
    const auto findEmbedding = [&] {
        for (auto child : x.children (top))
            if (x.children (child).size() == 1)
                embedding = child;
        return embedding != 0;
    };
    ASSERT_TRUE (DesktopSession::pumpUntil (findEmbedding, 30000))
        << "awaited: a window of the host's with the module's window inside, in its top-level window";

    const HostErrorHandler handler (juce::XWindowSystem::getInstance()->getDisplay(), x.display);
    // The host's embedding window goes first, and the module's window with it
    // (as when a host closes its window before it removes the view); then the
    // view is removed, and the module destroys a window that is gone.
    x.destroyWindow (embedding);
    hosted.reset();
    EXPECT_EQ (HostErrorHandler::moduleErrors, 0) << "first: " << HostErrorHandler::firstModuleError;
}
