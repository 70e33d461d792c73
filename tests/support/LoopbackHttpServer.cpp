/*
 * Answers HTTP requests from a table of scripted replies, on one thread that accepts a connection,
 * serves it to its end and then takes the next. serve() reads up to the blank line, records the
 * target, copies the reply scripted for its path, waits out the delay and sends head and body,
 * whole or in drips. Scripts and recorded requests are shared with the test's threads under the
 * lock; the connection count and the end of delays are atomics.
 */
#include "LoopbackHttpServer.h"

#include <cerrno>
#include <sys/socket.h>

namespace
{
juce::String reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

/** Sends everything, waiting for room in between: reading left the socket
    non-blocking. A client that has hung up ends it without SIGPIPE. */
bool writeAll (juce::StreamingSocket& socket, const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    size_t sent = 0;
    while (sent < data.getSize())
    {
        // Each wait has its own 5 seconds, so a slow client that keeps reading may take longer in
        // total. A timeout and a socket error both end the send.
        if (socket.waitUntilReady (false, 5000) != 1)
            return false;
        const auto n = ::send (socket.getRawSocketHandle(), bytes + sent, data.getSize() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        sent += (size_t) n;
    }
    return true;
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer (const juce::String& hostToBind)
    : juce::Thread ("loopback http"), host (hostToBind)
{
    // Port 0 lets the system choose a free one. When binding fails, port stays 0 and the thread is
    // not started.
    if (listener.createListener (0, host))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    signalThreadShouldExit();
    // The thread only ever waits in slices of at most 20 ms.
    stopThread (5000);
    // Closed after the thread has stopped, since run() waits on this socket.
    listener.close();
}

juce::String LoopbackHttpServer::address (const juce::String& path) const
{
    return "http://" + host + ":" + juce::String (port) + path;
}

void LoopbackHttpServer::setReply (const juce::String& path, const Reply& reply)
{
    const juce::ScopedLock sl (lock);
    replies[path] = reply;
}

void LoopbackHttpServer::reset()
{
    const juce::ScopedLock sl (lock);
    replies.clear();
    requests.clear();
    connections = 0;
    delaysEnded = false;
}

juce::StringArray LoopbackHttpServer::getRequests() const
{
    const juce::ScopedLock sl (lock);
    return requests;
}

bool LoopbackHttpServer::waitForRequests (int count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (getRequestCount() < count)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // The count decides; the signal merely cuts the wait short, so one taken by another waiter
        // costs at most 20 ms.
        const_cast<juce::WaitableEvent&> (requestArrived).wait (20);
    }
    return true;
}

// True means the reply may go on: the time ran out, or endDelays() was called.
bool LoopbackHttpServer::pause (juce::StreamingSocket& connection, int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end && !delaysEnded)
    {
        if (threadShouldExit())
            return false;
        // A client that gave up closes its end: readable, and nothing to read.
        if (connection.waitUntilReady (true, juce::jmin (20, (int) (end - juce::Time::getMillisecondCounter()))) != 0)
        {
            // Bytes the client sends meanwhile are read and dropped, or the socket would stay
            // readable and the loop would spin.
            char probe[256];
            if (connection.read (probe, (int) sizeof (probe), false) <= 0)
                return false;
        }
    }
    return !threadShouldExit();
}

void LoopbackHttpServer::run()
{
    while (!threadShouldExit())
    {
        // Never block in accept: the destructor must be able to stop us.
        if (listener.waitUntilReady (true, 20) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection != nullptr)
        {
            ++connections;
            serve (*connection);
        }
    }
}

void LoopbackHttpServer::serve (juce::StreamingSocket& connection)
{
    // The request line and headers; a GET has no body. A loaded machine may
    // let the client connect well before it sends them.
    juce::MemoryBlock received;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) MessagePump::generousMs;
    while (!threadShouldExit() && juce::Time::getMillisecondCounter() < end)
    {
        // The whole buffer is searched each time, as the blank line may be split between two
        // reads.
        if (received.toString().contains ("\r\n\r\n"))
            break;
        const int ready = connection.waitUntilReady (true, 20);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        char buffer[1024];
        const int n = connection.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            return;
        received.append (buffer, (size_t) n);
    }

    const auto requestLine = received.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    // "GET /a?b=1 HTTP/1.1" gives the target "/a?b=1", which is recorded, and the path "/a", which
    // looks up the reply.
    const auto target = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    const auto path = target.upToFirstOccurrenceOf ("?", false, false);
    if (target.isEmpty())
        return;

    // Stands when no script matches the path. A scripted reply is copied under the lock, so
    // setReply() neither waits for a long delay nor changes a reply being sent.
    Reply reply { 404, {}, {}, 0, {} };
    {
        const juce::ScopedLock sl (lock);
        requests.add (target);
        if (auto it = replies.find (path); it != replies.end())
            reply = it->second;
    }
    // Signalled before the delay, so a test can see the request while its reply is held.
    requestArrived.signal();

    if (reply.delayMs > 0 && !pause (connection, reply.delayMs))
        return;

    const bool binary = !reply.bytes.empty();
    juce::MemoryBlock body;
    if (binary)
        body.append (reply.bytes.data(), reply.bytes.size());
    else
        body.append (reply.body.toRawUTF8(), reply.body.getNumBytesAsUTF8());

    juce::String head;
    head << "HTTP/1.1 " << reply.status << " " << reasonPhrase (reply.status) << "\r\n"
         << "Content-Type: " << (binary ? "application/octet-stream" : "text/plain; charset=utf-8") << "\r\n"
         << "Content-Length: " << (int) body.getSize() << "\r\n"
         << "Connection: close\r\n";
    if (reply.location.isNotEmpty())
        head << "Location: " << reply.location << "\r\n";
    head << "\r\n";

    juce::MemoryBlock out;
    out.append (head.toRawUTF8(), head.getNumBytesAsUTF8());
    // With a body of 100 bytes, a cut after 30 sends 30 under a Content-Length of 100, and a cut
    // after 500 sends all 100.
    const auto toSend = reply.cutAfterBytes >= 0 ? juce::jmin ((size_t) reply.cutAfterBytes, body.getSize())
                                                 : body.getSize();
    if (reply.dripBytes <= 0)
    {
        out.append (body.getData(), toSend);
        writeAll (connection, out);
        return;
    }

    if (!writeAll (connection, out))
        return;
    // 10 bytes in drips of 4 go out as 4, 4 and 2, with a pause before the second and the third.
    for (size_t sent = 0; sent < toSend; sent += (size_t) reply.dripBytes)
    {
        if (sent > 0 && !pause (connection, reply.dripMs))
            return;
        const auto n = juce::jmin ((size_t) reply.dripBytes, toSend - sent);
        if (!writeAll (connection, juce::MemoryBlock (static_cast<const char*> (body.getData()) + sent, n)))
            return;
    }
}
