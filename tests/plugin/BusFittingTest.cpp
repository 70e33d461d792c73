/*
 * Checks how BusFitting matches the channel pointers a host hands over to the channels that are
 * accepted, and how it passes on those beyond them. HostBus plays the host, with missing, null or
 * miscounted channels over storage of its own. Fitted holds the spare buffers and receives the
 * fitted pointers, which describe turns into words by their addresses, so the first test compares
 * strings and no samples. The second test runs passThrough on real samples and compares whole
 * channels, including the frames outside the piece.
 */
#include "BusFitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{
constexpr int frames = 8;    // the host's block
constexpr int offset = 3;    // where the piece starts in it
// The piece covers frames 3 to 6, which leaves 0 to 2 before it and 7 after it to show a write
// outside its bounds.
constexpr int pieceFrames = 4;

/** The host's channel pointers: `count` channels (some of them null), or a
    null pointer array; the count the host tells is `count` unless claimed
    otherwise. */
struct HostBus
{
    // The storage gets its full size here and does not grow later, so the pointers taken into it
    // stay valid. A channel listed in nullChannels still has storage; only its pointer is null.
    HostBus (int count, std::vector<int> nullChannels = {}, bool nullArray = false)
        : storage ((size_t) std::max (0, count), std::vector<float> (frames)), isNullArray (nullArray),
          told (std::max (0, count))
    {
        for (int c = 0; c < count; ++c)
        {
            const bool isNull = std::find (nullChannels.begin(), nullChannels.end(), c) != nullChannels.end();
            pointers.push_back (isNull ? nullptr : storage[(size_t) c].data());
            // Each sample tells its place: channel 1 at frame 3 holds 10 * 2 + 3 = 23. No sample
            // is zero, so silence stands apart from data left alone.
            for (int i = 0; i < frames; ++i)
                storage[(size_t) c][(size_t) i] = (float) (10 * (c + 1) + i);
        }
    }

    /** A copy points at its own storage, where the original pointed at its. */
    HostBus (const HostBus& other) : storage (other.storage), isNullArray (other.isNullArray), told (other.told)
    {
        // Copying the pointers as they are would leave them dangling once a temporary such as the
        // HostBus (2) in HostBus (2).claiming (-4) is gone. Null channels stay null.
        for (size_t c = 0; c < other.pointers.size(); ++c)
            pointers.push_back (other.pointers[c] != nullptr ? storage[c].data() : nullptr);
    }

    /** The same channels, told as `count` of them. */
    HostBus claiming (int count) const
    {
        auto bus = *this;
        // The pointer array keeps its real length, so a negative count comes with pointers that
        // look usable but must not be used.
        bus.told = count;
        return bus;
    }

    // For a bus of no channels, data() of the empty vector may or may not be null, so there only
    // the count says that nothing can be read.
    float* const* channels() const { return isNullArray ? nullptr : pointers.data(); }

    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
    bool isNullArray;
    int told; // the channel count the host tells
};

/** A fitted channel as words: "h<n>" the host's channel n from the piece's
    start, "s" the silence, "k<n>" scratch channel n. */
std::string describe (float* fitted, const HostBus& host, float* silence, float* const* scratch, int accepted)
{
    // The piece's start is part of the match: a pointer to a channel's frame 0, fitted without the
    // offset, is not found here.
    for (size_t c = 0; c < host.storage.size(); ++c)
        if (fitted == host.storage[c].data() + offset)
            return "h" + std::to_string (c);
    if (fitted == silence)
        return "s";
    for (int c = 0; c < accepted; ++c)
        if (fitted == scratch[c])
            return "k" + std::to_string (c);
    // Null and unknown pointers end up here. No expected string contains "?", so such a case
    // fails.
    return "?";
}

// The scratch pointers lead into the same object's scratchRoom, so a copy would still point into
// the original. There is room for four accepted channels at most.
struct Fitted
{
    std::array<float, pieceFrames> silence {};
    std::array<std::array<float, pieceFrames>, 4> scratchRoom {};
    float* scratch[4] = { scratchRoom[0].data(), scratchRoom[1].data(), scratchRoom[2].data(), scratchRoom[3].data() };
    float* channels[4] = {};

    // Both inputs and outputs write to the same channels array, so each puts its result into words
    // before the other can overwrite it.
    std::string inputs (const HostBus& host, int accepted)
    {
        BusFitting::fitInputs (host.channels(), host.told, offset, silence.data(), channels, accepted);
        return words (host, accepted);
    }

    // Outputs get written to, so channels the host lacks each need a buffer of their own, where
    // missing inputs can share one silence. The scratch channel has the number of the accepted
    // one: "h0 k1", not "h0 k0".
    std::string outputs (const HostBus& host, int accepted)
    {
        BusFitting::fitOutputs (host.channels(), host.told, offset, scratch, channels, accepted);
        return words (host, accepted);
    }

    std::string words (const HostBus& host, int accepted)
    {
        std::string text;
        for (int c = 0; c < accepted; ++c)
            text += (c > 0 ? " " : "") + describe (channels[c], host, silence.data(), scratch, accepted);
        return text;
    }
};

struct FitCase
{
    const char* name;
    int accepted;
    HostBus host;
    const char* inputs;
    const char* outputs;
};
} // namespace

TEST (BusFitting, HandsTheAcceptedChannelsWhateverTheHostHolds)
{
    // One channel handed for two accepted is read twice ("h0 h0") but written once ("h0 k1"), as
    // two outputs in one buffer would overwrite each other. A null second channel is not filled
    // from the first: it reads as silence ("h0 s"), so the repeat depends on the count told and
    // not on the pointer. A null beyond the accepted channels changes nothing.
    const FitCase cases[] = {
        { "stereo, two handed", 2, HostBus (2), "h0 h1", "h0 h1" },
        { "stereo, one handed", 2, HostBus (1), "h0 h0", "h0 k1" },
        { "stereo, three handed", 2, HostBus (3), "h0 h1", "h0 h1" },
        { "stereo, none handed", 2, HostBus (0), "s s", "k0 k1" },
        { "stereo, a negative count", 2, HostBus (2).claiming (-4), "s s", "k0 k1" },
        { "mono, a negative count", 1, HostBus (2).claiming (-1), "s", "k0" },
        { "mono, two handed", 1, HostBus (2), "h0", "h0" },
        { "mono, one handed", 1, HostBus (1), "h0", "h0" },
        { "stereo, the left null", 2, HostBus (2, { 0 }), "s h1", "k0 h1" },
        { "stereo, the right null", 2, HostBus (2, { 1 }), "h0 s", "h0 k1" },
        { "stereo, both null", 2, HostBus (2, { 0, 1 }), "s s", "k0 k1" },
        { "stereo, the one handed null", 2, HostBus (1, { 0 }), "s s", "k0 k1" },
        { "stereo, a null third beyond it", 2, HostBus (3, { 2 }), "h0 h1", "h0 h1" },
        { "mono, the first of two null", 1, HostBus (2, { 0 }), "s", "k0" },
        { "stereo, a null pointer array", 2, HostBus (2, {}, true), "s s", "k0 k1" },
        { "mono, a null pointer array", 1, HostBus (1, {}, true), "s", "k0" },
        { "none accepted", 0, HostBus (2), "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new one for each case, so that no pointer fitted for an earlier case can pass for this
        // one's.
        Fitted fitted;
        EXPECT_EQ (fitted.inputs (c.host, c.accepted), c.inputs);
        EXPECT_EQ (fitted.outputs (c.host, c.accepted), c.outputs);
    }
}

TEST (BusFitting, PassesTheChannelsBeyondTheAcceptedOnesAndSkipsNullOnes)
{
    // The output channels from `first` on, over the piece: "in<n>" a copy of
    // the host's input channel n, "zero" silence, "-" left as it was (before
    // `first`, or a null channel the host handed).
    struct Case
    {
        const char* name;
        HostBus in;
        HostBus out;
        bool inPlace;
        int first;
        // One word for each channel the output bus really has, whatever count it claims; more
        // words would read past its storage.
        std::vector<std::string> expected;
    };
    // An output gets the input of its own number or, where that is missing or null, zeros: with
    // three outputs, two inputs and `first` 2, output 2 is cleared and the others stay. A negative
    // input count means no inputs, so every output is cleared; a negative output count means
    // nothing is written.
    const Case cases[] = {
        { "mono accepted, two apart", HostBus (2), HostBus (2), false, 1, { "-", "in1" } },
        { "mono accepted, two in place", HostBus (2), HostBus (2), true, 1, { "-", "in1" } },
        { "stereo accepted, three outputs for two inputs", HostBus (2), HostBus (3), false, 2, { "-", "-", "zero" } },
        { "a null input beyond", HostBus (2, { 1 }), HostBus (2), false, 1, { "-", "zero" } },
        { "a null output beyond", HostBus (2), HostBus (2, { 1 }), false, 1, { "-", "-" } },
        { "a null input array", HostBus (2, {}, true), HostBus (3), false, 1, { "-", "zero", "zero" } },
        { "a null output array", HostBus (2), HostBus (2, {}, true), false, 1, { "-", "-" } },
        { "no input bus", HostBus (0), HostBus (2), false, 1, { "-", "zero" } },
        { "everything, when nothing is processed", HostBus (2), HostBus (3), false, 0, { "in0", "in1", "zero" } },
        { "everything in place", HostBus (2), HostBus (2), true, 0, { "in0", "in1" } },
        { "nothing beyond", HostBus (2), HostBus (2), false, 2, { "-", "-" } },
        { "a negative input count", HostBus (2).claiming (-3), HostBus (2), false, 0, { "zero", "zero" } },
        { "a negative output count", HostBus (2), HostBus (2).claiming (-3), false, 0, { "-", "-" } },
        { "a negative output count in place", HostBus (2), HostBus (2).claiming (-1), true, 0, { "-", "-" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Working copies, since the table is const and the in-place cases redirect the output
        // pointers.
        auto in = c.in;
        auto out = c.out;
        const auto before = out.storage;

        // In place, an output channel is the input channel of the same number.
        if (c.inPlace)
            for (size_t ch = 0; ch < out.pointers.size() && ch < in.pointers.size(); ++ch)
                out.pointers[ch] = in.pointers[ch];
        const auto inBefore = in.storage;

        // Passes the counts as told and not the real ones, so the negative claims reach the
        // function.
        BusFitting::passThrough (in.channels(), in.told, out.channels(), out.told, c.first, offset, pieceFrames);

        // Holds in place too, where each output passed on is its own input and has to come out
        // unchanged.
        EXPECT_EQ (in.storage, inBefore) << "an input was written";
        for (size_t ch = 0; ch < c.expected.size(); ++ch)
        {
            SCOPED_TRACE ("output " + std::to_string (ch));
            const auto& expected = c.expected[ch];
            // In place the samples lie in the input's storage, as the output pointers were
            // redirected there. Behind a null output channel the storage still exists and must
            // keep its old samples.
            const float* written = c.inPlace && ch < in.pointers.size() ? in.storage[ch].data() : out.storage[ch].data();
            const auto& original = c.inPlace && ch < in.pointers.size() ? inBefore[ch] : before[ch];

            for (int i = 0; i < frames; ++i)
            {
                const bool inPiece = i >= offset && i < offset + pieceFrames;
                // "-" and all frames outside the piece keep the original sample. For "in1" the
                // digits after "in" pick input channel 1, so frame 3 should hold 23.
                float wanted = original[(size_t) i];
                if (inPiece && expected == "zero")
                    wanted = 0.0f;
                else if (inPiece && expected.rfind ("in", 0) == 0)
                    wanted = inBefore[(size_t) std::stoi (expected.substr (2))][(size_t) i];
                EXPECT_EQ (written[i], wanted) << "frame " << i;
            }
        }
    }
}
