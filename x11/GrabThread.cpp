#include "GrabThread.h"

#include "XcbCalls.h"

#include <cerrno>
#include <cstdlib>
#include <map>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
/** At most how many keys sent to the module's windows wait to be claimed
    (GrabThread::handedOn) when JUCE reads them; the oldest are forgotten
    first (a window gone never reads its own). Only the keys typed while a
    grab holds the keyboard are sent. */
constexpr size_t sentKept = 256;

/** The grabs of the thread's connection and the keys they catch. Grab
    thread only. */
class Grabs
{
public:
    Grabs (const XcbCalls& calls, xcb_connection_t* connection) : xcb (calls), c (connection) {}

    void grab (const GrabThread::Grab& g)
    {
        modifierKeys = g.modifierKeys;
        releaseAllBut (g.own, g.host);
        auto& held = byHost[g.host];
        if (held.own != 0 && held.keys != g.keys)
        {
            set (held, false);
            letGo();
        }
        const bool same = held.own != 0 && held.keys == g.keys;
        held = g;
        if (!same)
            set (held, true);
    }

    void release (unsigned long own) { releaseAllBut (own, 0); }

    /** A key event the server delivered to a grab: the window of the module
        it goes to, 0 when none holds that grab now. */
    unsigned long caught (const xcb_key_press_event_t& key)
    {
        // A modifier going down or up while a grab holds the keyboard (Ctrl
        // let go before the C of Ctrl+C) would never reach the host, which
        // may follow the modifiers by their own events, as JUCE does: it
        // would take every later key for one typed with Ctrl. Also from a
        // grab dropped while its key was down.
        const bool down = (key.response_type & 0x7f) == XCB_KEY_PRESS;
        if (modifierKeys[key.detail])
            xcb.sendEvent (c, false, key.event, down ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*> (&key));

        const auto found = byHost.find (key.event);
        if (found != byHost.end())
            return found->second.own;

        // A grab dropped since, still holding the keyboard until its key
        // goes up: nobody follows its keys, so none may wait for them.
        letGo();
        return 0;
    }

    /** Sends `key` to the module's window `own` (to the client that made
        it, JUCE: whatever that window selects), then lets the next key event
        come. The server carries out both after the modifier sent to the host
        before, so the host hears it before any key typed after this one. */
    void passOn (xcb_key_press_event_t key, unsigned long own)
    {
        key.event = (xcb_window_t) own;
        key.child = XCB_NONE;
        xcb.sendEvent (c, false, key.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*> (&key));
        xcb.allowEvents (c, XCB_ALLOW_SYNC_KEYBOARD, XCB_CURRENT_TIME);
    }

private:
    void releaseAllBut (unsigned long own, unsigned long keep)
    {
        bool dropped = false;
        for (auto it = byHost.begin(); it != byHost.end();)
        {
            if (it->second.own == own && it->first != keep)
            {
                set (it->second, false);
                it = byHost.erase (it);
                dropped = true;
            }
            else
            {
                ++it;
            }
        }
        if (dropped)
            letGo();
    }

    /** Grabs or lets go of a grab's keys. Pointer events go on as ever, the
        keyboard's wait for the thread after each key event. A host's window
        already gone: the error comes back here, and is read and dropped. */
    void set (const GrabThread::Grab& g, bool grab)
    {
        for (const auto& k : g.keys)
        {
            if (grab)
                xcb.grabKey (c, false, (xcb_window_t) g.host, k.modifiers, k.keycode, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_SYNC);
            else
                xcb.ungrabKey (c, k.keycode, (xcb_window_t) g.host, k.modifiers);
        }
    }

    /** Lets every key through from now on, should a grab of this connection
        hold the keyboard: no key waits for a grab nobody follows. */
    void letGo() { xcb.allowEvents (c, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME); }

    const XcbCalls& xcb;
    xcb_connection_t* c;
    std::map<unsigned long, GrabThread::Grab> byHost;
    std::bitset<256> modifierKeys; // the server's, as the last grab told them
};
} // namespace

//==============================================================================
GrabThread& GrabThread::instance()
{
    static GrabThread grabThread;
    return grabThread;
}

GrabThread::GrabThread()
{
    // Loaded first, so that it is unloaded after the thread has ended.
    XcbCalls::get();
}

GrabThread::~GrabThread()
{
    if (thread.joinable())
    {
        send ({Command::Kind::quit, {}});
        thread.join();
    }
    if (wake >= 0)
        ::close (wake);
}

void GrabThread::grab (Grab g, const std::string& display)
{
    if (!thread.joinable())
    {
        if (XcbCalls::get().connect == nullptr)
            return;
        wake = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wake < 0)
            return;
        thread = std::thread ([this, display] { run (display); });
    }
    send ({Command::Kind::grab, std::move (g)});
}

void GrabThread::release (unsigned long own)
{
    if (thread.joinable())
        send ({Command::Kind::release, {own, 0, {}, {}}});
}

bool GrabThread::settled() const
{
    return commandsSettled == commandsSent;
}

bool GrabThread::handedOn (unsigned long window, bool down, unsigned int keycode, unsigned long time)
{
    const std::lock_guard<std::mutex> hold (lock);
    for (auto it = sent.begin(); it != sent.end(); ++it)
    {
        if (it->window == window && it->down == down && it->keycode == keycode && it->time == time)
        {
            // JUCE reads them in the order they were sent: those before it
            // went to a window that was gone.
            sent.erase (sent.begin(), it + 1);
            return true;
        }
    }
    return false;
}

void GrabThread::send (Command command)
{
    if (ended)
        return;
    {
        const std::lock_guard<std::mutex> hold (lock);
        commands.push_back (std::move (command));
        ++commandsSent;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (wake, &one, sizeof (one));
}

void GrabThread::run (std::string display)
{
    ::pthread_setname_np (::pthread_self(), "key grabs");
    const auto& xcb = XcbCalls::get();
    auto* c = xcb.connect (display.c_str(), nullptr);
    if (xcb.hasError (c) != 0)
    {
        xcb.disconnect (c);
        ended = true;
        return;
    }

    Grabs grabs (xcb, c);
    pollfd watched[] = {{xcb.fileDescriptor (c), POLLIN, 0}, {wake, POLLIN, 0}};
    for (bool quit = false; !quit;)
    {
        std::vector<Command> todo;
        {
            const std::lock_guard<std::mutex> hold (lock);
            todo.swap (commands);
        }
        for (auto& command : todo)
        {
            if (command.kind == Command::Kind::grab)
                grabs.grab (command.grab);
            else if (command.kind == Command::Kind::release)
                grabs.release (command.grab.own);
            else
                quit = true;
        }
        // The server carries out a connection's requests in order: once it
        // answers one made after them, the grabs are in place.
        if (!todo.empty() && !quit)
        {
            std::free (xcb.getInputFocusReply (c, xcb.getInputFocus (c), nullptr));
            commandsSettled += (unsigned long) todo.size();
        }

        // Writing may read what has come in meanwhile: what waits is handled
        // before the thread sleeps on the connection again.
        for (;;)
        {
            xcb.flush (c);
            auto* event = xcb.pollForEvent (c);
            if (event == nullptr)
                break;
            const auto type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
            {
                const auto key = *reinterpret_cast<const xcb_key_press_event_t*> (event);
                if (const auto own = grabs.caught (key); own != 0)
                {
                    {
                        const std::lock_guard<std::mutex> hold (lock);
                        sent.push_back ({own, type == XCB_KEY_PRESS, key.detail, key.time});
                        while (sent.size() > sentKept)
                            sent.pop_front();
                    }
                    grabs.passOn (key, own);
                }
            }
            // Errors (a host's window gone) and the rest: nothing to do.
            std::free (event);
        }
        if (quit || xcb.hasError (c) != 0)
            break;

        if (::poll (watched, 2, -1) < 0 && errno != EINTR)
            break;
        if ((watched[1].revents & POLLIN) != 0)
        {
            uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read (wake, &count, sizeof (count));
        }
    }

    // The server drops the connection's grabs with it, and lets go of the
    // keyboard should one of them hold it.
    xcb.disconnect (c);
    ended = true;
}
