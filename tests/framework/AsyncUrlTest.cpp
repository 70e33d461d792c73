/*
 * Drives AsyncUrl against a loopback HTTP server that gives scripted replies, and checks what its
 * listener hears: a text, a fault with its status, or an image. A typical test scripts a reply,
 * starts a fetch, turns the message loop until the fetcher is idle and then compares the recorded
 * events. Callbacks come from the fetch thread with the message-manager lock held, so the waiting
 * thread has to keep dispatching messages. Later tests subclass the fetcher to hold its thread at
 * a chosen point, which makes cancelling, retiring and destroying it repeatable.
 */
#include "AsyncUrl.h"
#include "PictureFixtures.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include "support/MessagePump.h"

namespace
{
using MessagePump::pumpUntil;

/** Records every callback, and whether it came with the message-manager lock held. */
struct RecordingListener : AsyncUrl::Listener
{
    void asyncUrlResult (AsyncUrl*, const juce::String& text) override { record ("result " + text); }
    void asyncUrlFault (AsyncUrl*, const juce::String& status) override { record ("fault " + status); }
    void asyncUrlImageResult (AsyncUrl*, const juce::Image& image) override
    {
        // A 3 by 2 picture becomes "image 3x2" and a null image "no image". A failed picture fetch
        // is expected through this callback, not as a fault event.
        record (image.isValid() ? "image " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight())
                                : "no image");
    }

    void record (const juce::String& what)
    {
        events.add (what);
        // JUCE counts the message thread itself as holding the lock, so this flag alone would also
        // accept a callback made there. The next flag tells the two apart.
        allLocked = allLocked && juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        allOffMessageThread = allOffMessageThread && !juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    // Tests clear this between cases but leave the two flags alone, so one bad callback keeps its
    // flag false to the end of the test.
    juce::StringArray events;
    // Both flags start true and stay so if nothing is ever called. They mean something only beside
    // a check that events arrived.
    bool allLocked = true;
    bool allOffMessageThread = true;
};

using Reply = LoopbackHttpServer::Reply;

/** A scripted reply and what the listener hears of it. */
struct ReplyCase
{
    const char* name;
    Reply reply;
    // The exact event string, prefix included, as record() stores it.
    const char* expected;
};

class AsyncUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that never opened its port.
        ASSERT_TRUE (server.isListening());
        fetcher->addListener (&listener);
    }

    /** Fetches as text and waits until the fetch thread has ended. */
    void fetchText (const juce::URL& url)
    {
        // A failed ASSERT returns from this helper only, so the calling test goes on to its own
        // checks and may report further failures from the same cause.
        ASSERT_TRUE (fetcher->retrieveFullText (url));
        // Blocking here instead of pumping would leave both threads waiting: the fetch thread gets
        // the message-manager lock for its callback only while this thread dispatches messages.
        ASSERT_TRUE (pumpUntil ([this] { return !fetcher->isFetching(); }));
    }

    // Members are destroyed in reverse order, so the fetcher goes first, while the listener it
    // calls and the server it talks to still exist.
    LoopbackHttpServer server;
    RecordingListener listener;
    std::unique_ptr<AsyncUrl> fetcher = std::make_unique<AsyncUrl>();
};
} // namespace

TEST_F (AsyncUrlTest, ReportsBodyOrStatusAsTheReplyDeserves)
{
    // A fault carries the HTTP status and not the reason. That is why the empty body and the 300
    // bytes against a limit of 256 both read "fault 200", although the server answered well.
    const ReplyCase cases[] = {
        {"a version", Reply::text ("1.5.0"), "result 1.5.0"},
        {"200 with an empty body", Reply::text (""), "fault 200"},
        {"404 with a body", Reply::text ("no such page", 404), "fault 404"},
        {"500 with a body", Reply::text ("1.5.0", 500), "fault 500"},
        {"a redirect to a page with a body", Reply::redirect ("/final"), "result 1.5.1"},
        {"a body beyond the byte limit", Reply::oversized (300, "1.5.0"), "fault 200"},
    };

    server.setReply ("/final", Reply::text ("1.5.1"));
    fetcher->setMaxTextBytes (256);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With the list emptied, the comparison below also proves that the fetch made exactly one
        // callback.
        listener.events.clear();
        server.setReply ("/api/version.php", c.reply);
        fetchText (server.url ("/api/version.php"));
        EXPECT_EQ (listener.events, juce::StringArray (c.expected));
    }

    // Checked once after the loop, since the flags gather over all the cases.
    EXPECT_TRUE (listener.allLocked);
    EXPECT_TRUE (listener.allOffMessageThread);
}

/** A fault as a failure message shows it. */
static const char* nameOf (AsyncUrl::Fault fault)
{
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator added later. The return at the end covers values outside the enum.
    switch (fault)
    {
        case AsyncUrl::Fault::none: return "none";
        case AsyncUrl::Fault::noReply: return "no reply";
        case AsyncUrl::Fault::httpStatus: return "http status";
        case AsyncUrl::Fault::tooLong: return "too long";
        case AsyncUrl::Fault::cutShort: return "cut short";
        case AsyncUrl::Fault::timedOut: return "timed out";
    }
    return "?";
}

TEST_F (AsyncUrlTest, OnlyAWholeReplyWithinTheLimitIsTakenAndTheFaultSaysWhatHappened)
{
    // The fetcher's own limit, 64 KiB.
    constexpr int limit = 65536;
    const auto atTheLimit = Reply::oversized (limit, "1.5.0");
    struct Case
    {
        const char* name;
        Reply reply;
        juce::String expected;
        // Needed beside the event text, because a reply that is too long, cut short or empty is
        // "fault 200" each time and only this value tells them apart.
        AsyncUrl::Fault fault;
    };
    // Lengths on both sides of the limit pin it down: 65536 bytes are delivered, 65537 are
    // refused. The broken-off version sends just "1.4" of "1.4.1", which must not be taken for a
    // result.
    const Case cases[] = {
        {"exactly the limit", atTheLimit, "result " + atTheLimit.body, AsyncUrl::Fault::none},
        {"one byte beyond the limit", Reply::oversized (limit + 1, "1.5.0"), "fault 200", AsyncUrl::Fault::tooLong},
        // What came before the break reads as another version.
        {"a version broken off", Reply::text ("1.4.1").cutAfter (3), "fault 200", AsyncUrl::Fault::cutShort},
        {"a page broken off in its middle", Reply::oversized (5000, "1.5.0").cutAfter (2500), "fault 200",
         AsyncUrl::Fault::cutShort},
        {"an empty 200", Reply::text (""), "fault 200", AsyncUrl::Fault::httpStatus},
        {"a 404", Reply::text ("1.5.0", 404), "fault 404", AsyncUrl::Fault::httpStatus},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.events.clear();
        server.setReply ("/api/version.php", c.reply);
        fetchText (server.url ("/api/version.php"));
        // Fatal, because the lines below read the first event.
        ASSERT_EQ (listener.events.size(), 1);
        // Comparing the first 40 characters and the total length keeps a failure message readable
        // when the body is 64 KiB.
        EXPECT_EQ (listener.events[0].substring (0, 40).toStdString(), c.expected.substring (0, 40).toStdString());
        EXPECT_EQ (listener.events[0].length(), c.expected.length());
        EXPECT_STREQ (nameOf (fetcher->getFault()), nameOf (c.fault));
    }

    // Nothing listening is no reply at all.
    juce::URL closed;
    {
        // The URL is taken while this server holds its port. The port closes at the end of the
        // block, so the later connection finds nobody there.
        LoopbackHttpServer gone;
        closed = gone.url ("/api/version.php");
    }
    fetchText (closed);
    EXPECT_STREQ (nameOf (fetcher->getFault()), nameOf (AsyncUrl::Fault::noReply));
}

TEST_F (AsyncUrlTest, AnExchangeThatHasNotEndedByItsDeadlineIsStoppedAndToldAsTimedOut)
{
    // 64 KiB at 200 bytes a second: more than five minutes were it let run,
    // and fast enough that libcurl never finds the stream stalled.
    const auto drip = Reply::oversized (65536, "1.5.0").drippedBy (20, 100);
    // Noise, so that it does not pack into a few bytes.
    juce::Image noise (juce::Image::ARGB, 64, 64, false);
    // The fixed seed gives the same picture on every run.
    juce::Random random (48);
    for (int y = 0; y < noise.getHeight(); ++y)
        for (int x = 0; x < noise.getWidth(); ++x)
            noise.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()));
    // The 64 x 64 pixels are 16384 bytes before packing. At 200 bytes a second, five seconds carry
    // about 1000 bytes, so the picture is far from complete at the deadline.
    const auto picture = PictureFixtures::pngOf (noise);
    struct Case
    {
        const char* name;
        Reply reply;
        bool image;
        const char* expected;
    };
    // The status shows how far each exchange got. The dripping text has sent its status line and
    // gives 200, while the delayed head leaves it at 0. The picture reports through the image
    // callback, so its status does not appear.
    const Case cases[] = {
        {"a text that drips", drip, false, "fault 200"},
        {"a reply whose head never comes", Reply::text ("1.5.0").delayedBy (10 * 60000), false, "fault 0"},
        {"a picture that drips", Reply::binary (picture).drippedBy (20, 100), true, "no image"},
    };

    // A deadline of its own, the outcome awaited, not timed: long enough for
    // a reply's head on a loaded machine (at 1 s the dripping text was once
    // told before its status line had come), far short of a dripped body.
    fetcher->setTimeout (5000);
    // The timeout is set once and applies to each exchange separately, so the three cases together
    // take about 15 seconds.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.events.clear();
        server.setReply ("/slow", c.reply);
        ASSERT_TRUE (c.image ? fetcher->retrieveImage (server.url ("/slow")) : fetcher->retrieveFullText (server.url ("/slow")));
        ASSERT_TRUE (pumpUntil ([this] { return !fetcher->isFetching(); })) << "the fetch thread is still held";
        // Joining the events makes a second callback show up as a longer string, so this also
        // checks that there was only one.
        EXPECT_EQ (listener.events.joinIntoString (", ").toStdString(), c.expected);
        EXPECT_STREQ (nameOf (fetcher->getFault()), nameOf (AsyncUrl::Fault::timedOut));
    }
}

TEST_F (AsyncUrlTest, FollowsOnlyRedirectsThatKeepToHttpsOrToLoopbackAndTakesOnlyA200)
{
    // Stands for a host elsewhere: the fetcher knows loopback only as
    // 127.0.0.1, localhost and [::1].
    LoopbackHttpServer elsewhere ("127.0.0.2");
    ASSERT_TRUE (elsewhere.isListening());
    // JUCE deletes the file when this object goes out of scope. The "9.9.9" in it is also what the
    // other server serves, so a forbidden redirect that was followed would be recognisable in the
    // result.
    const juce::TemporaryFile versionFile;
    ASSERT_TRUE (versionFile.getFile().replaceWithText ("9.9.9"));

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, Reply>> replies;
        const char* expected;
        // Requests the first server should see, the original one included. A refused redirect
        // leaves it at 1.
        int requests;
    };
    const auto versionPath = versionFile.getFile().getFullPathName();
    // Points at the port of the other server, so an ftp redirect that was followed would show as a
    // connection there.
    const auto elsewhereFtp = "ftp://127.0.0.2:" + juce::String (elsewhere.getPort()) + "/version";
    // The last two cases fix the number of redirects followed at five. The chain makes one request
    // and five hops, 6 in all, and ends in its page. The loop also stops after 6 requests and
    // reports the 301 it was last given. The chain's targets are written as a path, a relative
    // name, a full address and an address without a scheme, so each form has to be resolved.
    const Case cases[] = {
        {"a redirect to plain http elsewhere",
         { { "/api/version.php", Reply::redirect (elsewhere.address ("/api/version.php"), 302) } }, "fault 302", 1},
        {"a redirect to a file", { { "/api/version.php", Reply::redirect ("file://" + versionPath) } }, "fault 301", 1},
        {"a redirect to ftp", { { "/api/version.php", Reply::redirect (elsewhereFtp, 307) } }, "fault 307", 1},
        {"a redirect with nowhere to go, a version as its page", { { "/api/version.php", Reply::text ("1.5.0", 301) } },
         "fault 301", 1},
        {"a server error with a version as its page", { { "/api/version.php", Reply::text ("1.5.0", 500) } },
         "fault 500", 1},
        {"a missing page with a version as its page", { { "/api/version.php", Reply::text ("1.5.0", 404) } },
         "fault 404", 1},
        {"another success than a 200", { { "/api/version.php", Reply::text ("1.5.0", 203) } }, "fault 203", 1},
        {"five redirects on the loopback host",
         { { "/api/version.php", Reply::redirect ("/hop/1") },
           { "/hop/1", Reply::redirect ("2", 302) }, // relative to /hop/
           { "/hop/2", Reply::redirect (server.address ("/hop/3"), 303) },
           { "/hop/3", Reply::redirect ("//127.0.0.1:" + juce::String (server.getPort()) + "/hop/4", 307) },
           { "/hop/4", Reply::redirect ("/hop/5?p=Solvrin", 308) },
           { "/hop/5", Reply::text ("1.5.1") } },
         "result 1.5.1", 6},
        {"a redirect loop", { { "/api/version.php", Reply::redirect ("/api/version.php") } }, "fault 301", 6},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Counts start afresh for each case, which lets the table give absolute numbers.
        server.reset();
        elsewhere.reset();
        elsewhere.setReply ("/api/version.php", Reply::text ("9.9.9"));
        listener.events.clear();
        for (const auto& [path, reply] : c.replies)
            server.setReply (path, reply);

        fetchText (server.url ("/api/version.php"));
        EXPECT_EQ (listener.events.joinIntoString (", ").toStdString(), c.expected);
        EXPECT_EQ (server.getRequestCount(), c.requests);
        // Counts connections and not requests, because an ftp client could connect without ever
        // sending an HTTP request.
        EXPECT_EQ (elsewhere.getConnectionCount(), 0);
    }
}

TEST_F (AsyncUrlTest, ATextBodyThatIsNotUtf8ReachesTheListenersWithEachBadPartReplaced)
{
    const std::string replacement ("\xef\xbf\xbd");
    // The number of replacements follows from where each sequence breaks. 0x80 may not follow
    // 0xf0, so all three bytes are bad on their own. 0xe2 0x82 is a proper start that lacks its
    // third byte and counts as one part. 0xc0 can never start a character, so it and the 0xae are
    // replaced separately. The split literal keeps the "0" out of the hex escape, and the explicit
    // length of 6 keeps the zero byte in the string.
    const std::pair<std::string, std::string> cases[] = {
        {"\xf0\x80\x89", replacement + replacement + replacement},
        {"1.5.0\xe2\x82", "1.5.0" + replacement},
        {"1.5\xc0\xae" "0", "1.5" + replacement + replacement + "0"},
        {std::string ("1.5.0\0", 6), "1.5.0" + replacement},
    };

    for (const auto& [body, text] : cases)
    {
        SCOPED_TRACE (text);
        listener.events.clear();
        // Sent by pointer and size, so a zero byte in the body goes out too.
        server.setReply ("/api/version.php", Reply::binary (juce::MemoryBlock (body.data(), body.size())));
        fetchText (server.url ("/api/version.php"));
        const auto shown = juce::String::fromUTF8 (text.data(), (int) text.size());
        EXPECT_EQ (listener.events, juce::StringArray ("result " + shown));
    }
}

TEST_F (AsyncUrlTest, SendsTheQueryAsAGet)
{
    server.setReply ("/api/version.php", LoopbackHttpServer::Reply::text ("1.4.0"));
    // JUCE can carry a URL's parameters in the address or as POST data. Finding them in the
    // recorded request shows that they went in the address.
    fetchText (juce::URL (server.address ("/api/version.php")).withParameter ("p", "Solvrin"));

    EXPECT_EQ (server.getRequests(), juce::StringArray ("/api/version.php?p=Solvrin"));
    // Status and text remain readable from the fetcher after its thread has ended.
    EXPECT_EQ (fetcher->getStatus(), 200);
    EXPECT_EQ (fetcher->getResultText(), "1.4.0");
}

TEST_F (AsyncUrlTest, NothingListeningIsFaultZero)
{
    juce::URL closed;
    {
        LoopbackHttpServer gone;
        closed = gone.url ("/api/version.php");
    }

    fetchText (closed);
    // Zero stands for no HTTP status at all, as no reply came to take one from.
    EXPECT_EQ (listener.events, juce::StringArray ("fault 0"));
}

TEST_F (AsyncUrlTest, ASecondRequestWhileBusyIsDroppedAndOneResultReported)
{
    // The 300 ms keep the first fetch in flight while the second is tried.
    server.setReply ("/slow", LoopbackHttpServer::Reply::text ("1.5.0").delayedBy (300));
    server.setReply ("/other", LoopbackHttpServer::Reply::text ("9.9.9"));

    ASSERT_TRUE (fetcher->retrieveFullText (server.url ("/slow")));
    // The refusal is told by the return value alone. The request list at the end shows that the
    // second URL was never asked for, not even after the first had finished.
    EXPECT_FALSE (fetcher->retrieveFullText (server.url ("/other")));
    ASSERT_TRUE (pumpUntil ([this] { return !fetcher->isFetching(); }));
    // Anything still queued would run now.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (listener.events, juce::StringArray ("result 1.5.0"));
    EXPECT_EQ (server.getRequests(), juce::StringArray ("/slow"));
}

TEST_F (AsyncUrlTest, DestroyingDuringAHangingReplyReturnsPromptlyWithoutCallback)
{
    server.setReply ("/hang", LoopbackHttpServer::Reply::text ("1.5.0").delayedBy (60000));
    ASSERT_TRUE (fetcher->retrieveFullText (server.url ("/hang")));
    // Waits until the request has arrived, so the fetcher is destroyed while it waits for a reply
    // and not before it has connected.
    ASSERT_TRUE (server.waitForRequests (1));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    fetcher.reset();
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - before;

    // Gives a callback that was already queued the chance to run and be caught by the check below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (listener.events.isEmpty());
    // The stream is stopped, not waited out: however loaded the machine, well
    // below the reply's 60 s.
    EXPECT_LT (tookMs, (double) MessagePump::generousMs);
}

TEST_F (AsyncUrlTest, RetiringReturnsAtOnceAndTheFetcherGoesWhenItsThreadHasEnded)
{
    // Its fetch thread is held before the request until the test lets it go.
    // The gate and the mark are the fetcher's own too: a test that fails
    // leaves it to its thread and the message thread.
    struct Held : AsyncUrl
    {
        Held (std::shared_ptr<juce::WaitableEvent> g, std::shared_ptr<bool> d)
            : gate (std::move (g)), deleted (std::move (d))
        {
        }
        ~Held() override
        {
            // The fetch thread calls the override below, so it has to end before this part of the
            // object is gone. Leaving that to the base destructor would be too late.
            cancel();
            *deleted = true;
        }
        bool transportAvailable() const override
        {
            // Runs on the fetch thread. The time limit lets the thread end even if the test fails
            // before it signals the gate.
            gate->wait (120000);
            return true;
        }
        const std::shared_ptr<juce::WaitableEvent> gate;
        const std::shared_ptr<bool> deleted; // on the message thread
    };

    const auto gate = std::make_shared<juce::WaitableEvent>();
    const auto deleted = std::make_shared<bool> (false);
    auto held = std::make_unique<Held> (gate, deleted);
    held->addListener (&listener);
    server.setReply ("/api/version.php", LoopbackHttpServer::Reply::text ("1.5.0"));
    ASSERT_TRUE (held->retrieveFullText (server.url ("/api/version.php")));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    // Ownership passes to the fetcher's own clean-up and the pointer here is empty afterwards.
    // From now on the shared mark is the only way to see whether the object still exists.
    AsyncUrl::retire (std::move (held));
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - before;
    // Waiting would have taken the 120 s the thread is held.
    EXPECT_LT (tookMs, (double) MessagePump::generousMs);
    // The gate is still closed, so the thread cannot have ended and the object must still be
    // there.
    EXPECT_FALSE (*deleted);

    // The signal stays set until a wait takes it, so it works even if the thread has not reached
    // the gate yet.
    gate->signal();
    EXPECT_TRUE (pumpUntil ([&] { return *deleted; })) << "the retired fetcher was not deleted";
    EXPECT_TRUE (listener.events.isEmpty());
    // The override answered that a transport is available, so it is the retiring that kept the
    // request from being sent.
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST_F (AsyncUrlTest, CancellingOrRetiringDuringADecodeEndsTheDecodeAndItsThread)
{
    // Holds its decode at the first question whether to go on until it is
    // cancelled or retired, and counts the answers "no". The count and the
    // mark are the fetcher's own too: a test that fails leaves a retired one
    // to its thread and the message thread.
    struct Watched : AsyncUrl
    {
        Watched (std::shared_ptr<std::atomic<int>> n, std::shared_ptr<bool> d)
            : toldToStop (std::move (n)), deleted (std::move (d))
        {
        }
        ~Watched() override
        {
            // Ends the thread while the override and the members it uses still exist.
            cancel();
            *deleted = true;
        }
        bool decodeMayGoOn() override
        {
            // The exchange returns the old value, so only the first question enters the hold and
            // later ones go straight to the base class.
            if (!decoding.exchange (true))
            {
                started.signal();
                const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) MessagePump::generousMs;
                // Asks the base class every 5 ms, which ends the hold soon after a cancel or
                // retire. The time limit frees the thread if neither comes.
                while (AsyncUrl::decodeMayGoOn() && juce::Time::getMillisecondCounter() < end)
                    juce::Thread::sleep (5);
            }
            // Asked afresh after the hold, so the answer counted is the one the decoder gets.
            const bool goOn = AsyncUrl::decodeMayGoOn();
            *toldToStop += goOn ? 0 : 1;
            return goOn;
        }

        // Atomic, because the decoding thread adds to it while the test reads it from another.
        const std::shared_ptr<std::atomic<int>> toldToStop;
        const std::shared_ptr<bool> deleted; // on the message thread
        std::atomic<bool> decoding { false };
        juce::WaitableEvent started;
    };

    const auto shades = [] (int x, int y) { return (juce::uint32) (x * y); };
    const auto picture = PictureFixtures::libjpegOf (512, 512, false, shades);
    server.setReply ("/picture", Reply::binary (picture));

    for (const bool retiring : { false, true })
    {
        SCOPED_TRACE (retiring ? "retired" : "cancelled");
        const auto toldToStop = std::make_shared<std::atomic<int>> (0);
        const auto deleted = std::make_shared<bool> (false);
        auto watched = std::make_unique<Watched> (toldToStop, deleted);
        watched->addListener (&listener);
        ASSERT_TRUE (watched->retrieveImage (server.url ("/picture")));
        // A wait of zero only polls the event, so the message loop keeps turning between looks.
        ASSERT_TRUE (pumpUntil ([&] { return watched->started.wait (0); }))
            << "the decode never asked whether to go on";

        if (retiring)
        {
            AsyncUrl::retire (std::move (watched));
            // The deletion shows that the thread has ended, so the count read below is final.
            ASSERT_TRUE (pumpUntil ([&] { return *deleted; })) << "the retired fetcher was not deleted";
        }
        else
        {
            watched->cancel();
            // Unlike retiring, cancelling returns only when the fetcher is idle, so no pumping is
            // needed before the count is read.
            EXPECT_FALSE (watched->isFetching());
        }
        // Told to stop once, the decode asked no more.
        EXPECT_EQ (toldToStop->load(), 1);
    }
    // The events are never cleared in the loop, so this covers both rounds.
    EXPECT_TRUE (listener.events.isEmpty());
}

TEST_F (AsyncUrlTest, CancelledFetcherTakesTheNextRequest)
{
    server.setReply ("/hang", LoopbackHttpServer::Reply::text ("1.5.0").delayedBy (60000));
    server.setReply ("/fast", LoopbackHttpServer::Reply::text ("1.6.0"));
    ASSERT_TRUE (fetcher->retrieveFullText (server.url ("/hang")));
    ASSERT_TRUE (server.waitForRequests (1));
    // The same object is used again afterwards: cancelling keeps its listener registered and
    // leaves no event from the abandoned fetch.
    fetcher->cancel();

    fetchText (server.url ("/fast"));
    EXPECT_EQ (listener.events, juce::StringArray ("result 1.6.0"));
}

TEST_F (AsyncUrlTest, ImageFetchOfSomethingUndecodableReportsAnInvalidImage)
{
    // The reply is a good 200, so the invalid image comes from the decoding and not from the
    // status.
    server.setReply ("/picture", LoopbackHttpServer::Reply::text ("not a picture"));

    ASSERT_TRUE (fetcher->retrieveImage (server.url ("/picture")));
    ASSERT_TRUE (pumpUntil ([this] { return !fetcher->isFetching(); }));
    EXPECT_EQ (listener.events, juce::StringArray ("no image"));
}

TEST_F (AsyncUrlTest, ImageFetchReportsAPictureOnlyWhenTheReplyIsOne)
{
    // Width and height differ, so a swap of the two would show in the event.
    const auto picture = PictureFixtures::pngOf (juce::Image (juce::Image::ARGB, 3, 2, true));
    // The damaged picture loses 20 bytes, the 12 of PNG's closing chunk and 8 before it, yet what
    // is left is sent as a whole reply. The large one has 4097 x 4096 pixels, which at 4 bytes
    // each is 67125248 bytes, 16384 more than 64 MiB.
    const ReplyCase cases[] = {
        {"a picture", Reply::binary (picture), "image 3x2"},
        {"a redirect to a picture", Reply::redirect ("/final"), "image 3x2"},
        // An error page that happens to decode is still not the picture asked for.
        {"a picture as the page of a 404", Reply::binary (picture, 404), "no image"},
        {"a picture as the page of a 500", Reply::binary (picture, 500), "no image"},
        {"a damaged picture", Reply::binary (juce::MemoryBlock (picture.getData(), picture.getSize() - 20)), "no image"},
        // A few kilobytes that would decode to 64 MiB and more.
        {"a picture of more pixels than may be decoded", Reply::binary (PictureFixtures::blankPng (4097, 4096)), "no image"},
    };

    server.setReply ("/final", Reply::binary (picture));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.events.clear();
        server.setReply ("/picture", c.reply);
        ASSERT_TRUE (fetcher->retrieveImage (server.url ("/picture")));
        ASSERT_TRUE (pumpUntil ([this] { return !fetcher->isFetching(); }));
        EXPECT_EQ (listener.events.joinIntoString (", ").toStdString(), c.expected);
    }

    EXPECT_TRUE (listener.allLocked);
}

TEST_F (AsyncUrlTest, WithoutATransportNothingIsAttemptedAndTheFaultIsZero)
{
    // Stands for a machine without libcurl, where JUCE's stream would crash.
    struct Unreachable : AsyncUrl
    {
        // Ends the thread before the override it calls is gone.
        ~Unreachable() override { cancel(); }
        bool transportAvailable() const override { return false; }
    };

    // Shows that the machine could have fetched, so the fault below is due to the override.
    EXPECT_TRUE (AsyncUrl::isLibcurlAvailable()) << "this machine has libcurl (scripts/setup.sh)";

    server.setReply ("/api/version.php", LoopbackHttpServer::Reply::text ("1.5.0"));
    fetcher = std::make_unique<Unreachable>();
    // The listener was registered with the fetcher just replaced, so the new one needs it again.
    fetcher->addListener (&listener);
    // The request is still accepted and the outcome still comes through the listener, so a caller
    // needs no special path for a missing transport.
    fetchText (server.url ("/api/version.php"));

    EXPECT_EQ (listener.events, juce::StringArray ("fault 0"));
    EXPECT_EQ (server.getRequestCount(), 0);
}
