#include "BD_Algorithm_GUI_Bridge.h"

BD_Algorithm_GUI_Bridge::BD_Algorithm_GUI_Bridge()
{
    for (auto& slot : slots)
        slot.reserve (2);
    readBuffer.reserve (2);
}

void BD_Algorithm_GUI_Bridge::copyInto (MeterData& dst, const MeterData& src)
{
    // Same shapes as last time: element-wise copy, no allocation.
    if (dst.size() != src.size())
        dst.resize (src.size());
    for (size_t c = 0; c < src.size(); ++c)
        dst[c] = src[c];
}

void BD_Algorithm_GUI_Bridge::pushData (const MeterData& data)
{
    const int w = writeIndex;
    copyInto (slots[w], data);
    const int r = readyIndex.exchange (w);
    const int s = spareIndex.exchange (r);
    writeIndex = s;
    newData.store (true, std::memory_order_release);
}

BD_Algorithm_GUI_Bridge::MeterData BD_Algorithm_GUI_Bridge::readData()
{
    newData.store (false, std::memory_order_relaxed);
    return slots[spareIndex.load()];
}

bool BD_Algorithm_GUI_Bridge::readMeterValues (double& channel0, double& channel1)
{
    if (! hasNewData())
        return false;

    newData.store (false, std::memory_order_relaxed);
    copyInto (readBuffer, slots[spareIndex.load()]);

    if (readBuffer.size() < 2 || readBuffer[0].n_elem < 1 || readBuffer[1].n_elem < 1)
        return false;

    channel0 = readBuffer[0][0];
    channel1 = readBuffer[1][0];
    return true;
}
