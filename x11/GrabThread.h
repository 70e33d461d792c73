#pragma once

#include <atomic>
#include <bitset>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/**
    The module's passive key grabs on its hosts' windows (HostKeys), held on
    an X connection of the module's own that a thread of its own reads at
    once, so that no key of any program ever waits on the host's GUI thread.

    The grabs hold the keyboard in its synchronous mode: once one has caught
    a key, the X server hands on one key event at a time, to the grab, and
    waits for the next to be let through. The thread lets it through as soon
    as it has read the event, after sending a modifier going up or down on to
    the host's window and the key to the editor's own window, all on its one
    connection, so the server delivers them in that order: the host hears a
    Ctrl let go during the grab before any key typed after it, and gets
    neither half of the grabbed key. JUCE reads the key on the message thread
    whenever that comes (HostKeys marks it as typed, handedOn).

    The thread speaks to the server through libxcb: the errors of its
    requests (a host's window gone) come back on its own connection, never
    through Xlib's error handler, which is the process's.

    Every grab dropped lets the keyboard go at once (a key of it may be on
    its way), and so does a key that comes from a grab no longer held. When
    the module is unloaded the thread is joined and its connection closed,
    and the server drops its grabs with it.

    The message thread queues commands and wakes the thread; it never waits
    for it, but to join it when the module is unloaded, and shares with it
    only a lock held for a few instructions.
*/
class GrabThread
{
public:
    /** A key grabbed: its keycode with exactly this state of the modifiers. */
    struct Key
    {
        unsigned char keycode = 0;
        unsigned short modifiers = 0;

        bool operator== (const Key& other) const { return keycode == other.keycode && modifiers == other.modifiers; }
    };

    /** What a window of the module grabs on a host's window. */
    struct Grab
    {
        unsigned long own = 0, host = 0;
        std::vector<Key> keys;

        /** The keycodes of the modifier keys: their events during a grab
            reach the host's window too. */
        std::bitset<256> modifierKeys;
    };

    /** The module's one instance. */
    static GrabThread& instance();

    ~GrabThread();

    /** `grab.keys`, pressed while the X keyboard focus is on `grab.host` or
        inside it, go to `grab.own` instead, until they go up; a host's own
        grab of the same keys wins. `own` lets go of what it grabbed on other
        windows; the last window of the module to grab a host's window holds
        it. The first grab opens the connection, to the X display named
        `display` (JUCE's), and starts the thread. */
    void grab (Grab grab, const std::string& display);

    /** Lets go of everything `own` grabbed, and of the keyboard. */
    void release (unsigned long own);

    /** Whether every grab and release asked for so far is in place on the
        server (the thread has made them and the server has answered a
        request made after them): a key pressed from now on meets them. For
        tests, which type right after asking. */
    bool settled() const;

    /** Whether the key event that reached `window` from another client is
        one this thread sent there from a grab (the key as typed); each is
        answered true once. Message thread. */
    bool handedOn (unsigned long window, bool down, unsigned int keycode, unsigned long time);

private:
    GrabThread();

    struct Command
    {
        enum class Kind
        {
            grab,
            release,
            quit
        } kind;
        Grab grab;
    };

    /** A key sent to a window of the module, not yet claimed by handedOn. */
    struct Sent
    {
        unsigned long window = 0;
        bool down = false;
        unsigned int keycode = 0;
        unsigned long time = 0;
    };

    void send (Command command);
    void run (std::string display);

    std::mutex lock; // over `commands` and `sent`
    std::vector<Command> commands;
    std::deque<Sent> sent;

    int wake = -1; // an eventfd the thread polls beside its connection
    std::thread thread;
    std::atomic<bool> ended{false}; // the thread has ended or could not connect
    std::atomic<unsigned long> commandsSent{0}, commandsSettled{0};

    GrabThread (const GrabThread&) = delete;
    GrabThread& operator= (const GrabThread&) = delete;
};
