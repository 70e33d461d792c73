/*
 * Frames lie interleaved in one flat ring, and writePos marks the slot to fill next. Reads count
 * back from it and copy into one shared frame, so each read overwrites what the previous one
 * returned.
 */
#include "BD_SampleBuffer.h"

#include <algorithm>
#include <cmath>

void BD_SampleBuffer::setSize (int newLength, int channels)
{
    numChannels = std::max (0, channels);
    length = newLength;
    // One slot exists even for length 0, so reads of slot 0 stay in range.
    const int n = std::max (1, newLength);
    isPowerOfTwo = (n & (n - 1)) == 0;
    if (isPowerOfTwo)
        mask = (uint32_t) n - 1;
    samples.resize ((size_t) n * (size_t) numChannels, 0.0);
    frame.resize ((size_t) numChannels, 0.0);
    writePos = 0;
}

void BD_SampleBuffer::addValue (const std::vector<double>& newFrame) noexcept
{
    const size_t count = std::min ((size_t) numChannels, newFrame.size());
    std::copy (newFrame.begin(), newFrame.begin() + (std::ptrdiff_t) count,
               samples.begin() + (std::ptrdiff_t) (writePos * (uint32_t) numChannels));
    ++sampleCount;
    if (length > 1)
        writePos = wrap (writePos + 1);
}

const std::vector<double>& BD_SampleBuffer::readSlot (uint32_t slot) noexcept
{
    const auto first = samples.begin() + (std::ptrdiff_t) (slot * (uint32_t) numChannels);
    std::copy (first, first + numChannels, frame.begin());
    return frame;
}

const std::vector<double>& BD_SampleBuffer::getDelayedSample (int frames) noexcept
{
    if (length <= 1)
        return readSlot (0);
    // Adding length first keeps the unsigned sum from dropping below zero: length 8, writePos 0,
    // frames 2 gives slot 5.
    return readSlot (wrap (writePos + (uint32_t) length - 1u - (uint32_t) frames));
}

const std::vector<double>& BD_SampleBuffer::getRelSample (float position) noexcept
{
    if (length <= 1)
        return readSlot (0);
    // For length 8, position 0.5 gives 4.5, rounded to 5 slots back; position 1 gives 8, the slot
    // written next.
    const auto back = (uint32_t) std::lround ((float) (length - 1) * position + 1.0f);
    return readSlot (wrap (writePos + (uint32_t) length - back));
}

void BD_SampleBuffer::flush (double v) noexcept
{
    writePos = 0;
    sampleCount = 0;
    std::fill (samples.begin(), samples.end(), v);
}
