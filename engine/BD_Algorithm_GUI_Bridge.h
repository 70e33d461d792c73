#pragma once

#include <armadillo>
#include <atomic>
#include <vector>

/**
    Lock-free hand-over of meter vectors from the audio thread to the editor.

    A triple buffer: the writer fills a slot no reader can be holding, then
    publishes it by rotating three slot indices with atomic exchanges. The reader
    takes the push before the newest (the spare slot), so it has a whole push
    period to copy it. One writer (the linked algorithm instance, audio thread),
    one reader (the message thread). Owned by the engine host.

    The slots start empty but with room for the two meter columns, so a push
    of up to two short columns never allocates.
*/
class BD_Algorithm_GUI_Bridge
{
public:
    using MeterData = std::vector<arma::Col<double>>;

    /** Room for two meter columns in every slot, so that no push allocates on the audio thread. */
    BD_Algorithm_GUI_Bridge();
    ~BD_Algorithm_GUI_Bridge() = default;

    /** Audio thread: copies data into the write slot and publishes it. */
    void pushData (const MeterData& data);

    /** Message thread: whether a push happened since the last read. */
    bool hasNewData() const noexcept { return newData.load (std::memory_order_acquire); }

    /** Message thread: copies the spare slot (the push before the newest) and clears the new-data flag. */
    MeterData readData();

    /**
        Message thread: reads the two meter values (channel 0 and 1, in dB) when new
        data is there and the slot has two columns. Returns false otherwise, leaving
        the outputs alone. Copies into a reusable buffer, so it does not allocate once
        warmed up.
    */
    bool readMeterValues (double& channel0, double& channel1);

    int getReadyIndex() const noexcept { return readyIndex.load(); }
    int getSpareIndex() const noexcept { return spareIndex.load(); }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    static void copyInto (MeterData& dst, const MeterData& src);

    MeterData slots[3];
    std::atomic<int> readyIndex { 0 };
    std::atomic<int> spareIndex { 1 };
    int writeIndex = 2;
    std::atomic<bool> newData { false };
    MeterData readBuffer;
};
