#pragma once

#include "AudioProcessorRemoteDSP.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

/**
    Data slots through which the editor side asks the audio side for data, a
    control channel from the editor to the audio side, and a list of output
    meters; the processor base's second base.

    The request flags are the hand-over: only the side that turns a slot's flag
    from 1 to 0 writes that slot. produceData and controlParamChanged always run
    with the processor's callback lock held (or on the audio thread inside a
    block). A product without slots, meters or backend pays only for
    flushAsyncRequests, which returns at once.
*/
class DataInterface : public AudioProcessorRemoteDSP
{
public:
    struct MeterInfo
    {
        int kind = 0;
        juce::String name;
        juce::int64 extra = 0;
    };

    static constexpr unsigned tagRequest = 0x72657130;  // 'req0'
    static constexpr unsigned tagReply = 0x72657030;    // 'rep0'
    static constexpr unsigned tagControl = 0x63747230;  // 'ctr0'

    DataInterface (int numSlots, int ignoredCount, const juce::CriticalSection& callbackLock,
                   std::initializer_list<MeterInfo> meters, unsigned long maxSize);
    ~DataInterface() override;

    //==============================================================================
    unsigned long getRemoteDSPMaxSize() override { return maxSize; }
    void setRemoteDSPBackend (RemoteDSPBackend* backend) override { remoteDSPBackend = backend; }
    int getOutputMetersCount() override { return (int) meters.size(); }
    juce::String getOutputMeterName (unsigned index) override;
    bool processRemoteDSPRequest (unsigned& tag, juce::var& message) override;

    /** Audio side: a product overrides it to produce a slot's data. */
    virtual juce::var produceData (int slot);
    /** Audio side: a product overrides it to take a control value. */
    virtual void controlParamChanged (int id, const juce::var& value);

    //==============================================================================
    // Editor side (message thread)
    void requestDataAsync (int slot);
    bool getAsyncReply();
    bool flushAsyncRequests();
    bool requestDataSync (int slot);
    void setControlParam (int id, const juce::var& value);

    int getNumSlots() const noexcept { return (int) slots.size(); }
    const juce::var& getSlot (int slot) const;
    bool isDataReady (int slot) const noexcept;

    //==============================================================================
    // Audio side
    void local_produceData();
    void produceData_Fast();
    bool local_hasDataRequest() const noexcept;

protected:
    bool hasRemoteBackend() const noexcept { return remoteDSPBackend != nullptr; }
    bool isWaitingForAudio() const noexcept { return waiting.load(); }

private:
    bool validSlot (int slot) const noexcept { return slot >= 0 && slot < (int) slots.size(); }
    bool claimRequest (int slot) noexcept;
    void clearReadyBits() noexcept;

    const juce::CriticalSection& callbackLock;
    std::vector<juce::var> slots;
    std::unique_ptr<std::atomic<int>[]> requestFlags;
    std::unique_ptr<std::atomic<bool>[]> readyBits;
    juce::CriticalSection replyLock;
    RemoteDSPBackend* remoteDSPBackend = nullptr;
    unsigned long maxSize;
    std::vector<MeterInfo> meters;
    std::atomic<bool> waiting { false };
    juce::WaitableEvent requestAcknowledged, requestServed;

    JUCE_DECLARE_NON_COPYABLE (DataInterface)
};
