// JUCE's VST3 client, compiled for this module through this file instead of
// JUCE's own juce_audio_plugin_client_VST3.cpp (cmake/SolvrinPlugin.cmake
// swaps them). JUCE's sources are used as they are; the one change is the
// component the factory creates: a subclass of the client's component that
// checks every state stream before the client reads it.
//
// The client's reading of the VST2-compatible stream ('VstW' header,
// 'CcnK'/'FBCh' bank, 'VST3' preset file, "JUCEPrivateData" trailer) trusts
// the stream's length fields; a damaged project file made it read far
// outside the block. Vst3StateCheck follows that reading field by field.
//
// How the factory comes to create the subclass: the client defines
//     static FUnknown* createComponentInstance (Vst::IHostApplication* host)
// and registers it by name in GetPluginFactory(). The function-like macro
// below renames only the definition (a use without a following parenthesis
// is not expanded), so the registration picks up the function of the same
// name declared here and defined after the client.

#include "Vst3StateCheck.h"

namespace Steinberg
{
class FUnknown;
namespace Vst
{
    class IHostApplication;
}
} // namespace Steinberg

namespace juce
{
static Steinberg::FUnknown* createComponentInstance (Steinberg::Vst::IHostApplication* host);
}

#define createComponentInstance(host) createUncheckedComponentInstance (host)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
#pragma GCC diagnostic pop
#undef createComponentInstance

#if JucePlugin_Build_VST3

namespace juce
{
/** The client's component, with every state stream checked before the client
    reads it. Same threads as the client's own setState (the host's message
    thread). */
class StateCheckingVST3Component final : public JuceVST3Component
{
public:
    using JuceVST3Component::JuceVST3Component;

    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;

        MemoryBlock block;

        if (!readWholeStream (*state, block))
            return JuceVST3Component::setState (state); // nothing read: the client fails as before

        // What the client reads is exactly what was checked: a copy of the
        // stream. A stream that does not fit its own length fields is handed on
        // as a block that is no state at all, so the processor resets to its
        // factory defaults exactly as for any other unreadable block.
        static const char notAState[4] = {};
        const bool sound = Vst3StateCheck::fitsItsBlock (block.getData(), block.getSize());
        MemoryStream copy (sound ? block.getData() : (void*)notAState,
                           (TSize)(sound ? block.getSize() : sizeof (notAState)));
        return JuceVST3Component::setState (&copy);
    }

private:
    /** The stream from its start to its end, at most maxStreamBytes + 1 bytes
        (so an oversized stream is seen as such); false when nothing could be read. */
    static bool readWholeStream (IBStream& state, MemoryBlock& block)
    {
        if (state.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
            return false;

        MemoryOutputStream out (block, false);
        HeapBlock<char> buffer (65536);

        while (out.getDataSize() <= Vst3StateCheck::maxStreamBytes)
        {
            Steinberg::int32 bytesRead = 0;

            const auto status = state.read (buffer, 65536, &bytesRead);

            // As the client reads: some hosts report a failure with the last bytes.
            if (bytesRead <= 0 || (status != kResultTrue && !getHostType().isWavelab()))
                break;

            out.write (buffer, (size_t)jmin (bytesRead, (Steinberg::int32)65536));
        }

        out.flush();
        block.setSize (out.getDataSize());
        return block.getSize() > 0;
    }

    JUCE_DECLARE_NON_COPYABLE (StateCheckingVST3Component)
};

static Steinberg::FUnknown* createComponentInstance (Steinberg::Vst::IHostApplication* host)
{
    return static_cast<Vst::IAudioProcessor*> (new StateCheckingVST3Component (host));
}
} // namespace juce

#endif
