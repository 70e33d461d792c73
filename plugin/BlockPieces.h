#pragma once

#include <algorithm>
#include <utility>

/**
    How a host's block is handed to JUCE's VST3 client, which processes no
    block longer than the one it prepared for (the longest the host announced,
    which the processor is prepared with too): in pieces of at most that size,
    in order, the last one holding what remains. The block's input parameter
    changes and events go with its first piece, its output ones are taken
    with its last, and each piece is told the host's transport as it stands
    at the piece's start, so that no piece looks like a leap of the transport.

    Pure functions over a host's process call, written against the fields of
    the VST3 SDK's ProcessData and ProcessContext without naming their types;
    the component (Vst3Client.cpp) runs them on the audio thread for every
    process call. Nothing here allocates or locks. The client itself
    allocates once for each piece it processes (its channel mapping, copied
    by value), so a block longer than announced costs one allocation for each
    piece, all of them the client's.
*/
class BlockPieces
{
public:
    /** One piece of a host's block. */
    struct Piece
    {
        int start = 0;      // frames into the block
        int frames = 0;     // at least 1
        bool first = false; // hands on the block's input parameter changes and events
        bool last = false;  // takes the block's output parameter changes and events
    };

    /** Calls `handOn (piece)` for the pieces of a block of `blockFrames`
        frames in order, each `pieceFrames` long but the last, until one call
        returns false. A block of no frames (or fewer) has no pieces, and
        neither has any block when `pieceFrames` is not positive. Returns the
        number of pieces handed on. */
    template <typename HandOn>
    static int forEach (int blockFrames, int pieceFrames, HandOn&& handOn) noexcept (
        noexcept (std::declval<HandOn&>() (std::declval<const Piece&>())))
    {
        if (pieceFrames <= 0)
            return 0;

        int count = 0;

        for (int start = 0; start < blockFrames;)
        {
            const int frames = std::min (pieceFrames, blockFrames - start);
            const Piece piece { start, frames, start == 0, frames == blockFrames - start };
            ++count;

            if (!handOn (piece))
                break;

            start += frames;
        }

        return count;
    }

    /** Makes `call` the host's call `block` as far as its piece `piece` goes:
        the piece's length, the block's input parameter changes and events
        with the first piece (none with the others), its output ones with the
        last, and the host's transport, where the block tells one, advanced
        to the piece's start in `transport`, which `call` then points to. The
        buses and everything else of `call` stay as they are. */
    template <typename ProcessData, typename Transport>
    static void handOn (const ProcessData& block, const Piece& piece, ProcessData& call, Transport& transport) noexcept
    {
        call.numSamples = piece.frames;
        call.inputParameterChanges = piece.first ? block.inputParameterChanges : nullptr;
        call.inputEvents = piece.first ? block.inputEvents : nullptr;
        call.outputParameterChanges = piece.last ? block.outputParameterChanges : nullptr;
        call.outputEvents = piece.last ? block.outputEvents : nullptr;
        call.processContext = nullptr;

        if (block.processContext != nullptr)
        {
            transport = advanced (*block.processContext, piece.start);
            call.processContext = &transport;
        }
    }

    /** The host's transport as it stands `frames` into the block: its sample
        positions moved on by `frames`, and its musical position (in quarter
        notes) too where it tells a valid tempo at a positive sample rate. */
    template <typename Transport>
    static Transport advanced (Transport transport, int frames) noexcept
    {
        transport.projectTimeSamples += frames;
        transport.continousTimeSamples += frames;

        if ((transport.state & Transport::kTempoValid) != 0 && transport.sampleRate > 0.0)
            transport.projectTimeMusic += frames / transport.sampleRate * transport.tempo / 60.0;

        return transport;
    }
};
