/*
 * Moves data from the audio side to the editor through numbered slots, either inside one process
 * or over a remote backend. A request clears the slot's ready bit and raises its flag; whoever
 * claims the flag produces or receives the value, stores it and sets the ready bit. Locally
 * getAsyncReply serves requests itself or hands them to a running audio block through two events.
 * With a backend, flushAsyncRequests sends the raised flags, processRemoteDSPRequest answers on
 * the other side and getAsyncReply stores the answer.
 */
#include "DataInterface.h"

DataInterface::DataInterface (int numSlots, int ignoredCount, const juce::CriticalSection& lock,
                              std::initializer_list<MeterInfo> meterList, unsigned long maximumSize)
    : callbackLock (lock), maxSize (maximumSize)
{
    juce::ignoreUnused (ignoredCount);
    const auto count = (size_t) juce::jmax (0, numSlots);
    slots.resize (count);
    // At least one element is allocated, so both pointers are valid even with no slots.
    requestFlags.reset (new std::atomic<int>[count == 0 ? 1 : count]);
    readyBits.reset (new std::atomic<bool>[count == 0 ? 1 : count]);
    for (size_t i = 0; i < count; ++i)
    {
        requestFlags[i] = 0;
        readyBits[i] = false;
    }
    // Only kind 0 is kept, so a meter index counts kept entries: kinds 0, 1, 0 give indexes 0 and
    // 1.
    for (const auto& m : meterList)
        if (m.kind == 0)
            meters.push_back (m);
}

DataInterface::~DataInterface() = default;

juce::String DataInterface::getOutputMeterName (unsigned index)
{
    return index < meters.size() ? meters[index].name : juce::String();
}

juce::var DataInterface::produceData (int)
{
    return {};
}

void DataInterface::controlParamChanged (int, const juce::var&) {}

const juce::var& DataInterface::getSlot (int slot) const
{
    // Static, because a reference to it is returned for an invalid slot and must outlive the call.
    static const juce::var empty;
    return validSlot (slot) ? slots[(size_t) slot] : empty;
}

bool DataInterface::isDataReady (int slot) const noexcept
{
    return validSlot (slot) && readyBits[(size_t) slot].load();
}

bool DataInterface::claimRequest (int slot) noexcept
{
    // Of two threads claiming the same slot only one finds the 1; the other gets false and must
    // leave the slot alone.
    int expected = 1;
    return validSlot (slot) && requestFlags[(size_t) slot].compare_exchange_strong (expected, 0);
}

void DataInterface::clearReadyBits() noexcept
{
    for (size_t i = 0; i < slots.size(); ++i)
        readyBits[i] = false;
}

//==============================================================================
void DataInterface::requestDataAsync (int slot)
{
    if (! validSlot (slot))
        return;
    // Cleared before the flag goes up: in the other order a quick server could set the bit in
    // between and have it wiped here.
    readyBits[(size_t) slot] = false;
    requestFlags[(size_t) slot].exchange (1);
}

bool DataInterface::local_hasDataRequest() const noexcept
{
    for (size_t i = 0; i < slots.size(); ++i)
        if (requestFlags[i].load() != 0)
            return true;
    return false;
}

void DataInterface::local_produceData()
{
    for (int j = 0; j < (int) slots.size(); ++j)
    {
        if (! claimRequest (j))
            continue;
        auto v = produceData (j);
        // A void result still uses up the request, but the slot keeps its old value and is not
        // marked ready.
        if (! v.isVoid())
        {
            slots[(size_t) j] = std::move (v);
            readyBits[(size_t) j] = true;
        }
    }
}

void DataInterface::produceData_Fast()
{
    if (! waiting.load())
        return;
    // Signalled before the work, so the waiting thread learns within its short first wait that a
    // block has taken over.
    requestAcknowledged.signal();
    local_produceData();
    requestServed.signal();
}

bool DataInterface::getAsyncReply()
{
    if (remoteDSPBackend != nullptr)
    {
        unsigned tag = 0;
        juce::var message;
        if (! remoteDSPBackend->receive (tag, message))
            return false;

        if (tag == tagReply)
        {
            const juce::ScopedLock sl (replyLock);
            if (const auto* pairs = message.getArray(); pairs != nullptr && pairs->size() > 1)
            {
                // The array alternates index and value: in [3, a, 5, b], i = 1 stores a in slot 3
                // and i = 3 stores b in slot 5. An unpaired last element is ignored.
                for (int i = 1; i < pairs->size(); i += 2)
                {
                    const auto& index = pairs->getReference (i - 1);
                    // The claim also checks the range, which the slot access below relies on, and
                    // drops a value whose request is no longer raised.
                    if (! index.isInt() || ! claimRequest ((int) index))
                        continue;
                    const auto& value = pairs->getReference (i);
                    if (! value.isVoid())
                    {
                        slots[(size_t) (int) index] = value;
                        readyBits[(size_t) (int) index] = true;
                    }
                }
            }
        }
        return true;
    }

    if (! local_hasDataRequest())
        return true;

    if (callbackLock.tryEnter())
    {
        local_produceData();
        callbackLock.exit();
        return true;
    }

    // An audio block is running: let the audio thread serve the requests.
    waiting = true;
    const bool acknowledged = requestAcknowledged.wait (10);
    waiting = false;
    if (acknowledged && requestServed.wait (1000))
        return true;

    // Reached when no block answered in time. Requests the audio thread has served meanwhile fail
    // the claim and are not produced twice.
    const juce::ScopedLock sl (callbackLock);
    local_produceData();
    return true;
}

bool DataInterface::flushAsyncRequests()
{
    clearReadyBits();
    if (remoteDSPBackend == nullptr || ! local_hasDataRequest())
        return true;

    juce::Array<juce::var> requested;
    // The flags are only read here and fall when the reply is claimed, so another flush sends
    // unanswered requests again.
    for (int i = 0; i < (int) slots.size(); ++i)
        if (requestFlags[(size_t) i].load() != 0)
            requested.add (i);
    return remoteDSPBackend->send (tagRequest, requested);
}

bool DataInterface::requestDataSync (int slot)
{
    if (! validSlot (slot))
        return false;

    if (remoteDSPBackend != nullptr)
    {
        readyBits[(size_t) slot] = false;
        requestFlags[(size_t) slot] = 1;

        bool sent = false;
        for (int i = 0; i < 100 && ! sent; ++i)
        {
            sent = flushAsyncRequests();
            if (! sent)
            {
                juce::Thread::sleep (1);
                getAsyncReply();
            }
        }
        if (! sent)
            return false;

        for (int i = 0; i < 100; ++i)
        {
            if (getAsyncReply())
                return true;
            flushAsyncRequests();
            juce::Thread::sleep (1);
        }
        return false;
    }

    // This path leaves the request flags alone, so an asynchronous request raised for the slot
    // stays pending.
    const juce::ScopedLock sl (callbackLock);
    auto v = produceData (slot);
    if (v.isVoid())
        return false;
    slots[(size_t) slot] = std::move (v);
    readyBits[(size_t) slot] = true;
    return true;
}

void DataInterface::setControlParam (int id, const juce::var& value)
{
    if (remoteDSPBackend == nullptr)
    {
        const juce::ScopedLock sl (callbackLock);
        controlParamChanged (id, value);
        return;
    }

    juce::Array<juce::var> message { juce::var (id), value };
    for (int i = 0; i < 100; ++i)
    {
        if (remoteDSPBackend->send (tagControl, message))
            return;
        juce::Thread::sleep (1);
        getAsyncReply();
    }
}

bool DataInterface::processRemoteDSPRequest (unsigned& tag, juce::var& message)
{
    if (tag == tagControl)
    {
        const auto* items = message.getArray();
        if (items == nullptr || items->size() != 2 || ! items->getReference (0).isInt())
            return false;
        controlParamChanged ((int) items->getReference (0), items->getReference (1));
        // The items pointer refers into message, so message is emptied only after the values have
        // been used.
        tag = 0;
        message = juce::var();
        return true;
    }

    if (tag == tagRequest)
    {
        const auto* items = message.getArray();
        if (items == nullptr)
            return false;
        juce::Array<juce::var> reply;
        for (const auto& item : *items)
        {
            if (! item.isInt())
                continue;
            // A request [2, 5] becomes [2, v2, 5, v5]. Void values are sent too, so the receiver
            // can still claim the request.
            reply.add (item);
            reply.add (produceData ((int) item));
        }
        tag = tagReply;
        message = reply;
        return true;
    }

    return false;
}
