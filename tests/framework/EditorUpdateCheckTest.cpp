/*
 * Runs an editor's version lookup against a loopback HTTP server and checks what it reports,
 * stores and shows. A test sets the server's reply, starts a lookup through
 * checkProductUpdateExists or by ticking timerCallback, and waits in finished() before it reads
 * results. The server is one shared object, so it is reset around each test, while the
 * last_update_check configuration and the settable clock in services decide whether an unforced
 * lookup sends a request. The expected comparisons rest on a running version of 1.4.0.
 */
#include "EditorRig.h"
#include "InfoBanner.h"
#include "support/BadUtf8.h"
#include "support/UpdateServiceLoopback.h"

using namespace EditorRig;
using Reply = LoopbackHttpServer::Reply;
using Lookup = QuillonBraeLabsEditor::UpdateLookup;

namespace
{
// Stored check times and services.clock.now are both in milliseconds, so ages are written as
// multiples of this; 24 of them make the day within which an answer holds.
constexpr juce::int64 hourMs = 3600000;

/** Counts the lookups an editor reports. */
struct LookupRecorder : QuillonBraeLabsEditor::UpdateLookupListener
{
    // Outcomes are kept in order and not just counted, so a test can compare the whole sequence,
    // and an empty list shows that nothing was reported.
    void updateLookupFinished (QuillonBraeLabsEditor&, Lookup outcome) override { outcomes.push_back (outcome); }
    std::vector<Lookup> outcomes;
};

class EditorUpdateCheckTest : public EditorTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        // GoogleTest skips the test body after a fatal failure in SetUp, so no lookup starts
        // unless the loopback address is in force.
        ASSERT_TRUE (UpdateServiceLoopback::inForce()) << "the update-service address was read before the test set it";
        server.reset();
    }

    void TearDown() override { server.reset(); }

    // Sets the two global parameters that steer the editor's ticks: the first decides whether a
    // tick may start a lookup, the second whether a found update is shown. They belong to the
    // processor, so they can be set before an editor exists and hold for several editors in turn.
    // Notices are off unless asked for.
    void allowAutomaticLookups (int checkForUpdate, int showNotifications = 0)
    {
        auto& globals = processor->getGlobalParams();
        globals[GlobalParamList::checkForUpdate]->setLogicalValue (checkForUpdate, true);
        globals[GlobalParamList::showUpdateNotifications]->setLogicalValue (showNotifications, true);
    }

    /** Waits until the editor's lookup is over. */
    static bool finished (TestEditor& editor)
    {
        // Both conditions count: the fetch may have ended while the state is still searching, and
        // results are only settled once that has changed too. An editor that started no lookup
        // passes as well, so tests that expect no request can call this.
        return pumpUntil ([&] { return !editor.asyncUrl.isFetching() && editor.getUpdateLookupState() != Lookup::searching; });
    }

    LoopbackHttpServer& server = UpdateServiceLoopback::server();
};
} // namespace

// Sends one editor through a table of replies. The stored and the shown text may differ: the reply
// "1.4" is stored as it came, while latestVersion reads "1.4.0" and no update is announced, since
// a missing part counts as zero.
TEST_F (EditorUpdateCheckTest, StoresOnlyADottedVersionAndComparesItWithTheRunningOne)
{
    struct Case
    {
        const char* name;
        Reply reply;
        Lookup outcome;
        bool updateAvailable;
        const char* latestVersion;
        const char* storedVersion; // "1.0.0": left as it was
    };
    // An empty or oversized body is a failed lookup, while a body of blanks does arrive and is
    // then refused as notUsable. The markup and link rows hold more than a version, and nothing is
    // picked out of them.
    const Case cases[] = {
        {"newer patch", Reply::text ("1.4.1"), Lookup::stored, true, "1.4.1", "1.4.1"},
        {"the same", Reply::text ("1.4.0"), Lookup::stored, false, "1.4.0", "1.4.0"},
        {"older", Reply::text ("1.3.9"), Lookup::stored, false, "1.3.9", "1.3.9"},
        {"newer major", Reply::text ("2"), Lookup::stored, true, "2", "2"},
        {"fewer parts, equal", Reply::text ("1.4"), Lookup::stored, false, "1.4.0", "1.4"},
        {"more parts", Reply::text ("1.4.0.1"), Lookup::stored, true, "1.4.0.1", "1.4.0.1"},
        {"trailing line break", Reply::text ("1.4.1\n"), Lookup::stored, true, "1.4.1", "1.4.1"},
        {"unknown product", Reply::text ("Unknown product 'Solvrin'"), Lookup::notUsable, false, "1.4.0", "1.0.0"},
        {"blank", Reply::text (" \r\n"), Lookup::notUsable, false, "1.4.0", "1.0.0"},
        {"markup", Reply::text ("<html>1.5.0</html>"), Lookup::notUsable, false, "1.4.0", "1.0.0"},
        {"a link", Reply::text ("https://evil.invalid/setup.sh"), Lookup::notUsable, false, "1.4.0", "1.0.0"},
        {"empty", Reply::text (""), Lookup::failed, false, "1.4.0", "1.0.0"},
        {"oversized", Reply::oversized (300, "1.5.0"), Lookup::failed, false, "1.4.0", "1.0.0"},
    };

    auto editor = makeEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.reset();
        server.setReply ("/api/version.php", c.reply);
        // No reply in the table is "1.0.0" and the clock never stands at 5, so any write to either
        // key shows up below.
        storeConfig ("last_update_check", "version", "1.0.0");
        storeConfig ("last_update_check", "time", "5");
        editor->updateAvailable = false;
        editor->latestVersion = "1.4.0";
        // Gives each row its own clock value, so the time expected below belongs to this lookup
        // alone.
        services.clock.now += hourMs;

        editor->checkProductUpdateExists (true);
        ASSERT_TRUE (finished (*editor));

        // Comparing the whole list checks the path and the product in the query, and also that one
        // lookup sends exactly one request.
        EXPECT_EQ (server.getRequests(), juce::StringArray ("/api/version.php?p=Solvrin"));
        EXPECT_EQ (editor->getUpdateLookupState(), c.outcome);
        EXPECT_EQ (editor->updateAvailable, c.updateAvailable);
        EXPECT_EQ (editor->latestVersion, c.latestVersion);
        EXPECT_EQ (config ("last_update_check", "version"), c.storedVersion);
        const bool stored = c.outcome == Lookup::stored;
        // The time is written only together with a usable version. A failed or refused reply
        // leaves it at 5, so it does not hold back the next automatic lookup for a day.
        EXPECT_EQ (config ("last_update_check", "time"), stored ? juce::String (services.clock.now) : "5");
    }
}

TEST_F (EditorUpdateCheckTest, AReplyTooLongBrokenOffOrTooSlowIsToldAsWhatHappened)
{
    // The editor reads at most 256 bytes of a reply; blanks around a version
    // do not count against it.
    const auto padded = [] (int bytes) { return Reply::text ("1.4.1" + juce::String::repeatedString (" ", bytes - 5)); };
    struct Case
    {
        const char* name;
        Reply reply;
        int timeoutMs; // 0: the editor's own
        Lookup outcome;
        const char* fault;
        const char* storedVersion; // "1.0.0": left as it was
    };
    // padded (256) is the five characters of 1.4.1 and 251 spaces, and is trimmed to the bare
    // version. The reply cut after three bytes leaves "1.4", which would pass as a version by
    // itself, so the cut has to be noticed from the transfer and not from the text.
    const Case cases[] = {
        {"a version padded to the most read", padded (256), 0, Lookup::stored, "", "1.4.1"},
        {"one byte more", padded (257), 0, Lookup::failed, "the reply was too long", "1.0.0"},
        {"a version broken off", Reply::text ("1.4.1").cutAfter (3), 0, Lookup::failed, "the reply was cut short",
         "1.0.0"},
        // 25 s to the end, were it let run; the lookup has one second.
        {"a version that drips", padded (256).drippedBy (1, 100), 1000, Lookup::failed,
         "the update service did not answer in time", "1.0.0"},
    };

    auto editor = makeEditor();
    // The rows share one editor, so its own timeout is kept here and put back for each row that
    // gives 0.
    const auto ownTimeout = editor->asyncUrl.getTimeout();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.reset();
        server.setReply ("/api/version.php", c.reply);
        storeConfig ("last_update_check", "version", "1.0.0");
        editor->asyncUrl.setTimeout (c.timeoutMs > 0 ? c.timeoutMs : ownTimeout);

        editor->checkProductUpdateExists (true);
        ASSERT_TRUE (finished (*editor));

        EXPECT_EQ (editor->getUpdateLookupState(), c.outcome);
        EXPECT_EQ (editor->getUpdateLookupFault().toStdString(), c.fault);
        EXPECT_EQ (config ("last_update_check", "version").toStdString(), c.storedVersion);
    }
}

TEST_F (EditorUpdateCheckTest, AReplyThatIsNotUtf8IsNotUsableAndStoresNothing)
{
    auto editor = makeEditor();
    for (const auto& row : BadUtf8::rows())
    {
        // The bad bytes come alone, after a whole version and after a single digit. Both prefixes
        // are newer than 1.4.0, so an editor that took just the readable beginning would announce
        // an update and fail the checks below.
        for (const auto& body : {row.bytes, "1.5.0" + row.bytes, "9" + row.bytes})
        {
            SCOPED_TRACE (row.what);
            server.reset();
            // The body goes out as raw bytes with an explicit length, so no text conversion can
            // repair or shorten it on the way.
            server.setReply ("/api/version.php", Reply::binary (juce::MemoryBlock (body.data(), body.size())));
            storeConfig ("last_update_check", "version", "1.0.0");
            storeConfig ("last_update_check", "time", "5");
            editor->updateAvailable = false;
            editor->latestVersion = "1.4.0";

            editor->checkProductUpdateExists (true);
            ASSERT_TRUE (finished (*editor));

            // The transfer itself succeeded, so the outcome is notUsable and not failed.
            EXPECT_EQ (editor->getUpdateLookupState(), Lookup::notUsable);
            EXPECT_FALSE (editor->updateAvailable);
            EXPECT_EQ (editor->latestVersion, "1.4.0");
            EXPECT_EQ (config ("last_update_check", "version"), "1.0.0");
            EXPECT_EQ (config ("last_update_check", "time"), "5");
        }
    }
}

TEST_F (EditorUpdateCheckTest, AFailedLookupKeepsWhatWasStoredAndSaysWhy)
{
    auto editor = makeEditor();
    LookupRecorder recorder;
    editor->addUpdateLookupListener (&recorder);
    storeConfig ("last_update_check", "version", "1.5.0");
    storeConfig ("last_update_check", "time", "1000");
    // Takes the stored 1.5.0 into the editor before the first failure, so the checks after the
    // loop show that updateAvailable and latestVersion survived both errors.
    editor->refreshLocalProductUpdateInfo();

    for (auto [status, fault] : {std::pair {404, "http error status: 404"}, {500, "http error status: 500"}})
    {
        // The body is a valid and newer version, so only the HTTP status can be the reason for
        // refusing it.
        server.setReply ("/api/version.php", Reply::text ("1.9.0", status));
        editor->checkProductUpdateExists (true);
        ASSERT_TRUE (finished (*editor));

        EXPECT_EQ (editor->getUpdateLookupState(), Lookup::failed);
        EXPECT_EQ (editor->getUpdateLookupFault(), fault);
    }

    // Each failed lookup reports exactly once, and the editor's own counter agrees.
    EXPECT_EQ (recorder.outcomes, (std::vector<Lookup> {Lookup::failed, Lookup::failed}));
    EXPECT_EQ (editor->updateLookupsFinished, 2);
    EXPECT_TRUE (editor->updateAvailable);
    EXPECT_EQ (editor->latestVersion, "1.5.0");
    EXPECT_EQ (editor->getStoredLatestVersion(), "1.5.0");
    // The time of the last good answer stays too, so a failure does not pass for a fresh check.
    EXPECT_EQ (editor->getLastUpdateCheckTime(), 1000);

    // The next answer clears the fault.
    server.setReply ("/api/version.php", Reply::text ("1.5.0"));
    editor->checkProductUpdateExists (true);
    ASSERT_TRUE (finished (*editor));
    EXPECT_EQ (editor->getUpdateLookupState(), Lookup::stored);
    EXPECT_EQ (editor->getUpdateLookupFault(), "");
    EXPECT_EQ (editor->lastUpdateFault, "");
    EXPECT_EQ (editor->updateLookupsFinished, 3);
    // The recorder is declared after the editor and is destroyed first, so it must be unregistered
    // while both are still alive.
    editor->removeUpdateLookupListener (&recorder);
}

TEST_F (EditorUpdateCheckTest, AStoredTextThatIsNoVersionIsNeverShown)
{
    // Both values are stored before the editor is made, because the first expectation is about
    // what construction takes up.
    storeConfig ("current_version", "version", "1.4.0");
    // The text starts with a number above 1.4.0, so reading only its leading digits would announce
    // an update.
    storeConfig ("last_update_check", "version", "9.9<b>");
    auto editor = makeEditor();
    EXPECT_EQ (editor->latestVersion, "1.4.0");

    editor->refreshLocalProductUpdateInfo();
    EXPECT_FALSE (editor->updateAvailable);
    EXPECT_EQ (editor->latestVersion, "1.4.0");
    // Unusable stored text comes back as an empty string, not as the raw text.
    EXPECT_EQ (editor->getStoredLatestVersion(), "");
}

TEST_F (EditorUpdateCheckTest, AnAnswerLessThanADayOldKeepsTheAutomaticLookupAway)
{
    server.setReply ("/api/version.php", Reply::text ("1.4.0"));
    auto editor = makeEditor();
    const auto now = services.clock.now;

    struct Case
    {
        const char* name;
        juce::String storedTime;
        // force is passed to the lookup; asks tells whether a request must reach the server.
        bool force, asks;
    };
    // A time in the future does not count as a recent answer; otherwise a clock once set wrong
    // could keep lookups away until that time came. The last row is the largest signed 64-bit
    // value, which would overflow if a day were added to it.
    const Case cases[] = {
        {"an hour old", juce::String (now - hourMs), false, false},
        {"an hour old, forced", juce::String (now - hourMs), true, true},
        {"25 hours old", juce::String (now - 25 * hourMs), false, true},
        {"never answered", "", false, true},
        {"not a number", "soon", false, true},
        {"in the future", juce::String (now + 48 * hourMs), false, true},
        {"far in the future", "9223372036854775807", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.reset();
        server.setReply ("/api/version.php", Reply::text ("1.4.0"));
        // A row that asked has stored the time of its own answer, so the time is set anew before
        // each lookup.
        storeConfig ("last_update_check", "time", c.storedTime);

        editor->checkProductUpdateExists (c.force);
        ASSERT_TRUE (finished (*editor));
        EXPECT_EQ (server.getRequestCount(), c.asks ? 1 : 0);
    }
}

TEST_F (EditorUpdateCheckTest, TheTickLooksUpOnlyWhenAllowedAndNotAgainWithinADay)
{
    server.setReply ("/api/version.php", Reply::text ("1.4.0"));

    allowAutomaticLookups (0);
    {
        // Each block closes its editor before the next one opens, so every editor starts counting
        // ticks afresh, while the server's request count runs on.
        auto editor = makeEditor();
        // Forty ticks go well past the thirtieth, where an allowed lookup would start.
        for (int i = 0; i < 40; ++i)
            editor->timerCallback();
        ASSERT_TRUE (finished (*editor));
    }
    EXPECT_EQ (server.getRequestCount(), 0) << "checkForUpdate 0: no request at all";

    allowAutomaticLookups (1);
    {
        auto editor = makeEditor();
        // The first 29 ticks must not start a fetch; the one after them does.
        for (int i = 0; i < 29; ++i)
            editor->timerCallback();
        EXPECT_FALSE (editor->asyncUrl.isFetching());
        editor->timerCallback();
        ASSERT_TRUE (finished (*editor));
        EXPECT_EQ (editor->getUpdateLookupState(), Lookup::stored);
    }
    EXPECT_EQ (server.getRequestCount(), 1) << "tick 30";

    // The previous block stored its answer at the old clock value, so that answer is now 23 hours
    // old and still holds for a new editor.
    services.clock.now += 23 * hourMs;
    {
        auto editor = makeEditor();
        for (int i = 0; i < 40; ++i)
            editor->timerCallback();
        ASSERT_TRUE (finished (*editor));
    }
    EXPECT_EQ (server.getRequestCount(), 1) << "reopened within 24 hours";
}

TEST_F (EditorUpdateCheckTest, AnEditorOpenedWithinADayOfAStoredReplyAnnouncesItAsALookupWould)
{
    // The automatic lookup leaves the service alone within a day of an
    // answer; the editor then takes the stored answer, so its notice is the
    // one a fresh lookup would have brought.
    struct Case
    {
        const char* name;
        const char* stored;
        juce::int64 age;
        int requests;
        const char* notice; // empty: none
    };
    // The server offers 1.6.0 in every row, so a notice naming 1.5.0 can only come from the stored
    // answer, and one naming 1.6.0 only from a new request.
    const Case cases[] = {
        {"newer, an hour old", "1.5.0", hourMs, 0, "Version 1.5.0 now available! Click here to open the product page."},
        {"the same, an hour old", "1.4.0", hourMs, 0, ""},
        {"older, an hour old", "1.3.0", hourMs, 0, ""},
        {"newer, two days old: asked again", "1.3.0", 48 * hourMs, 1,
         "Version 1.6.0 now available! Click here to open the product page."},
    };

    allowAutomaticLookups (1, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.reset();
        server.setReply ("/api/version.php", Reply::text ("1.6.0"));
        storeConfig ("current_version", "version", "1.4.0");
        storeConfig ("last_update_check", "version", c.stored);
        storeConfig ("last_update_check", "time", juce::String (services.clock.now - c.age));
        // The clock stands still in this test, so a notice time left by an earlier row would
        // suppress the notice of a later one.
        storeConfig ("last_update_check", "last_popup_time", "0");

        auto editor = makeEditor();
        for (int i = 0; i < 30; ++i)
            editor->timerCallback();
        ASSERT_TRUE (finished (*editor));
        EXPECT_EQ (server.getRequestCount(), c.requests);

        // The lookup is over by now; the ticks go on to phase 100, where the editor tries to show
        // its notice.
        while (editor->updateBannerPhase != 100)
            editor->timerCallback();
        EXPECT_EQ (editor->banner != nullptr ? editor->banner->text : juce::String(), juce::String (c.notice));
    }
}

TEST_F (EditorUpdateCheckTest, ClosingAnEditorDuringAHangingLookupIsPromptAndSilent)
{
    server.setReply ("/api/version.php", Reply::text ("1.5.0").delayedBy (60000));
    auto editor = makeEditor();
    LookupRecorder recorder;
    editor->addUpdateLookupListener (&recorder);

    editor->checkProductUpdateExists (true);
    // Waits until the request has reached the server, so the editor is closed with a fetch truly
    // under way.
    ASSERT_TRUE (server.waitForRequests (1));
    EXPECT_EQ (editor->getUpdateLookupState(), Lookup::searching);
    editor->checkProductUpdateExists (true); // dropped while the first runs

    const auto before = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - before;

    // Delivers whatever was still queued when the editor went, so a late report would reach the
    // recorder, which was never unregistered.
    ASSERT_TRUE (Await::postedMessages());
    EXPECT_TRUE (recorder.outcomes.empty());
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (config ("last_update_check", "version"), "1.4.0");
    EXPECT_LT (tookMs, (double) MessagePump::generousMs) << "the editor's fetch is stopped, not waited out (60 s)";
}

TEST_F (EditorUpdateCheckTest, AnAnnouncedUpdateIsShownOnceADayAndOnlyWhenWanted)
{
    server.setReply ("/api/version.php", Reply::text ("1.5.0"));
    allowAutomaticLookups (0, 1);
    auto editor = makeEditor();
    editor->checkProductUpdateExists (true);
    ASSERT_TRUE (finished (*editor));
    ASSERT_TRUE (editor->updateAvailable);

    // The notice is tried where the phase reaches 100.
    auto tickToPhase100 = [&]
    {
        // Ticks at least once, so a call made while the phase already stands at 100 runs on to the
        // next time it gets there.
        do
            editor->timerCallback();
        while (editor->updateBannerPhase != 100);
    };

    tickToPhase100();
    EXPECT_FALSE (editor->updateAvailable) << "the notice consumes it";
    EXPECT_EQ (config ("last_update_check", "last_popup_time"), juce::String (services.clock.now));
    ASSERT_NE (editor->banner, nullptr);
    EXPECT_EQ (editor->banner->text, "Version 1.5.0 now available! Click here to open the product page.");

    // Its click opens the product's own page, nothing named by the reply.
    editor->actionListenerCallback (editor->banner->action);
    ASSERT_EQ (services.launcher.urls.size(), 1);
    EXPECT_TRUE (services.launcher.urls[0].startsWith ("https://"));
    EXPECT_FALSE (services.launcher.urls[0].contains ("1.5.0"));
    editor->removeBanner();

    // Heard of again an hour later: no second notice within the day.
    services.clock.now += hourMs;
    // Reads the stored 1.5.0 again without a request, which sets updateAvailable anew after the
    // notice had cleared it.
    editor->refreshLocalProductUpdateInfo();
    ASSERT_TRUE (editor->updateAvailable);
    tickToPhase100();
    EXPECT_TRUE (editor->updateAvailable);

    // Notices switched off: the update stays announced but unshown.
    services.clock.now += 25 * hourMs;
    // The last notice is now 26 hours old, so the daily limit no longer applies and only the
    // switch can hold the notice back.
    allowAutomaticLookups (0, 0);
    tickToPhase100();
    EXPECT_TRUE (editor->updateAvailable);
}
