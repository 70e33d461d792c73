#pragma once

#include "support/MessagePump.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <vector>

/**
    A tiny HTTP/1.1 responder for tests, listening on 127.0.0.1 (or another
    address of the loopback interface) on a port the system picks. Each path
    (the query is ignored) answers with a scripted reply: a status, a body, an
    optional Location header and an optional delay before anything is sent. A
    body is text, or bytes as they stand (a picture); it may drip (a few bytes
    at a time, with pauses) or break off before its end. Unscripted paths
    answer 404 with an empty body.
    Every reply closes its connection, so a client follows a redirect on a new
    one.

    Connections are served one at a time on the server's own thread. The
    destructor stops the server, also in the middle of a delayed reply (the
    delay waits in short slices), and closes the socket. A client that hangs
    up during a delay ends that delay, so the next connection is served.

    Test targets compile LoopbackHttpServer.cpp into their own sources.

    Any thread may script replies and read the requests.
*/
class LoopbackHttpServer : private juce::Thread
{
public:
    /** What one path answers. */
    struct Reply
    {
        int status = 200;
        juce::String body;
        /** Sent as a Location header when not empty. */
        juce::String location;
        /** Waited after the request has been read, before the reply is sent. */
        int delayMs = 0;
        /** Sent instead of `body` when not empty. (Not a juce::MemoryBlock:
            JUCE 7 copy-assigns an empty one through memcpy with null.) */
        std::vector<char> bytes;
        /** When above 0, the body goes out this many bytes at a time, `dripMs` apart. */
        int dripBytes = 0;
        int dripMs = 0;
        /** When 0 or more, the connection ends after this many bytes of the
            body, though its Content-Length announces all of it. */
        int cutAfterBytes = -1;

        static Reply text (const juce::String& body, int status = 200) { return {status, body, {}, 0, {}}; }
        static Reply binary (const juce::MemoryBlock& data, int status = 200)
        {
            const auto* begin = static_cast<const char*> (data.getData());
            return {status, {}, {}, 0, std::vector<char> (begin, begin + data.getSize())};
        }
        static Reply redirect (const juce::String& location, int status = 301) { return {status, {}, location, 0, {}}; }
        /** A body of `bytes` characters, longer than any client should read. */
        static Reply oversized (int bytes, const juce::String& prefix = {})
        {
            return {200, prefix + juce::String::repeatedString ("9", juce::jmax (0, bytes - prefix.length())), {}, 0, {}};
        }
        Reply delayedBy (int ms) const
        {
            auto r = *this;
            r.delayMs = ms;
            return r;
        }
        /** This reply with its body sent `count` bytes at a time, `everyMs` apart. */
        Reply drippedBy (int count, int everyMs) const
        {
            auto r = *this;
            r.dripBytes = count;
            r.dripMs = everyMs;
            return r;
        }
        /** This reply breaking off after `count` bytes of its body. */
        Reply cutAfter (int count) const
        {
            auto r = *this;
            r.cutAfterBytes = count;
            return r;
        }
    };

    /** Binds to `host` (such as 127.0.0.2, which the fetcher's rules do not
        count as loopback, so it stands for a host elsewhere) and starts
        listening; isListening() tells whether that worked. */
    explicit LoopbackHttpServer (const juce::String& host = "127.0.0.1");
    ~LoopbackHttpServer() override;

    bool isListening() const { return port > 0; }
    int getPort() const { return port; }

    /** "http://<host>:<port>" followed by the path (which starts with '/'). */
    juce::String address (const juce::String& path = "/") const;
    juce::URL url (const juce::String& path = "/") const { return juce::URL (address (path)); }

    /** Scripts the reply of one path, e.g. "/api/version.php". */
    void setReply (const juce::String& path, const Reply& reply);
    /** Forgets every scripted reply, every recorded request and connection. */
    void reset();
    /** Ends the delay of the reply being held now and of every later one until
        reset(): a test holds a reply with a long delay, checks what its client
        shows meanwhile, then lets the reply go. */
    void endDelays() { delaysEnded = true; }

    /** The request targets received so far ("/api/version.php?p=Solvrin"), in order. */
    juce::StringArray getRequests() const;
    int getRequestCount() const { return getRequests().size(); }
    /** The connections accepted so far, whether a request came on them or not. */
    int getConnectionCount() const { return connections; }
    /** Waits until at least `count` requests have arrived or `timeoutMs` passed. */
    bool waitForRequests (int count, int timeoutMs = MessagePump::generousMs) const;

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);
    /** Waits `ms` in short slices; false when the server is stopping or the
        client has hung up. */
    bool pause (juce::StreamingSocket& connection, int ms);

    juce::StreamingSocket listener;
    const juce::String host;
    int port = 0;
    std::atomic<int> connections { 0 };
    std::atomic<bool> delaysEnded { false };

    mutable juce::CriticalSection lock;
    std::map<juce::String, Reply> replies;
    juce::StringArray requests;
    juce::WaitableEvent requestArrived;

    JUCE_DECLARE_NON_COPYABLE (LoopbackHttpServer)
};
