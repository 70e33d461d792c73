/*
 * Exercises DataInterface in its three roles: serving data requests locally, passing them to a
 * RemoteDSPBackend, and answering messages from the remote side. Producer supplies slot data and
 * logs control changes, while FakeBackend is an in-memory transport with a log of sent messages
 * and a queue of incoming ones. A request marks its slot, and getAsyncReply later completes it
 * from produceData or, with a backend set, from a received reply. In the remote case
 * flushAsyncRequests comes first, because it sends the marked slots as one message.
 */
#include <gtest/gtest.h>

#include "DataInterface.h"

#include <deque>

namespace
{
    /** Produces "slot N" for every slot and records control values. */
    struct Producer : DataInterface
    {
        // `lock` is constructed after the base class, so the base constructor may bind the
        // reference but must not enter the lock yet.
        explicit Producer (int numSlots) : DataInterface (numSlots, 0, lock, { { 0, "out", 0 }, { 1, "skipped", 0 } }, 8192) {}

        juce::var produceData (int slot) override
        {
            ++produced;
            // Slot 2 answers void, so a request can complete without filling its slot.
            return slot == 2 ? juce::var() : juce::var ("slot " + juce::String (slot));
        }
        void controlParamChanged (int id, const juce::var& value) override { controls.push_back ({ id, value }); }

        juce::CriticalSection lock;
        int produced = 0;
        std::vector<std::pair<int, juce::var>> controls;
    };

    struct FakeBackend : RemoteDSPBackend
    {
        bool send (unsigned tag, const juce::var& message) override
        {
            // The message is logged before `accept` is returned, so a refused one would still
            // appear in `sent`.
            sent.push_back ({ tag, message });
            return accept;
        }
        bool receive (unsigned& tag, juce::var& message) override
        {
            // An empty inbox leaves both output references untouched.
            if (inbox.empty())
                return false;
            tag = inbox.front().first;
            message = inbox.front().second;
            inbox.pop_front();
            return true;
        }
        bool accept = true;
        std::vector<std::pair<unsigned, juce::var>> sent;
        std::deque<std::pair<unsigned, juce::var>> inbox;
    };

    juce::var array (std::initializer_list<juce::var> items) { return juce::Array<juce::var> (items); }
}

TEST (DataInterface, WithoutSlotsOrBackendNothingHappens)
{
    Producer p (0);
    EXPECT_TRUE (p.flushAsyncRequests());
    EXPECT_TRUE (p.getAsyncReply());
    EXPECT_EQ (p.getOutputMetersCount(), 1); // only meters of kind 0 are kept
    EXPECT_EQ (p.getOutputMeterName (0), "out");
    // With zero slots even index 0 is out of range, so the call fails before produceData runs.
    EXPECT_FALSE (p.requestDataSync (0));
    EXPECT_EQ (p.produced, 0);
}

TEST (DataInterface, LocalRequestsAreServedUnderTheCallbackLock)
{
    Producer p (3);
    p.requestDataAsync (1);
    p.requestDataAsync (2);
    EXPECT_TRUE (p.local_hasDataRequest());
    // Without a backend this call itself runs produceData for the marked slots 1 and 2, then
    // clears their marks.
    EXPECT_TRUE (p.getAsyncReply());
    EXPECT_FALSE (p.local_hasDataRequest());
    EXPECT_TRUE (p.isDataReady (1));
    EXPECT_EQ (p.getSlot (1).toString(), "slot 1");
    EXPECT_FALSE (p.isDataReady (2)); // void data leaves the slot alone
    // Flushing also drops the ready flags, so slot 1 has to be read before this call.
    EXPECT_TRUE (p.flushAsyncRequests());
    EXPECT_FALSE (p.isDataReady (1));

    EXPECT_TRUE (p.requestDataSync (0));
    EXPECT_EQ (p.getSlot (0).toString(), "slot 0");
    EXPECT_FALSE (p.requestDataSync (7)); // outside the slots
    // A negative slot is ignored and leaves no request pending.
    p.requestDataAsync (-1);
    EXPECT_FALSE (p.local_hasDataRequest());
}

TEST (DataInterface, RemoteRepliesFillOnlyRequestedSlots)
{
    Producer p (3);
    FakeBackend backend;
    p.setRemoteDSPBackend (&backend);

    p.requestDataAsync (0);
    p.requestDataAsync (2);
    ASSERT_TRUE (p.flushAsyncRequests());
    // Both requests travel in one message whose two elements are the slots; the assertion also
    // guards the indexing of `sent[0]` below.
    ASSERT_EQ (backend.sent.size(), 1u);
    EXPECT_EQ (backend.sent[0].first, DataInterface::tagRequest);
    EXPECT_EQ (backend.sent[0].second.size(), 2);

    // Slot 1 was not requested; slot 2 answers void (flag cleared, slot untouched).
    backend.inbox.push_back ({ DataInterface::tagReply, array ({ 0, "zero", 1, "one", 2, juce::var() }) });
    EXPECT_TRUE (p.getAsyncReply());
    EXPECT_TRUE (p.isDataReady (0));
    EXPECT_EQ (p.getSlot (0).toString(), "zero");
    EXPECT_FALSE (p.isDataReady (1));
    EXPECT_FALSE (p.isDataReady (2));
    EXPECT_FALSE (p.local_hasDataRequest());
    EXPECT_FALSE (p.getAsyncReply()); // nothing more received
}

TEST (DataInterface, RemoteSideAnswersRequestsAndControls)
{
    Producer p (4);
    const struct
    {
        unsigned tag;
        juce::var message;
        bool handled;
    } cases[] = {
        { DataInterface::tagControl, array ({ 5, 0.25 }), true },
        { DataInterface::tagControl, array ({ 5, 0.25, 1 }), false },
        { DataInterface::tagControl, array ({ "five", 0.25 }), false },
        { DataInterface::tagRequest, array ({ 1, "x", 3 }), true },
        { DataInterface::tagRequest, juce::var (3), false },
        { 0x12345678, array ({ 1 }), false },
    };
    for (const auto& c : cases)
    {
        // The call takes both arguments by reference and overwrites them with the reply, so it
        // works on copies of the const table row.
        unsigned tag = c.tag;
        juce::var message = c.message;
        EXPECT_EQ (p.processRemoteDSPRequest (tag, message), c.handled) << std::hex << c.tag;
        if (c.handled && c.tag == DataInterface::tagRequest)
        {
            EXPECT_EQ (tag, DataInterface::tagReply);
            // Request { 1, "x", 3 } becomes { 1, "slot 1", 3, "slot 3" }: slot and value
            // alternate, and the string is skipped.
            ASSERT_EQ (message.size(), 4); // only the ints are answered, two elements each
            EXPECT_EQ ((int) message[0], 1);
            EXPECT_EQ (message[3].toString(), "slot 3");
        }
    }
    // Of the three control messages only { 5, 0.25 } gets through; a third element or a
    // non-integer id is rejected before controlParamChanged.
    ASSERT_EQ (p.controls.size(), 1u);
    EXPECT_EQ (p.controls[0].first, 5);
}
