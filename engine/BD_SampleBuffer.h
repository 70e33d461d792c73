#pragma once

#include <cstdint>
#include <vector>

/**
    A ring buffer of multichannel frames of doubles with delayed read-back.

    The processor keeps one as its dry-signal delay line: each input frame is
    written and the frame written `delay` frames earlier is read back, so the dry
    signal lines up with the oversampled wet one. Reads copy the stored frame into
    the buffer's own frame vector and return it. Audio thread only; allocates only
    in setSize.
*/
class BD_SampleBuffer
{
public:
    BD_SampleBuffer() = default;

    void setSize (int newLength, int channels);
    void setDelay (int frames) noexcept { delay = frames; }
    int getDelay() const noexcept { return delay; }

    /** Stores one frame (numChannels values are read from it). */
    void addValue (const std::vector<double>& newFrame) noexcept;

    /** The frame `delay` writes before the newest (0: the frame just added). */
    const std::vector<double>& getDelayedSample() noexcept { return getDelayedSample (delay); }
    const std::vector<double>& getDelayedSample (int frames) noexcept;

    /** The frame at a relative position of the stored history: 0 the newest, 1 the oldest. */
    const std::vector<double>& getRelSample (float position) noexcept;

    void flush() noexcept { flush (0.0); }
    void flush (double v) noexcept;

    int getLength() const noexcept { return length; }
    int getNumChannels() const noexcept { return numChannels; }
    int getSampleCount() const noexcept { return sampleCount; }
    uint32_t getWritePos() const noexcept { return writePos; }

private:
    uint32_t wrap (uint32_t slot) const noexcept
    {
        return isPowerOfTwo ? (slot & mask) : (slot % (uint32_t) length);
    }
    const std::vector<double>& readSlot (uint32_t slot) noexcept;

    std::vector<double> samples;
    std::vector<double> frame;
    uint32_t writePos = 0;
    int numChannels = 0;
    int length = 0;
    uint32_t mask = 0;
    bool isPowerOfTwo = false;
    int delay = 0;
    int sampleCount = 0;
};
