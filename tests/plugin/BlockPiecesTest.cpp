/*
 * Checks how BlockPieces cuts a host's audio block into pieces no longer than the prepared size,
 * and what each piece is told of the host's changes, events and transport. piecesOf joins what
 * forEach hands its callback into one string, so that a table row can state starts, lengths and
 * end marks at once. The handOn tests fill a block, hand one piece of it on to a separate
 * ProcessData and compare the two, by address for changes and events and by value for the
 * transport. The tests share no state, so their order does not matter.
 */
#include "BlockPieces.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <climits>
#include <string>
#include <vector>

// The VST3 interfaces are classes without virtual destructors, by design.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace
{
using namespace Steinberg;

/** The pieces of a block as words: "<start>+<frames>", with "F" after the
    first piece and "L" after the last. */
std::string piecesOf (int blockFrames, int pieceFrames, int* count = nullptr)
{
    std::string words;
    const int handed = BlockPieces::forEach (blockFrames, pieceFrames, [&] (const BlockPieces::Piece& p)
    {
        // A lone piece carries both marks, as in "0+100FL"; a blank goes before each later piece,
        // so 1024 frames in pieces of 512 read "0+512F 512+512L".
        words += (words.empty() ? "" : " ") + std::to_string (p.start) + "+" + std::to_string (p.frames)
                 + (p.first ? "F" : "") + (p.last ? "L" : "");
        return true;
    });
    if (count != nullptr)
        *count = handed;
    return words;
}

/** Stand-ins for the host's parameter changes and event lists: only their
    addresses are compared, nothing is called on them. */
template <typename Interface>
Interface* standIn (int& object)
{
    // The result points at an int, so a call through it would be undefined behaviour. Each int has
    // an address of its own, which is what tells a mixed-up pointer from the right one.
    return reinterpret_cast<Interface*> (&object);
}
} // namespace

TEST (BlockPieces, CutsABlockIntoPiecesOfThePreparedSizeAndTheRest)
{
    struct Case
    {
        const char* name;
        int block, prepared;
        const char* pieces; // nullptr: only the count is checked
        int count;
    };
    // The count is the block's length over the prepared size, rounded up: 1500 frames at 512 make
    // 512 + 512 + 476, so three. In the INT_MAX row the second piece starts at 1073741824, and
    // adding one more prepared size to that start would overflow an int. A length or prepared size
    // of zero or less gives no piece at all.
    const Case cases[] = {
        { "shorter than prepared", 100, 512, "0+100FL", 1 },
        { "one frame", 1, 512, "0+1FL", 1 },
        { "as long as prepared", 512, 512, "0+512FL", 1 },
        { "twice as long", 1024, 512, "0+512F 512+512L", 2 },
        { "longer, a part left", 1500, 512, "0+512F 512+512 1024+476L", 3 },
        { "one frame left", 1025, 512, "0+512F 512+512 1024+1L", 3 },
        { "one frame short of a multiple", 1023, 512, "0+512F 512+511L", 2 },
        { "pieces of one frame", 3, 1, "0+1F 1+1 2+1L", 3 },
        { "8192 announced as 512", 8192, 512, nullptr, 16 },
        { "8192 announced as 32", 8192, 32, nullptr, 256 },
        { "the longest block there is", INT_MAX, 1 << 30, "0+1073741824F 1073741824+1073741823L", 2 },
        { "no frames", 0, 512, "", 0 },
        { "a negative length", -5, 512, "", 0 },
        { "the most negative length", INT_MIN, 512, "", 0 },
        { "prepared for no frames", 512, 0, "", 0 },
        { "prepared for a negative size", 512, -1, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No case expects -1, so a count that was never written fails the check.
        int count = -1;
        const auto pieces = piecesOf (c.block, c.prepared, &count);
        EXPECT_EQ (count, c.count);
        // The two 8192 rows would need strings of 16 and 256 pieces; the loop further down checks
        // them by rule instead.
        if (c.pieces != nullptr)
        {
            EXPECT_EQ (pieces, c.pieces);
        }
    }

    // The long ones piece by piece: whole pieces from the start, in order,
    // the rest (if any) last.
    for (const int prepared : { 32, 512 })
    {
        SCOPED_TRACE ("8192 announced as " + std::to_string (prepared));
        // Moves on by the frames each piece really holds, so a gap or an overlap shows at the next
        // piece's start.
        int expectedStart = 0;
        BlockPieces::forEach (8192, prepared, [&] (const BlockPieces::Piece& p)
        {
            EXPECT_EQ (p.start, expectedStart);
            // 8192 is a multiple of both 32 and 512, so even the last piece is a whole one.
            EXPECT_EQ (p.frames, prepared);
            EXPECT_EQ (p.first, p.start == 0);
            EXPECT_EQ (p.last, p.start + prepared == 8192);
            expectedStart += p.frames;
            return true;
        });
        // Catches pieces missing at the end, or a callback that never ran, which the checks inside
        // it cannot notice.
        EXPECT_EQ (expectedStart, 8192);
    }
}

TEST (BlockPieces, StopsAfterThePieceWhoseHandingOnFailed)
{
    std::vector<int> starts;
    const int handed = BlockPieces::forEach (2048, 512, [&] (const BlockPieces::Piece& p)
    {
        starts.push_back (p.start);
        // True for the piece at 0 and false for the one at 512, so those at 1024 and 1536 must
        // never be handed on.
        return p.start < 512;
    });
    // The piece that failed counts as handed, hence two and not one.
    EXPECT_EQ (handed, 2);
    EXPECT_EQ (starts, (std::vector<int> { 0, 512 }));
}

TEST (BlockPieces, HandsTheInputChangesWithTheFirstPieceAndTakesTheOutputOnesWithTheLast)
{
    // These only lend their addresses. One int for each pointer lets the checks tell inputs from
    // outputs and changes from events.
    int inChanges = 0, outChanges = 0, inEvents = 0, outEvents = 0, buses = 0;
    Vst::ProcessData block;
    block.numSamples = 1500;
    block.inputParameterChanges = standIn<Vst::IParameterChanges> (inChanges);
    block.outputParameterChanges = standIn<Vst::IParameterChanges> (outChanges);
    block.inputEvents = standIn<Vst::IEventList> (inEvents);
    block.outputEvents = standIn<Vst::IEventList> (outEvents);

    struct Case
    {
        const char* name;
        BlockPieces::Piece piece;
        bool inputs, outputs;
    };
    const Case cases[] = {
        { "the whole block in one piece", { 0, 1500, true, true }, true, true },
        { "the first of several", { 0, 512, true, false }, true, false },
        { "one in the middle", { 512, 512, false, false }, false, false },
        { "the last of several", { 1024, 476, false, true }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The copy starts with all four of the block's change and event pointers, so where a case
        // expects null, handOn itself must have cleared the pointer.
        auto call = block; // as the component starts it, with buses of its own
        call.numInputs = call.numOutputs = 1;
        // The block has no buses, so handOn would be caught if it copied the block's over the
        // call's. Nothing is read through this address.
        call.inputs = call.outputs = reinterpret_cast<Vst::AudioBusBuffers*> (&buses);
        Vst::ProcessContext transport {};

        BlockPieces::handOn (block, c.piece, call, transport);

        EXPECT_EQ (call.numSamples, c.piece.frames);
        EXPECT_EQ (call.inputParameterChanges, c.inputs ? block.inputParameterChanges : nullptr);
        EXPECT_EQ (call.inputEvents, c.inputs ? block.inputEvents : nullptr);
        EXPECT_EQ (call.outputParameterChanges, c.outputs ? block.outputParameterChanges : nullptr);
        EXPECT_EQ (call.outputEvents, c.outputs ? block.outputEvents : nullptr);
        // A transport is passed in all the same; the call must not point at it when the block has
        // no context.
        EXPECT_EQ (call.processContext, nullptr) << "the block told no transport";
        EXPECT_EQ ((void*) call.inputs, (void*) &buses);
        EXPECT_EQ ((void*) call.outputs, (void*) &buses);
        EXPECT_EQ (call.numInputs, 1);
        EXPECT_EQ (call.numOutputs, 1);
    }
}

TEST (BlockPieces, TellsEachPieceTheTransportAtItsOwnStart)
{
    // 48 kHz at 120 beats a minute: 24000 frames are one quarter note.
    struct Case
    {
        const char* name;
        uint32 state;
        double sampleRate;
        int start;
        double music; // quarter notes, from 10
    };
    // The tempo flag is left out here so that each row decides on it.
    const auto playing = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kProjectTimeMusicValid
                         | Vst::ProcessContext::kContTimeValid;
    // 6000 frames at 48 kHz are 0.125 s, which at two beats a second is 0.25 of a quarter note,
    // hence 10.25. Without a valid tempo or a sample rate the frames cannot be turned into beats,
    // so the musical time stays at 10 while the sample positions still move on.
    const Case cases[] = {
        { "the first piece", playing | Vst::ProcessContext::kTempoValid, 48000.0, 0, 10.0 },
        { "a later piece, with a tempo", playing | Vst::ProcessContext::kTempoValid, 48000.0, 24000, 11.0 },
        { "a later piece, half a beat on", playing | Vst::ProcessContext::kTempoValid, 48000.0, 6000, 10.25 },
        { "a later piece, no valid tempo", playing, 48000.0, 24000, 10.0 },
        { "a later piece, a tempo at no sample rate", playing | Vst::ProcessContext::kTempoValid, 0.0, 24000, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Vst::ProcessContext told {};
        told.state = c.state;
        told.sampleRate = c.sampleRate;
        // Set in every case, also where the state lacks kTempoValid, so that row shows that the
        // flag decides and not the number.
        told.tempo = 120.0;
        told.projectTimeSamples = 96000;
        told.continousTimeSamples = 480000;
        told.projectTimeMusic = 10.0;
        told.barPositionMusic = 8.0;
        told.timeSigNumerator = 3;

        Vst::ProcessData block, call;
        block.numSamples = 48000;
        block.processContext = &told;
        Vst::ProcessContext transport {};
        BlockPieces::handOn (block, { c.start, 512, c.start == 0, false }, call, transport);

        // Ends the test on failure, since the checks below read transport and would say nothing
        // about a call that points elsewhere.
        ASSERT_EQ (call.processContext, &transport);
        EXPECT_EQ (transport.projectTimeSamples, 96000 + c.start);
        EXPECT_EQ (transport.continousTimeSamples, 480000 + c.start);
        EXPECT_DOUBLE_EQ (transport.projectTimeMusic, c.music);
        // Everything else as the host told it, and the host's own untouched.
        EXPECT_EQ (transport.state, c.state);
        EXPECT_EQ (transport.sampleRate, c.sampleRate);
        EXPECT_EQ (transport.tempo, 120.0);
        EXPECT_EQ (transport.barPositionMusic, 8.0);
        EXPECT_EQ (transport.timeSigNumerator, 3);
        // Every piece adds its own start to the host's figures. Were they changed in place, the
        // next piece would add its start on top of the previous one's.
        EXPECT_EQ (told.projectTimeSamples, 96000);
        EXPECT_EQ (told.projectTimeMusic, 10.0);
    }
}
