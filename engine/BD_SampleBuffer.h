#pragma once

#include <algorithm>
#include <cstddef>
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

    /**
        addValue (in) then getDelayedSample(), on plain arrays: stores
        numChannels values of `in` and writes the frame `delay` writes before
        it (the one just stored for 0) into `delayed` (numChannels values).
        The same frames as the two calls, without the copies through vectors
        and, for a delay within the length, without a division. The block path
        calls it once per sample.
    */
    void pushAndReadDelayed (const double* in, double* delayed) noexcept
    {
        const size_t channels = (size_t) numChannels;
        copyFrame (in, samples.data() + (size_t) writePos * channels, channels);
        ++sampleCount;

        uint32_t readPos = 0;
        if (length > 1)
        {
            // writePos always lies within the length, so one step wraps by a comparison.
            const auto len = (uint32_t) length;
            writePos = writePos + 1u < len ? writePos + 1u : 0u;
            if (delay >= 0 && (uint32_t) delay < len)
            {
                readPos = writePos + len - 1u - (uint32_t) delay;
                if (readPos >= len)
                    readPos -= len;
            }
            else
            {
                readPos = wrap (writePos + len - 1u - (uint32_t) delay);
            }
        }

        copyFrame (samples.data() + (size_t) readPos * channels, delayed, channels);
    }

    /**
        pushAndReadDelayed() for numFrames frames held per channel: frame i is
        in[c][i] for each of numChannels channels, and its delayed frame goes
        to delayed[c][i]. The same frames as numFrames single calls.
    */
    void pushAndReadDelayed (const double* const* in, double* const* delayed, int numFrames) noexcept
    {
        const size_t channels = (size_t) numChannels;
        double* const data = samples.data();

        if (length <= 1 || delay < 0 || delay >= length || numChannels < 1 || numChannels > 2)
        {
            // The general form, exactly addValue() then getDelayedSample().
            for (int i = 0; i < numFrames; ++i)
            {
                for (size_t c = 0; c < channels; ++c)
                    data[(size_t) writePos * channels + c] = in[c][i];
                ++sampleCount;
                if (length > 1)
                    writePos = wrap (writePos + 1u);
                const uint32_t readPos = length > 1 ? wrap (writePos + (uint32_t) length - 1u - (uint32_t) delay) : 0u;
                for (size_t c = 0; c < channels; ++c)
                    delayed[c][i] = data[(size_t) readPos * channels + c];
            }
            return;
        }

        const auto len = (uint32_t) length;

        if (delay == 0)
        {
            // Each frame reads itself back; of the writes only the last `length` frames stay in the ring.
            for (size_t c = 0; c < channels; ++c)
                std::copy (in[c], in[c] + numFrames, delayed[c]);

            const int first = std::max (0, numFrames - length);
            uint32_t w = (uint32_t) (((uint64_t) writePos + (uint64_t) first) % len);
            for (int i = first; i < numFrames; ++i)
            {
                double* slot = data + (size_t) w * channels;
                slot[0] = in[0][i];
                if (channels == 2)
                    slot[1] = in[1][i];
                w = w + 1u < len ? w + 1u : 0u;
            }

            writePos = w;
            sampleCount += numFrames;
            return;
        }

        // Mono or stereo, a delay within the length: both positions step by one and wrap by a comparison.
        uint32_t w = writePos;
        uint32_t r = w + len - (uint32_t) delay;
        if (r >= len)
            r -= len;

        for (int i = 0; i < numFrames; ++i)
        {
            double* slot = data + (size_t) w * channels;
            const double* stored = data + (size_t) r * channels;
            slot[0] = in[0][i];
            if (channels == 2)
                slot[1] = in[1][i];
            delayed[0][i] = stored[0];
            if (channels == 2)
                delayed[1][i] = stored[1];
            w = w + 1u < len ? w + 1u : 0u;
            r = r + 1u < len ? r + 1u : 0u;
        }

        writePos = w;
        sampleCount += numFrames;
    }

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

    /** Mono and stereo frames inline: a library call per frame would cost more than the copy. */
    static void copyFrame (const double* from, double* to, size_t channels) noexcept
    {
        if (channels == 2)
        {
            to[0] = from[0];
            to[1] = from[1];
        }
        else if (channels == 1)
        {
            to[0] = from[0];
        }
        else
        {
            std::copy (from, from + channels, to);
        }
    }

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
