// The keys windows of the module grab on their hosts' windows (HostKeys), as
// editors grab Ctrl+C and Ctrl+V while the pointer is over them, on a real
// (virtual) X server: two editors' windows, each inside a host's window of a
// second client, which also plays another program the user types into.

#include "GrabThread.h"
#include "HostKeys.h"
#include "KeyEvents.h"

#include <gtest/gtest.h>
#include "support/Await.h"
#include "support/DesktopSession.h"
#include "support/XTestClient.h"

#include <cstdlib>
#include <memory>

using namespace DesktopSession;

namespace
{
/** An editor's window inside a host's window: it writes down the keys JUCE
    hands it ("ctrl + C"). */
struct EditorWindow : juce::Component
{
    explicit EditorWindow (::Window host)
    {
        setBounds (0, 0, 200, 100);
        addToDesktop (0, (void*) host);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        HostKeys::releaseCtrlKeys (window());
        removeFromDesktop();
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    ::Window window() const { return (::Window) (juce::pointer_sized_uint) getWindowHandle(); }

    juce::StringArray keys;
};
} // namespace

// A key grabbed for editor A is on its way, unread, when A lets go of that
// grab (its editor closed, or its window moved into another host's window),
// while editor B still holds its own grab on its host's window: the keyboard
// must not stay frozen for the key nobody follows any longer. The keys typed
// next reach another program at once, and B's grab still catches its keys.
TEST (HostKeys, AGrabDroppedWithAKeyOnItsWayLetsTheKeyboardGoWhileAnotherEditorHoldsItsGrab)
{
    struct Case
    {
        const char* what;
        bool closed; // else A grabs on another host's window
    };
    const Case cases[] = { { "editor A closed", true }, { "editor A's window in another host's window", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XTestClient client;
        ASSERT_NE (client.display, nullptr);
        const auto hostA = client.createWindow (client.root(), { 50, 50, 300, 200 });
        const auto hostB = client.createWindow (client.root(), { 400, 50, 300, 200 });
        const auto hostC = client.createWindow (client.root(), { 50, 350, 300, 200 });
        const auto other = client.createWindow (client.root(), { 400, 350, 200, 150 });
        ASSERT_TRUE (waitFor ([&] {
            return client.isViewable (hostA) && client.isViewable (hostB) && client.isViewable (hostC)
                   && client.isViewable (other);
        })) << "awaited: the hosts' windows and another program's window viewable";
        ASSERT_TRUE (client.syncWithWindowManager()) << "awaited: the window manager done placing them";

        auto a = std::make_unique<EditorWindow> (hostA);
        auto b = std::make_unique<EditorWindow> (hostB);
        ASSERT_TRUE (waitFor ([&] { return client.isViewable (a->window()) && client.isViewable (b->window()); }))
            << "awaited: the editors' windows viewable";
        HostKeys::grabCtrlKeys (a->window(), hostA, "cv");
        HostKeys::grabCtrlKeys (b->window(), hostB, "cv");
        // The grab thread makes them a moment later, on a busy machine after
        // a key typed at once.
        ASSERT_TRUE (waitFor ([] { return GrabThread::instance().settled(); })) << "awaited: the grabs made";

        // A's grab catches Ctrl+C typed into A's host's window.
        client.setFocus (hostA);
        key ("ctrl+c");
        ASSERT_TRUE (waitFor ([&] { return a->keys.contains ("ctrl + C"); }))
            << "awaited: Ctrl+C at editor A; it has " << a->keys.joinIntoString (", ");

        // Again, the message loop held: the C is on its way when A lets go.
        ASSERT_EQ (std::system ("xdotool keydown ctrl keydown c"), 0);
        if (c.closed)
            a.reset();
        else
            HostKeys::grabCtrlKeys (a->window(), hostC, "cv");
        ASSERT_EQ (std::system ("xdotool keyup c keyup ctrl"), 0);

        // Another program gets the keys typed into it.
        client.setFocus (other);
        XSelectInput (client.display, other, KeyPressMask);
        XSync (client.display, False);
        key ("x");
        juce::String atTheOther;
        EXPECT_TRUE (waitFor ([&] {
            while (XPending (client.display) > 0)
            {
                XEvent event {};
                XNextEvent (client.display, &event);
                if (event.type == KeyEvents::xKeyPress && event.xkey.window == other)
                    atTheOther += XKeysymToString (XLookupKeysym (&event.xkey, 0));
            }
            return atTheOther.contains ("x");
        })) << "awaited: x typed into another program reaching it; it got \"" << atTheOther << "\"";

        // B's grab holds on.
        client.setFocus (hostB);
        key ("ctrl+c");
        EXPECT_TRUE (waitFor ([&] { return b->keys.contains ("ctrl + C"); }))
            << "awaited: Ctrl+C at editor B; it has " << b->keys.joinIntoString (", ");

        a.reset();
        b.reset();
        for (auto window : { other, hostC, hostB, hostA })
            client.destroyWindow (window);
    }
}
