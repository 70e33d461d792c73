#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

/**
    Fetches one URL at a time on a background thread of its own ("url"), as
    text or as an image, and reports the outcome to its listeners while holding
    JUCE's message-manager lock, so that listeners may touch components and the
    configuration directly (but must never wait for the message thread).

    The transport is JUCE's web stream (libcurl on Linux), for http(s)
    addresses only; TLS is JUCE's. Redirects are followed here, one at a time
    and at most 5, and only where they keep to https, or from plain http on a
    loopback host to a loopback host (WebAddress::mayRedirect): never to plain
    http elsewhere, nor to file or ftp. A redirect not followed is the reply.
    Only a 200 is an answer; any other reply is a fault with its status, its
    page unread. The whole exchange (connecting, redirects, reading the reply)
    has one deadline, 10 s unless set: a reply that has not ended by then is
    stopped, however steadily it drips. A text longer than the byte limit is
    not read further, and a reply that broke off or was stopped is not taken
    for a whole one: both count as no usable text, and getFault() tells which.

    A request while a fetch runs is dropped, not queued. cancel() ends a
    running fetch without a callback: it stops the stream from another thread,
    or the decode of a fetched picture, and waits for the fetch thread to
    return by itself. The thread is never
    killed (juce::Thread::stopThread would kill it when its time-out ran out,
    possibly inside libcurl), so owners call cancel() instead of stopThread.
    The destructor cancels too. Owners that must not wait hand the fetcher to
    retire() instead of deleting it.

    Requests, listener changes and cancel() belong to the message thread; the
    callbacks arrive on the fetch thread, under the message-manager lock.
*/
class AsyncUrl : public juce::Thread,
                 public juce::ChangeBroadcaster
{
public:
    /** Receives a fetcher's outcome. Every callback has an empty default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A text fetch succeeded: a 200 with a non-empty body. Bytes of the
            body that are not UTF-8 arrive as U+FFFD. */
        virtual void asyncUrlResult (AsyncUrl*, const juce::String& text) {}
        /** Never called by this fetcher. */
        virtual void asyncUrlDownloadResult (AsyncUrl*) {}
        /** An image fetch ended; the image is invalid when the reply was not
            a 200 (its page is not the picture asked for) or not a PNG or JPEG
            that PictureDecoder could decode. */
        virtual void asyncUrlImageResult (AsyncUrl*, const juce::Image& image) {}
        /** A text fetch gave no usable text; `status` is the HTTP status as a
            decimal number, "0" when no HTTP reply arrived. The fetcher's
            getFault() tells what happened. */
        virtual void asyncUrlFault (AsyncUrl*, const juce::String& status) {}
        /** Upload progress (bytes sent / total), on the fetch thread without the lock. */
        virtual void asyncUrlProgress (AsyncUrl*, float fraction) {}
    };

    AsyncUrl();
    ~AsyncUrl() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Starts fetching the URL's content as text; returns false (and changes
        nothing) while a fetch is running. */
    bool retrieveFullText (juce::URL url);
    /** The same for an image. */
    bool retrieveImage (juce::URL url);

    /** Ends a running fetch without any callback and returns once its thread
        has ended. Never kills the thread. Safe to call when idle. */
    void cancel();

    /** Ends `fetcher`'s fetch without any callback, as cancel() does, but
        without waiting for its thread: an idle fetcher is deleted at once, a
        busy one on the message thread once its thread has ended (or when JUCE
        shuts down, which then waits for it). For owners that must not hold up
        the message thread, such as a component being destroyed. Remove your
        listeners first. Message thread, or a listener's callback. */
    static void retire (std::unique_ptr<AsyncUrl> fetcher);

    bool isFetching() const { return isThreadRunning(); }

    void requestAbortUpload() { abort = true; }
    bool shouldAbortUpload() const { return abort; }

    /** Longest text accepted, in bytes (64 KiB unless set); a longer body is
        dropped and reported as a fault with its status. */
    void setMaxTextBytes (int bytes) { maxTextBytes = juce::jmax (1, bytes); }

    /** Time allowed for the whole exchange of a fetch, from connecting to the
        last byte of the reply (10 s unless set). Set it while no fetch runs. */
    void setTimeout (int ms) { timeoutMs = juce::jmax (1, ms); }
    int getTimeout() const { return timeoutMs; }

    /** Why the last fetch gave no usable reply. */
    enum class Fault
    {
        none,       ///< a whole reply arrived (or no fetch has ended yet)
        noReply,    ///< no HTTP reply: no transport, no connection (status 0)
        httpStatus, ///< a reply other than a 200, or a 200 without a body
        tooLong,    ///< a 200 whose body is longer than the byte limit
        cutShort,   ///< the reply broke off before its end
        timedOut    ///< the exchange had not ended when its time was up
    };

    /** The last fetch's fault. Read it in a listener's callback, or while no
        fetch runs. */
    Fault getFault() const { return fault; }

    /** The HTTP status of the last fetch (-1 until its thread begins). */
    int getStatus() const { return httpStatus; }
    /** The text of the last text fetch. Read it only while no fetch runs. */
    const juce::String& getResultText() const { return resultText; }

    /** Progress callback of the stream; false asks it to abort. */
    static bool openStreamProgressCallback (void* context, int bytesSent, int totalBytes);

    /** Whether JUCE's web stream can work here: on Linux it loads libcurl at
        run time and dereferences null when the library is missing, so a fetch
        without it is reported as a fault "0" instead of being attempted. */
    static bool isLibcurlAvailable();

protected:
    /** The check made before every fetch, on the fetch thread; tests replace
        it (a subclass that does must cancel() in its own destructor). */
    virtual bool transportAvailable() const { return isLibcurlAvailable(); }

    /** Asked again and again while a fetched picture is decoded, on the fetch
        thread: false, once the fetch is cancelled or retired, ends the decode
        at once. Tests watch it (a subclass that does must cancel() in its own
        destructor). */
    virtual bool decodeMayGoOn();

private:
    enum Mode
    {
        textMode = 0,
        imageMode = 1
    };

    bool start (const juce::URL& target, int newMode);
    /** The part of cancel() that does not wait. */
    void stop();
    void run() override;
    /** Fetches and closes the stream; returns false when cancelled. */
    bool fetchText();
    bool fetchImage (juce::Image& result);
    /** Opens `target` as a GET stream registered for cancel(), following no
        redirect; null when cancelled or when the deadline has passed. */
    std::unique_ptr<juce::WebInputStream> openStream (const juce::URL& target);
    /** Connects to the URL and follows its redirects, one at a time and each
        only where WebAddress::mayRedirect allows, at most 5. Returns the open
        stream of the last reply, its status in httpStatus; null when
        cancelled or when no reply came (status 0): no transport, an address
        other than http(s), no connection. */
    std::unique_ptr<juce::WebInputStream> connect();
    void closeStream (std::unique_ptr<juce::WebInputStream>& stream);
    /** Connects and reads the reply's body into `body` when the status is
        200 (at most `limit` bytes), all within the deadline; sets `fault`.
        Returns false when cancelled. */
    bool exchange (int limit, juce::MemoryBlock& body);
    /** The deadline's end: stops the stream as cancel() does, without
        cancelling, so the fetch ends and is reported as timed out. Called on
        the deadline's own thread. */
    void expire();

    juce::ListenerList<Listener> listeners;
    int mode = textMode;
    std::atomic<int> httpStatus { -1 };
    juce::URL url;
    juce::String resultText;
    std::atomic<bool> abort { false };

    int maxTextBytes = 65536;
    int timeoutMs = 10000;
    Fault fault = Fault::none;
    /** Set when the deadline of the running exchange has passed. */
    std::atomic<bool> expired { false };

    /** Guards `openedStream`, the stream cancel() may stop from the message thread. */
    juce::CriticalSection streamLock;
    juce::WebInputStream* openedStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};
