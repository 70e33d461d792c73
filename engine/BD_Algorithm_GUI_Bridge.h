#pragma once

#include <armadillo>
#include <atomic>
#include <vector>

/**
    Lock-free hand-over of meter vectors from the audio thread to the editor.

    A triple buffer: the writer fills a slot no reader should be holding, then
    publishes it by rotating three slot indices with atomic exchanges. The reader
    takes the push before the newest (the spare slot), so it normally has a
    whole push period to copy it.

    A reader that is slower than two pushes could still find its slot being
    written again, so every slot also carries a sequence counter (odd while the
    writer is inside it): the reader copies, checks that the counter did not
    move, and copies again when it did. Every read is therefore one whole push
    or nothing. The slots have fixed room (maxColumns columns of maxRows
    values), so the writer never allocates, never frees memory a reader could be
    copying, and never waits.

    One writer (the linked algorithm instance, audio thread), one reader (the
    message thread). Owned by the engine host.
*/
class BD_Algorithm_GUI_Bridge
{
public:
    using MeterData = std::vector<arma::Col<double>>;

    /** Room per slot; larger pushes are cut to it. */
    static constexpr int maxColumns = 8;
    static constexpr int maxRows = 4;

    BD_Algorithm_GUI_Bridge() = default;
    ~BD_Algorithm_GUI_Bridge() = default;

    /** Audio thread: copies data into the write slot and publishes it.
        Wait-free and allocation-free. */
    void pushData (const MeterData& data) noexcept;

    /** Message thread: whether a push happened since the last read. */
    bool hasNewData() const noexcept { return newData.load (std::memory_order_acquire); }

    /** Message thread: copies the spare slot (the push before the newest) and
        clears the new-data flag. Allocates the result. */
    MeterData readData();

    /**
        Message thread: reads the two meter values (channel 0 and 1, in dB) when new
        data is there and the slot has two columns. Returns false otherwise, leaving
        the outputs alone. Does not allocate.
    */
    bool readMeterValues (double& channel0, double& channel1);

    int getReadyIndex() const noexcept { return readyIndex.load(); }
    int getSpareIndex() const noexcept { return spareIndex.load(); }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    struct Slot
    {
        std::atomic<unsigned> sequence { 0 };
        std::atomic<int> columns { 0 };
        std::atomic<int> rows { 0 };
        std::atomic<double> values[maxColumns * maxRows] {};
    };

    /** A whole copy of one slot, as the reader takes it. */
    struct Snapshot
    {
        int columns = 0, rows = 0;
        double values[maxColumns * maxRows] {};
    };

    /** Copies the spare slot; false when the writer kept overtaking the copy. */
    bool readSpare (Snapshot& out) const noexcept;

    Slot slots[3];
    std::atomic<int> readyIndex { 0 };
    std::atomic<int> spareIndex { 1 };
    int writeIndex = 2;
    std::atomic<bool> newData { false };
};
