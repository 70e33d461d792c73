#pragma once

#include <algorithm>

/**
    How the channels of a host's main bus are handed to JUCE's VST3 client,
    which takes only a complete bus: as many channels as the arrangement it
    accepted, every channel pointer set. A host may hand more channels or
    fewer, and null pointers for channels (or a whole bus) it leaves
    unconnected.

    Pure functions over channel pointer arrays; the component (Vst3Client.cpp)
    calls them on the audio thread for every piece of a block. Nothing
    allocates, nothing locks.
*/
class BusFitting
{
public:
    /** The `accepted` input channels the client reads, each from frame
        `offset` of the host's `hostCount` channels `host` (which may be null):
        the host's channel of the same number; for a channel the host's bus
        lacks, its first channel again (a mono signal heard on both sides of
        a stereo pair); `silence` (at least a piece long, all zeros) where the
        channel to read is null. */
    template <typename Sample>
    static void fitInputs (Sample* const* host, int hostCount, int offset, Sample* silence, Sample** fitted,
                           int accepted) noexcept
    {
        for (int c = 0; c < accepted; ++c)
        {
            const int from = c < hostCount ? c : 0;
            auto* channel = from < hostCount ? channelOf (host, from) : nullptr;
            fitted[c] = channel != nullptr ? channel + offset : silence;
        }
    }

    /** The `accepted` output channels the client writes: the host's channel
        of the same number from frame `offset` where the host handed one, else
        `scratch[c]` (at least a piece long), which nobody reads back. */
    template <typename Sample>
    static void fitOutputs (Sample* const* host, int hostCount, int offset, Sample* const* scratch, Sample** fitted,
                            int accepted) noexcept
    {
        for (int c = 0; c < accepted; ++c)
        {
            auto* channel = c < hostCount ? channelOf (host, c) : nullptr;
            fitted[c] = channel != nullptr ? channel + offset : scratch[c];
        }
    }

    /** The host's output channels from `first` on, which the client never
        sees, for `frames` frames from `offset`: each a copy of the host's input
        channel of the same number, silence where there is none to copy. Null
        output channels are skipped; a channel handed in place stays as it is. */
    template <typename Sample>
    static void passThrough (Sample* const* hostIn, int inCount, Sample* const* hostOut, int outCount, int first,
                             int offset, int frames) noexcept
    {
        for (int c = std::max (0, first); c < outCount; ++c)
        {
            auto* out = channelOf (hostOut, c);

            if (out == nullptr)
                continue;

            auto* in = c < inCount ? channelOf (hostIn, c) : nullptr;

            if (in == nullptr)
                std::fill_n (out + offset, frames, Sample {});
            else if (in != out)
                std::copy_n (in + offset, frames, out + offset);
        }
    }

private:
    template <typename Sample>
    static Sample* channelOf (Sample* const* channels, int c) noexcept
    {
        return channels != nullptr ? channels[c] : nullptr;
    }
};
