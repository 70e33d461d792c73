#include "AsyncUrl.h"

#include "OutsideText.h"
#include "PictureDecoder.h"
#include "WebAddress.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
/** Larger pictures than this are not read. */
constexpr int maxImageBytes = 16 * 1024 * 1024;
/** Most redirects followed for one fetch. */
constexpr int maxRedirects = 5;

/** Hands the stream's upload progress to the fetcher's static callback. */
struct ProgressRelay : juce::WebInputStream::Listener
{
    explicit ProgressRelay (AsyncUrl& f) : fetcher (f) {}

    bool postDataSendProgress (juce::WebInputStream&, int bytesSent, int totalBytes) override
    {
        return AsyncUrl::openStreamProgressCallback (&fetcher, bytesSent, totalBytes);
    }

    AsyncUrl& fetcher;
};

/** How reading a reply's body ended. */
enum class Body
{
    whole,
    tooLong,
    broken ///< the stream ended in an error: cut off, stopped, or stalled
};

/** Reads at most `limit` bytes of the body. */
Body readBounded (juce::WebInputStream& in, int limit, juce::MemoryBlock& out)
{
    char buffer[4096];
    for (;;)
    {
        const int n = in.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            return in.isError() ? Body::broken : Body::whole;
        if ((int) out.getSize() + n > limit)
            return Body::tooLong;
        out.append (buffer, (size_t) n);
    }
}

/** Calls `expire` on a thread of its own when `ms` have passed before it is
    destroyed. libcurl's own time-outs bound only the connection and a reply
    that stops flowing: one that drips a few bytes at a time would hold the
    fetch for as long as it drips. (Where no thread can be started, the fetch
    goes on with libcurl's time-outs alone: nothing is thrown on the fetch
    thread.) */
class ExchangeDeadline
{
public:
    ExchangeDeadline (int ms, std::function<void()> expire)
    {
        try
        {
            watcher = std::thread ([this, ms, expire = std::move (expire)]
                                   {
                                       std::unique_lock<std::mutex> lock (mutex);
                                       if (!ended.wait_for (lock, std::chrono::milliseconds (ms), [this] { return over; }))
                                       {
                                           lock.unlock();
                                           expire();
                                       }
                                   });
        }
        catch (const std::system_error&)
        {
        }
    }

    ~ExchangeDeadline()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            over = true;
        }
        ended.notify_all();
        if (watcher.joinable())
            watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (ExchangeDeadline)
};
juce::Image toImage (const PictureDecoder::Pixels& pixels)
{
    const int width = pixels.size.width;
    juce::Image image (juce::Image::ARGB, width, pixels.size.height, false);
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < bits.height; ++y)
        std::memcpy (bits.getLinePointer (y), pixels.argb.data() + (size_t) y * (size_t) width, (size_t) width * 4);
    return image;
}

/** Fetchers retired while their thread still ran. Each is deleted on the
    message thread once its thread has ended; any still running when JUCE
    shuts down are deleted then, each waiting for its own thread. Reached on
    the message thread, or by a listener under the message-manager lock. */
class RetiredFetchers : private juce::Timer,
                        private juce::DeletedAtShutdown
{
public:
    ~RetiredFetchers() override { clearSingletonInstance(); }

    void add (std::unique_ptr<AsyncUrl> fetcher)
    {
        fetchers.push_back (std::move (fetcher));
        startTimer (20);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (RetiredFetchers)

private:
    void timerCallback() override
    {
        fetchers.erase (std::remove_if (fetchers.begin(), fetchers.end(), [] (auto& f) { return !f->isFetching(); }),
                        fetchers.end());
        if (fetchers.empty())
            stopTimer();
    }

    std::vector<std::unique_ptr<AsyncUrl>> fetchers;
};

JUCE_IMPLEMENT_SINGLETON (RetiredFetchers)
} // namespace

AsyncUrl::AsyncUrl() : juce::Thread ("url") {}

AsyncUrl::~AsyncUrl()
{
    abort = true;
    cancel();
}

bool AsyncUrl::retrieveFullText (juce::URL target)
{
    return start (target, textMode);
}

bool AsyncUrl::retrieveImage (juce::URL target)
{
    return start (target, imageMode);
}

bool AsyncUrl::start (const juce::URL& target, int newMode)
{
    if (isThreadRunning())
        return false;

    // A cancel() that came before is over; this request starts afresh.
    abort = false;
    mode = newMode;
    httpStatus = -1;
    // Copy-constructed and moved in: JUCE 7's MemoryBlock copy assignment
    // hands memcpy a null pointer when the URL carries no post data.
    url = juce::URL (target);
    return startThread();
}

void AsyncUrl::cancel()
{
    if (!isThreadRunning())
        return;

    stop();
    // From a listener (on the fetch thread itself) the thread ends on return.
    // Otherwise the stream gives up within about a second of being stopped;
    // the thread then returns without calling anyone.
    if (juce::Thread::getCurrentThreadId() != getThreadId())
        waitForThreadToExit (-1);
}

void AsyncUrl::stop()
{
    abort = true;
    if (juce::Thread::getCurrentThreadId() == getThreadId())
        return;

    // Also wakes a wait for the message-manager lock.
    signalThreadShouldExit();
    const juce::ScopedLock sl (streamLock);
    if (openedStream != nullptr)
        openedStream->cancel();
}

void AsyncUrl::retire (std::unique_ptr<AsyncUrl> fetcher)
{
    if (fetcher == nullptr)
        return;

    fetcher->stop();
    if (fetcher->isThreadRunning())
        RetiredFetchers::getInstance()->add (std::move (fetcher));
}

bool AsyncUrl::openStreamProgressCallback (void* context, int bytesSent, int totalBytes)
{
    auto* fetcher = static_cast<AsyncUrl*> (context);
    if (!fetcher->listeners.isEmpty() && totalBytes > 0)
        fetcher->listeners.call ([&] (Listener& l) { l.asyncUrlProgress (fetcher, (float) bytesSent / (float) totalBytes); });
    return !fetcher->abort;
}

bool AsyncUrl::decodeMayGoOn()
{
    return !abort && !threadShouldExit();
}

bool AsyncUrl::isLibcurlAvailable()
{
   #if JUCE_LINUX && JUCE_USE_CURL && JUCE_LOAD_CURL_SYMBOLS_LAZILY
    // The names JUCE tries, in its order.
    static const bool available = []
    {
        for (auto* name : {"libcurl.so", "libcurl.so.4", "libcurl.so.3"})
        {
            juce::DynamicLibrary libcurl;
            if (libcurl.open (name))
                return libcurl.getFunction ("curl_multi_init") != nullptr
                       && libcurl.getFunction ("curl_version_info") != nullptr;
        }
        return false;
    }();
    return available;
   #else
    return true;
   #endif
}

std::unique_ptr<juce::WebInputStream> AsyncUrl::openStream (const juce::URL& target)
{
    const juce::ScopedLock sl (streamLock);
    if (abort || threadShouldExit() || expired)
        return {};

    // Redirects are ours to follow (connect()).
    auto stream = std::make_unique<juce::WebInputStream> (target, false);
    stream->withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);
    openedStream = stream.get();
    return stream;
}

void AsyncUrl::closeStream (std::unique_ptr<juce::WebInputStream>& stream)
{
    {
        const juce::ScopedLock sl (streamLock);
        openedStream = nullptr;
    }
    stream.reset();
}

std::unique_ptr<juce::WebInputStream> AsyncUrl::connect()
{
    // Asked outside the lock, which stop() takes: the check may take its time.
    if (!transportAvailable())
        return {};

    auto address = url.toString (true);
    const auto scheme = WebAddress::schemeOf (address);
    if ((scheme != "https" && scheme != "http") || WebAddress::hostOf (address).isEmpty())
        return {};

    auto target = juce::URL (url);
    ProgressRelay relay (*this);
    for (int redirects = 0;; ++redirects)
    {
        httpStatus = 0;
        auto stream = openStream (target);
        if (stream == nullptr)
            return {};
        if (!stream->connect (&relay))
        {
            closeStream (stream);
            return {};
        }

        httpStatus = juce::jmax (0, stream->getStatusCode());
        const bool redirected = httpStatus == 301 || httpStatus == 302 || httpStatus == 303 || httpStatus == 307
                                || httpStatus == 308;
        if (!redirected || redirects == maxRedirects)
            return stream;

        // Anywhere the rule does not allow, the redirect itself is the reply.
        const auto next = WebAddress::resolve (address, stream->getResponseHeaders()["Location"].trim());
        if (!WebAddress::mayRedirect (address, next))
            return stream;

        closeStream (stream);
        address = next;
        target = juce::URL::createWithoutParsing (next);
    }
}

void AsyncUrl::expire()
{
    expired = true;
    const juce::ScopedLock sl (streamLock);
    if (openedStream != nullptr)
        openedStream->cancel();
}

bool AsyncUrl::exchange (int limit, juce::MemoryBlock& body)
{
    fault = Fault::none;
    expired = false;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // libcurl's own time-outs run out at the deadline or later.
    const auto timeIsUp = [&] { return expired || juce::Time::getMillisecondCounterHiRes() - started >= timeoutMs; };
    const ExchangeDeadline deadline (timeoutMs, [this] { expire(); });

    // No stream: cancelled, or no reply (reported with status 0). A stream
    // that found no server has status 0 too.
    auto stream = connect();
    if (stream == nullptr || httpStatus == 0)
    {
        if (stream != nullptr)
            closeStream (stream);
        fault = timeIsUp() ? Fault::timedOut : Fault::noReply;
        return !abort;
    }

    if (httpStatus != 200)
        fault = Fault::httpStatus;
    else
        switch (readBounded (*stream, limit, body))
        {
            case Body::whole:
                fault = body.isEmpty() ? Fault::httpStatus : Fault::none;
                break;
            case Body::tooLong:
                fault = Fault::tooLong;
                break;
            case Body::broken:
                fault = timeIsUp() ? Fault::timedOut : Fault::cutShort;
                break;
        }

    // Only a whole reply is one: part of one may read as another answer.
    if (fault != Fault::none)
        body.reset();

    closeStream (stream);
    return !abort;
}

bool AsyncUrl::fetchText()
{
    resultText.clear();

    juce::MemoryBlock body;
    if (!exchange (maxTextBytes, body))
        return false;

    // The body is outside bytes: what is not UTF-8 reaches the listeners
    // as U+FFFD, never as bytes JUCE's string walks would read past.
    if (fault == Fault::none)
        resultText = OutsideText::decodeForDisplay (static_cast<const char*> (body.getData()), body.getSize());
    return true;
}

bool AsyncUrl::fetchImage (juce::Image& result)
{
    juce::MemoryBlock data;
    if (!exchange (maxImageBytes, data))
        return false;
    if (fault != Fault::none)
        return true;

    // A cancel or retire ends the decode too.
    const auto stopRequested = [this] { return !decodeMayGoOn(); };
    if (const auto pixels = PictureDecoder::decode (data.getData(), data.getSize(), stopRequested))
        result = toImage (*pixels);
    return !abort;
}

void AsyncUrl::run()
{
    httpStatus = 0;

    juce::Image picture;
    const bool finished = mode == textMode ? fetchText() : fetchImage (picture);
    if (!finished)
        return;

    const juce::MessageManagerLock mml (this);
    if (!mml.lockWasGained() || abort)
        return;

    if (mode == imageMode)
        listeners.call ([&] (Listener& l) { l.asyncUrlImageResult (this, picture); });
    else if (resultText.isNotEmpty() && httpStatus == 200)
        listeners.call ([&] (Listener& l) { l.asyncUrlResult (this, resultText); });
    else
    {
        const juce::String code (httpStatus.load());
        listeners.call ([&] (Listener& l) { l.asyncUrlFault (this, code); });
    }
}
