/*
 * Passes meter columns from one thread to another through three slots whose indices rotate.
 * pushData fills the write slot, publishes it and takes the old spare as its next write slot. Both
 * read methods clear the flag and copy the spare slot through readSpare into a local snapshot, so
 * a torn copy never reaches the caller.
 */
#include "BD_Algorithm_GUI_Bridge.h"

#include <algorithm>

// The values are written and read with relaxed atomic operations, so that a
// copy overlapping a write is a detectable stale read (the sequence check
// throws it away), not a data race.
void BD_Algorithm_GUI_Bridge::pushData (const MeterData& data) noexcept
{
    auto& slot = slots[writeIndex];
    const unsigned seq = slot.sequence.load (std::memory_order_relaxed);
    slot.sequence.store (seq + 1, std::memory_order_relaxed);
    // Keeps the value writes below from becoming visible ahead of the odd mark.
    std::atomic_thread_fence (std::memory_order_release);

    const int columns = std::min ((int) data.size(), maxColumns);
    // The shortest column sets the row count: columns of 4 and 2 values give 2 rows.
    int rows = maxRows;
    for (int c = 0; c < columns; ++c)
        rows = std::min (rows, (int) data[(size_t) c].n_elem);
    if (columns == 0)
        rows = 0;

    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            slot.values[c * maxRows + r].store (data[(size_t) c][(arma::uword) r], std::memory_order_relaxed);
    slot.columns.store (columns, std::memory_order_relaxed);
    slot.rows.store (rows, std::memory_order_relaxed);

    slot.sequence.store (seq + 2, std::memory_order_release);

    const int w = writeIndex;
    // From ready 0, spare 1, write 2, the first push leaves ready 2, spare 0, write 1. The reader
    // then finds slot 0 still empty, so values arrive with the second push.
    const int r = readyIndex.exchange (w);
    const int s = spareIndex.exchange (r);
    writeIndex = s;
    newData.store (true, std::memory_order_release);
}

bool BD_Algorithm_GUI_Bridge::readSpare (Snapshot& out) const noexcept
{
    // The writer passes through a slot in well under a microsecond; a handful of
    // attempts is plenty, and giving up only skips one meter frame.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto& slot = slots[spareIndex.load (std::memory_order_acquire)];
        const unsigned before = slot.sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;

        // The counts may come from two different pushes, but each stays within the slot's room, so
        // the loops stay in range until the check below rejects the copy.
        out.columns = slot.columns.load (std::memory_order_relaxed);
        out.rows = slot.rows.load (std::memory_order_relaxed);
        for (int c = 0; c < out.columns; ++c)
            for (int r = 0; r < out.rows; ++r)
                out.values[c * maxRows + r] = slot.values[c * maxRows + r].load (std::memory_order_relaxed);

        // Holds the copies above before the second counter read; a later copy could otherwise slip
        // past the check.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (slot.sequence.load (std::memory_order_relaxed) == before)
            return true;
    }
    return false;
}

BD_Algorithm_GUI_Bridge::MeterData BD_Algorithm_GUI_Bridge::readData()
{
    // Cleared before the copy, so a push landing meanwhile sets it again.
    newData.store (false, std::memory_order_relaxed);
    Snapshot snapshot;
    MeterData result;
    if (! readSpare (snapshot))
        return result;

    result.assign ((size_t) snapshot.columns, arma::Col<double> ((arma::uword) snapshot.rows));
    for (int c = 0; c < snapshot.columns; ++c)
        for (int r = 0; r < snapshot.rows; ++r)
            result[(size_t) c][(arma::uword) r] = snapshot.values[c * maxRows + r];
    return result;
}

bool BD_Algorithm_GUI_Bridge::readMeterValues (double& channel0, double& channel1)
{
    if (! hasNewData())
        return false;

    newData.store (false, std::memory_order_relaxed);
    Snapshot snapshot;
    if (! readSpare (snapshot) || snapshot.columns < 2 || snapshot.rows < 1)
        return false;

    channel0 = snapshot.values[0];
    // Values lie column by column, so index maxRows is row 0 of column 1.
    channel1 = snapshot.values[maxRows];
    return true;
}
