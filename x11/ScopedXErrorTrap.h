#pragma once

struct _XDisplay;

/**
    Keeps the X errors of our own requests away from the process's X error
    handler while it lives.

    Xlib has one error handler per process. Inside a plug-in it is the host's,
    and a GTK host's ends the process on an error it did not expect. A request
    about a window another client owns (the window manager's frame, a host's
    window, whatever holds the focus) fails with BadWindow whenever that client
    destroys the window first, which no check beforehand can rule out. So such
    requests are made inside a trap.

    While a trap lives, its own handler is the process's: errors of the
    requests sent on the trap's display after the trap was made are recorded
    here; any other error (an earlier request's, another display's) goes on to
    the handler that was in force. When the trap ends it waits for the server
    to answer everything sent (XSync; not when the last request sent had a
    reply and it has come, after the errors of everything before it), so late
    errors are caught too, and puts back exactly the handler it found.

    Message thread only: the handler is the process's, and traps are kept in
    a stack of their own, so they must end in the order they were made (nested
    traps work). A trap of its own requests holds the display locked
    (XLockDisplay) for its life, so no other thread's requests fall inside it;
    it may be made while the same thread already holds the lock, as JUCE's
    ScopedXLock does.
*/
class ScopedXErrorTrap
{
public:
    /** Which errors a trap keeps. */
    enum class Keeps
    {
        /** Those of the requests sent while it lives; it waits for the server
            to answer them when it ends. */
        ownRequests,

        /** Every error Xlib reads on its display while it lives, also of
            requests sent before, and it does not wait for the server when it
            ends: waiting reads the events that have come in meanwhile off the
            connection, and a run loop that watches the connection for input
            would not hear of them. For a connection of ours alone, around the
            handling of its events; an error that comes late is read, and kept,
            while the next one is handled. The display is not locked: the code
            inside may wait for another thread that makes requests of its own
            (JUCE's MessageManagerLock), and an error that such a thread reads
            goes to the handler found. */
        everythingRead
    };

    /** A trap on JUCE's own display, the one its windows live on. Does nothing
        when JUCE has no display. */
    explicit ScopedXErrorTrap (Keeps keeps = Keeps::ownRequests);

    /** A trap on a display of our own connection (Xlib's `Display*`). */
    explicit ScopedXErrorTrap (_XDisplay* display, Keeps keeps = Keeps::ownRequests);

    ~ScopedXErrorTrap();

    /** Waits for the server to answer every request sent so far and says
        whether one of those sent since the trap was made failed. */
    bool failed();

    /** The X error code of the first request that failed (for example
        BadWindow), 0 while none has; call failed() first to wait for late
        errors. */
    int errorCode() const { return error; }

private:
    struct Handler; // the process's handler while traps live; Xlib's types stay in the source

    _XDisplay* display = nullptr;
    Keeps keeps;
    unsigned long firstSerial = 0;
    int error = 0;
    void (*previous)() = nullptr; // the handler found, as a plain function pointer
    ScopedXErrorTrap* outer = nullptr;

    ScopedXErrorTrap (const ScopedXErrorTrap&) = delete;
    ScopedXErrorTrap& operator= (const ScopedXErrorTrap&) = delete;
};
