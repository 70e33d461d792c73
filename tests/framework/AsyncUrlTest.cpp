#include "AsyncUrl.h"
#include "PictureFixtures.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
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
        record (image.isValid() ? "image " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight())
                                : "no image");
    }

    void record (const juce::String& what)
    {
        events.add (what);
        allLocked = allLocked && juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        allOffMessageThread = allOffMessageThread && !juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    juce::StringArray events;
    bool allLocked = true;
    bool allOffMessageThread = true;
};

using Reply = LoopbackHttpServer::Reply;

/** A scripted reply and what the listener hears of it. */
struct ReplyCase
{
    const char* name;
    Reply reply;
    const char* expected;
};

class AsyncUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        fetcher->addListener (&listener);
    }

    /** Fetches as text and waits until the fetch thread has ended. */
    void fetchText (const juce::URL& url)
    {
        ASSERT_TRUE (fetcher->retrieveFullText (url));
        ASSERT_TRUE (pumpUntil ([this] { return !fetcher->isFetching(); }));
    }

    LoopbackHttpServer server;
    RecordingListener listener;
    std::unique_ptr<AsyncUrl> fetcher = std::make_unique<AsyncUrl>();
};
} // namespace

TEST_F (AsyncUrlTest, ReportsBodyOrStatusAsTheReplyDeserves)
{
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
        listener.events.clear();
        server.setReply ("/api/version.php", c.reply);
        fetchText (server.url ("/api/version.php"));
        EXPECT_EQ (listener.events, juce::StringArray (c.expected));
    }

    EXPECT_TRUE (listener.allLocked);
    EXPECT_TRUE (listener.allOffMessageThread);
}

TEST_F (AsyncUrlTest, ATextBodyThatIsNotUtf8ReachesTheListenersWithEachBadPartReplaced)
{
    const std::string replacement ("\xef\xbf\xbd");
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
        server.setReply ("/api/version.php", Reply::binary (juce::MemoryBlock (body.data(), body.size())));
        fetchText (server.url ("/api/version.php"));
        const auto shown = juce::String::fromUTF8 (text.data(), (int) text.size());
        EXPECT_EQ (listener.events, juce::StringArray ("result " + shown));
    }
}

TEST_F (AsyncUrlTest, SendsTheQueryAsAGet)
{
    server.setReply ("/api/version.php", LoopbackHttpServer::Reply::text ("1.4.0"));
    fetchText (juce::URL (server.address ("/api/version.php")).withParameter ("p", "Solvrin"));

    EXPECT_EQ (server.getRequests(), juce::StringArray ("/api/version.php?p=Solvrin"));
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
    EXPECT_EQ (listener.events, juce::StringArray ("fault 0"));
}

TEST_F (AsyncUrlTest, ASecondRequestWhileBusyIsDroppedAndOneResultReported)
{
    server.setReply ("/slow", LoopbackHttpServer::Reply::text ("1.5.0").delayedBy (300));
    server.setReply ("/other", LoopbackHttpServer::Reply::text ("9.9.9"));

    ASSERT_TRUE (fetcher->retrieveFullText (server.url ("/slow")));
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
    ASSERT_TRUE (server.waitForRequests (1));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    fetcher.reset();
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - before;

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (listener.events.isEmpty());
    // The stream is stopped, not waited out: far below the reply's 60 s.
    EXPECT_LT (tookMs, 2000.0);
}

TEST_F (AsyncUrlTest, RetiringReturnsAtOnceAndTheFetcherGoesWhenItsThreadHasEnded)
{
    // Its fetch thread is held before the request until the test lets it go.
    struct Held : AsyncUrl
    {
        Held (juce::WaitableEvent& g, bool& d) : gate (g), deleted (d) {}
        ~Held() override
        {
            cancel();
            deleted = true;
        }
        bool transportAvailable() const override
        {
            gate.wait (20000);
            return true;
        }
        juce::WaitableEvent& gate;
        bool& deleted;
    };

    juce::WaitableEvent gate;
    bool deleted = false;
    auto held = std::make_unique<Held> (gate, deleted);
    held->addListener (&listener);
    server.setReply ("/api/version.php", LoopbackHttpServer::Reply::text ("1.5.0"));
    ASSERT_TRUE (held->retrieveFullText (server.url ("/api/version.php")));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    AsyncUrl::retire (std::move (held));
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - before;
    // Waiting would have taken the 20 s the thread is held.
    EXPECT_LT (tookMs, 5000.0);
    EXPECT_FALSE (deleted);

    gate.signal();
    EXPECT_TRUE (pumpUntil ([&] { return deleted; })) << "the retired fetcher was not deleted";
    EXPECT_TRUE (listener.events.isEmpty());
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST_F (AsyncUrlTest, CancelledFetcherTakesTheNextRequest)
{
    server.setReply ("/hang", LoopbackHttpServer::Reply::text ("1.5.0").delayedBy (60000));
    server.setReply ("/fast", LoopbackHttpServer::Reply::text ("1.6.0"));
    ASSERT_TRUE (fetcher->retrieveFullText (server.url ("/hang")));
    ASSERT_TRUE (server.waitForRequests (1));
    fetcher->cancel();

    fetchText (server.url ("/fast"));
    EXPECT_EQ (listener.events, juce::StringArray ("result 1.6.0"));
}

TEST_F (AsyncUrlTest, ImageFetchOfSomethingUndecodableReportsAnInvalidImage)
{
    server.setReply ("/picture", LoopbackHttpServer::Reply::text ("not a picture"));

    ASSERT_TRUE (fetcher->retrieveImage (server.url ("/picture")));
    ASSERT_TRUE (pumpUntil ([this] { return !fetcher->isFetching(); }));
    EXPECT_EQ (listener.events, juce::StringArray ("no image"));
}

TEST_F (AsyncUrlTest, ImageFetchReportsAPictureOnlyWhenTheReplyIsOne)
{
    const auto picture = PictureFixtures::pngOf (juce::Image (juce::Image::ARGB, 3, 2, true));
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
        ~Unreachable() override { cancel(); }
        bool transportAvailable() const override { return false; }
    };

    EXPECT_TRUE (AsyncUrl::isLibcurlAvailable()) << "this machine has libcurl (scripts/setup.sh)";

    server.setReply ("/api/version.php", LoopbackHttpServer::Reply::text ("1.5.0"));
    fetcher = std::make_unique<Unreachable>();
    fetcher->addListener (&listener);
    fetchText (server.url ("/api/version.php"));

    EXPECT_EQ (listener.events, juce::StringArray ("fault 0"));
    EXPECT_EQ (server.getRequestCount(), 0);
}
