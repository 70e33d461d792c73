#pragma once

#include <cstddef>
#include <cstdint>

/**
    Checks a state stream that the host hands the VST3 component before JUCE's
    VST3 client reads it.

    The client (compiled into our module from JUCE's sources) takes the
    stream's length fields on trust: a 'VstW' header size, a 'CcnK'/'FBCh'
    bank's chunk size, the offsets of a 'VST3' preset file and the size of
    the "JUCEPrivateData" trailer are added to pointers unchecked, so a
    damaged project file makes it read far outside the block. This check
    follows the client's own reading, form by form, and accepts a stream only
    when every field the client uses lies inside the block:
    - 'VstW': a header of at least its own 16 bytes, followed by a bank;
    - 'CcnK': a whole bank header (160 bytes, magic 'FBCh'), a bank size that
      fits the block and a chunk size that fits the bank;
    - 'VST3': a chunk list inside the file, and every "Comp" entry's chunk
      inside the file and itself a sound 'VstW' stream;
    - anything else, and every chunk above, is handed to the plug-in as its
      state block: it must not be empty; when it ends in the client's
      "JUCEPrivateData" trailer, the trailer's size must fit and leave a state
      before it, and the client's reading of the trailer's name must not run
      past the end.
    A refused stream is treated like any unreadable block (the processor
    resets to its factory defaults).

    Pure function of the bytes; safe on any thread, allocates nothing.
*/
struct Vst3StateCheck
{
    /** Largest stream accepted: far beyond any state this plug-in writes. */
    static constexpr std::size_t maxStreamBytes = (std::size_t)64 << 20;

    /** True when the client can read every field of the stream inside it. */
    static bool fitsItsBlock (const void* data, std::size_t size) noexcept;

    /** The checks of one layer each (exposed for the tests). */
    static bool isSoundVstW (const unsigned char* data, std::size_t size) noexcept;
    static bool isSoundBank (const unsigned char* data, std::size_t size) noexcept;
    static bool isSoundPresetFile (const unsigned char* data, std::size_t size) noexcept;
    static bool isSoundStateBlock (const unsigned char* data, std::size_t size) noexcept;
};
