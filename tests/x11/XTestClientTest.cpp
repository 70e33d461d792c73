// The second X client of the display tests, as it ends: the X server hands
// its window ids to the next client that connects, and the window manager
// lets go of its windows in its own time (reparents a window it managed back
// to the root, unmaps it, wipes its WM_STATE), by id. Held up meanwhile, as a
// loaded machine holds it, it must find nothing left to do by then, or it
// does it to the next test's window of the same id.

#include <gtest/gtest.h>

#include "support/XTestClient.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
bool isMarked (XTestClient& client, ::Window window)
{
    const auto wmState = XInternAtom (client.display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (client.display, window, wmState, 0, 2, False, AnyPropertyType, &type, &format,
                                            &items, &after, &data);
    if (data != nullptr)
        XFree (data);
    return status == Success && type != None;
}

/** The display's window manager stopped (SIGSTOP) until the message loop
    runs next: a window manager far behind. Stopped inside a grab of the
    server it would hold every client up, the test too, so it is held only
    between two events (right after it answered one), and let go by a
    watchdog after a generous wait in any case. */
class WindowManagerHeld
{
public:
    explicit WindowManagerHeld (pid_t wm) : state (std::make_shared<State>())
    {
        state->pid = wm;
        kill (wm, SIGSTOP);
        juce::MessageManager::callAsync ([s = state] { s->letGo (false); });
        watchdog = std::thread ([s = state]
                                {
                                    std::unique_lock<std::mutex> lock (s->mutex);
                                    if (!s->woken.wait_for (lock, std::chrono::milliseconds (MessagePump::generousMs),
                                                            [&] { return s->goneOn; }))
                                    {
                                        lock.unlock();
                                        s->letGo (true);
                                    }
                                });
    }

    ~WindowManagerHeld()
    {
        state->letGo (false);
        watchdog.join();
    }

    /** Whether the watchdog had to let it go: the test was held up with it. */
    bool letGoByTheWatchdog() const
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        return state->byWatchdog;
    }

private:
    struct State
    {
        void letGo (bool watchdog)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (goneOn)
                return;
            goneOn = true;
            byWatchdog = watchdog;
            kill (pid, SIGCONT);
            woken.notify_all();
        }

        pid_t pid = 0;
        std::mutex mutex;
        std::condition_variable woken;
        bool goneOn = false, byWatchdog = false;
    };
    std::shared_ptr<State> state;
    std::thread watchdog;
};
} // namespace

TEST (XTestClient, EndsOnlyOnceTheWindowManagerHasLetGoOfItsWindows)
{
    const char* wmPid = std::getenv ("SOLVRIN_XVFB_WM_PID");
    if (wmPid == nullptr || std::atoi (wmPid) <= 0)
        GTEST_SKIP() << "no window manager on the display (tests/support/with_xvfb.sh names it)";
    const auto wm = (pid_t) std::atoi (wmPid);

    struct Case
    {
        const char* what;
        bool destroyedFirst; // by the test, else left to the client's end
    };
    for (const auto& c : { Case { "a managed window the test destroys before the client ends", true },
                           Case { "a managed window left to the client's end", false } })
    {
        SCOPED_TRACE (c.what);
        ::Window managed = 0;
        std::optional<WindowManagerHeld> held; // past the client's end
        {
            XTestClient ending;
            ASSERT_NE (ending.display, nullptr);
            managed = ending.createWindow (ending.root(), { 300, 300, 120, 90 });
            ASSERT_TRUE (MessagePump::pumpUntil ([&] { return isMarked (ending, managed); }))
                << "the window manager managing the window";
            ASSERT_TRUE (ending.syncWithWindowManager()) << "the window manager done with the window";

            held.emplace (wm);
            if (c.destroyedFirst)
                ending.destroyWindow (managed);
        }

        // The next client's first window gets the id; marked as a window
        // manager marks the windows it manages (a host's top-level window).
        XTestClient next;
        const auto window = next.createWindow (next.root(), { 50, 50, 200, 100 }, false);
        ASSERT_EQ (window, managed) << "the X server handing the ended client's ids to the next one";
        const auto wmState = XInternAtom (next.display, "WM_STATE", False);
        const long state[2] = { 1 /* NormalState */, 0 };
        XChangeProperty (next.display, window, wmState, wmState, 32, PropModeReplace, (const unsigned char*) state, 2);
        XSync (next.display, False);

        ASSERT_TRUE (next.syncWithWindowManager()) << "the window manager handling everything sent to it";
        EXPECT_TRUE (isMarked (next, window)) << "the mark of the next client's window 0x"
                                              << juce::String::toHexString ((juce::int64) window);
        XWindowAttributes attributes {};
        ASSERT_NE (XGetWindowAttributes (next.display, window, &attributes), 0);
        EXPECT_EQ ((juce::Point<int> (attributes.x, attributes.y).toString().toStdString()), "50, 50")
            << "the next client's window where it put it";
        EXPECT_FALSE (held->letGoByTheWatchdog()) << "the window manager held up inside a grab of the server";
    }
}
