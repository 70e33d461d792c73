// JUCE's VST3 client, compiled for this module through this file instead of
// JUCE's own juce_audio_plugin_client_VST3.cpp (this folder's CMakeLists.txt
// swaps them). JUCE's sources are used as they are; what changes is what the
// factory creates: a subclass of the client's component that checks every
// state stream before the client reads it and hands the client whole buses
// of the arrangement it accepted (BusFitting) in blocks it prepared for
// (BlockPieces), whatever a host holds, and on Linux a subclass of the
// client's edit controller (its views behind frames with run loops of their
// own, Vst3ClientViews.h; the host's program calls, HostProgramCalls).
//
// The client trusts the length fields of a state stream (a damaged project
// made it read far outside the block); Vst3StateCheck follows its reading.
//
// How the factory comes to create the subclass: the client defines
//     static FUnknown* createComponentInstance (Vst::IHostApplication* host)
// and registers it by name in GetPluginFactory(). The function-like macro
// below renames only the definition (a use without a following parenthesis
// is not expanded), so the registration picks up the function of the same
// name declared here and defined after the client.

#include "BlockPieces.h"
#include "BusFitting.h"
#include "HostPrograms.h"
#include "Vst3StateCheck.h"
#include "ScopedXErrorTrap.h"
#include "ViewKeys.h"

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
#if defined(__linux__) || defined(__FreeBSD__)
static Steinberg::FUnknown* createControllerInstance (Steinberg::Vst::IHostApplication* host);
#endif
} // namespace juce

#define createComponentInstance(host) createUncheckedComponentInstance (host)
#if defined(__linux__) || defined(__FreeBSD__)
 #define createControllerInstance(host) createUncheckedControllerInstance (host)
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
#pragma GCC diagnostic pop
#undef createComponentInstance
#undef createControllerInstance

// What follows subclasses the client's own classes and calls their members:
// written against this JUCE's client.
#include "JuceInternals.h"
#include "HostProgramCalls.h"

#if JucePlugin_Build_VST3

// The VST3 interfaces are COM-style: their objects go away through their
// reference counts, never by a delete through a base, and the SDK's
// query-interface macros name a local `iid` as the interfaces name a member.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow")

namespace juce
{
/** Hands the controller the values of a state the component restored. */
static void takeRestoredValues (JuceVST3EditController& controller);

/** The client's component, with what a host hands it checked before the
    client sees it: every state stream (Vst3StateCheck), and the buses and
    length of every process call. The client takes only complete buses of
    the arrangement it accepted, in blocks no longer than it prepared for;
    here a block is handed to it in pieces of at most that size
    (BlockPieces), its buses fitted to the accepted channel counts
    (BusFitting).

    initialize, setState, setBusArrangements, setupProcessing and setActive
    run on the host's message thread while the plug-in is not processing;
    process runs on the host's audio thread. What process adds to the client
    allocates and locks nothing; the client itself allocates once for each
    piece it processes (a copy of its input bus's channel mapping, one int a
    channel, freed before it returns) and takes the processor's callback
    lock. A block of the announced size costs one allocation, an 8192-frame
    block announced as 512 costs 16, announced as 32 costs 256; a call of
    parameter changes alone costs none. */
class CheckingVST3Component final : public JuceVST3Component
{
public:
    using JuceVST3Component::JuceVST3Component;

    tresult PLUGIN_API initialize (FUnknown* hostContext) override
    {
        const auto result = JuceVST3Component::initialize (hostContext);
        takeClientPreparation();
        return result;
    }

    /** The client keeps the values of a state it restores from its
        controller; the controller takes them from the processor once it has
        them, and tells the host once its call has returned. */
    tresult PLUGIN_API setState (IBStream* state) override
    {
        const auto result = setCheckedState (state);

        if (controller != nullptr)
            takeRestoredValues (*controller);

        return result;
    }

    // The client's connection to its controller, followed as the client
    // follows it (its own pointer is private): it holds the controller from
    // connect, or from the message the controller sends through a host's
    // proxy, to disconnect.
    tresult PLUGIN_API connect (IConnectionPoint* other) override
    {
        if (other != nullptr && controller == nullptr)
        {
            VSTComSmartPtr<JuceVST3EditController> found;
            if (found.loadFrom (other))
                controller = found.get();
        }

        return JuceVST3Component::connect (other);
    }

    tresult PLUGIN_API notify (Vst::IMessage* message) override
    {
        if (message != nullptr && controller == nullptr && message->getAttributes() != nullptr)
        {
            Steinberg::int64 value = 0;
            if (message->getAttributes()->getInt ("JuceVST3EditController", value) == kResultTrue)
                controller = (JuceVST3EditController*) (pointer_sized_int) value;
        }

        return JuceVST3Component::notify (message);
    }

    tresult PLUGIN_API disconnect (IConnectionPoint* other) override
    {
        controller = nullptr;
        return JuceVST3Component::disconnect (other);
    }

    tresult setCheckedState (IBStream* state)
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

    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                           Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override
    {
        const auto result = JuceVST3Component::setBusArrangements (inputs, numIns, outputs, numOuts);
        takeAcceptedChannelCounts();
        return result;
    }

    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override
    {
        // No block fits a setup of no block size, and the client would
        // prepare its buffers for a negative one (an allocation that fails
        // within the host's call). The setup before stays in force.
        if (setup.maxSamplesPerBlock <= 0)
            return kInvalidArgument;

        const auto result = JuceVST3Component::setupProcessing (setup);

        if (result == kResultTrue)
        {
            sampleSize = setup.symbolicSampleSize;
            takeClientPreparation();
        }

        return result;
    }

    tresult PLUGIN_API setActive (TBool state) override
    {
        const auto result = JuceVST3Component::setActive (state);

        if (state != 0)
        {
            takeClientPreparation();

            // A piece's room for one channel of silence and every output
            // channel a host may leave null.
            roomChannels = preparedChannels;
            roomFrames = preparedFrames;
            room.allocate ((size_t) (roomChannels + 1) * (size_t) jmax (0, roomFrames), true);

            if (room.get() == nullptr)
                roomFrames = 0;
        }

        return result;
    }

    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (data.numSamples <= 0)
        {
            const auto result = handParametersOnly (data);
            return data.numSamples == 0 ? result : kInvalidArgument;
        }

        return sampleSize == Vst::kSample64 ? processInPieces<double> (data) : processInPieces<float> (data);
    }

private:
    /** Most channels a fitted bus is handed with (the layouts admit two). */
    static constexpr int maxFittedChannels = 8;

    /** The channel counts the client's mapping of the main buses now expects: it
        takes them from the processor's layout when the arrangement is set and
        when it prepares. */
    void takeAcceptedChannelCounts()
    {
        const auto& processor = getPluginInstance();
        const auto count = [&] (bool isInput)
        {
            const auto* bus = processor.getBus (isInput, 0);
            return bus != nullptr ? bus->getLastEnabledLayout().size() : 0;
        };
        acceptedIns = count (true);
        acceptedOuts = count (false);
    }

    /** What the client prepared its buffers (and, when activated, the
        processor) for, each time it prepares: blocks of the processor's block
        size, the channels of the buses as they are now. */
    void takeClientPreparation()
    {
        takeAcceptedChannelCounts();
        preparedFrames = getPluginInstance().getBlockSize();
        preparedChannels = jmax (acceptedIns.load(), acceptedOuts.load());
    }

    template <typename Sample>
    static Sample**& channelsOf (Vst::AudioBusBuffers& bus) noexcept
    {
        if constexpr (std::is_same_v<Sample, double>)
            return bus.channelBuffers64;
        else
            return bus.channelBuffers32;
    }

    /** The client handed a call's parameter changes alone: it reads and
        writes no bus. */
    tresult handParametersOnly (const Vst::ProcessData& data) noexcept
    {
        auto parameters = data;
        parameters.numSamples = 0;
        parameters.numInputs = parameters.numOutputs = 0;
        parameters.inputs = parameters.outputs = nullptr;
        return JuceVST3Component::process (parameters);
    }

    /** The block handed to the client in pieces of at most the size it
        prepared for, each with complete buses of the accepted channel counts:
        input parameter changes go with the first piece, output ones are taken
        with the last, and each piece is told its own place in the transport
        (the processor takes a leap in it for a new start). Audio thread:
        nothing allocated or locked here; each piece's call into the client
        allocates once. */
    template <typename Sample>
    tresult processInPieces (Vst::ProcessData& data) noexcept
    {
        auto* hostIn = data.numInputs > 0 ? data.inputs : nullptr;
        auto* hostOut = data.numOutputs > 0 ? data.outputs : nullptr;
        auto* const* inChannels = hostIn != nullptr ? channelsOf<Sample> (*hostIn) : nullptr;
        auto* const* outChannels = hostOut != nullptr ? channelsOf<Sample> (*hostOut) : nullptr;
        const int inCount = hostIn != nullptr ? hostIn->numChannels : 0;
        const int outCount = hostOut != nullptr ? hostOut->numChannels : 0;

        const int ins = acceptedIns, outs = acceptedOuts;
        const int pieceFrames = jmin (preparedFrames.load(), roomFrames);

        if (pieceFrames <= 0 || jmax (ins, outs) > jmin (preparedChannels.load(), roomChannels, maxFittedChannels))
        {
            // Not prepared for what the host hands (it processes before
            // activating the plug-in, or arranged other buses since): the
            // host hears its input as it is.
            const auto result = handParametersOnly (data);
            BusFitting::passThrough (inChannels, inCount, outChannels, outCount, 0, 0, (int) data.numSamples);
            return result;
        }

        auto* const silence = reinterpret_cast<Sample*> (room.get());
        Sample* scratch[maxFittedChannels] = {};

        for (int c = 0; c < outs; ++c)
            scratch[c] = silence + (size_t) (c + 1) * (size_t) roomFrames;

        Sample* fittedIns[maxFittedChannels] = {};
        Sample* fittedOuts[maxFittedChannels] = {};
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = ins;
        outBus.numChannels = outs;
        channelsOf<Sample> (inBus) = fittedIns;
        channelsOf<Sample> (outBus) = fittedOuts;

        // Only the main buses are handed; this product has no other.
        auto piece = data;
        piece.numInputs = piece.numOutputs = 1;
        piece.inputs = &inBus;
        piece.outputs = &outBus;
        Vst::ProcessContext transport;
        tresult result = kResultTrue;

        BlockPieces::forEach ((int) data.numSamples, pieceFrames, [&] (const BlockPieces::Piece& p)
        {
            BusFitting::fitInputs (inChannels, inCount, p.start, silence, fittedIns, ins);
            BusFitting::fitOutputs (outChannels, outCount, p.start, scratch, fittedOuts, outs);
            BlockPieces::handOn (data, p, piece, transport);
            result = JuceVST3Component::process (piece);
            BusFitting::passThrough (inChannels, inCount, outChannels, outCount, outs, p.start, p.frames);
            return result == kResultTrue;
        });

        return result;
    }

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

    // What the client's mapping of the main buses expects, what the client
    // last prepared for, and the room for a piece of the host's block:
    // written while the plug-in is not processing, read by process.
    std::atomic<int> acceptedIns { 0 }, acceptedOuts { 0 };
    std::atomic<int> preparedFrames { 0 }, preparedChannels { 0 };
    Steinberg::int32 sampleSize = Vst::kSample32;
    HeapBlock<double> room; // holds floats or doubles, as the host processes
    int roomChannels = 0, roomFrames = 0;

    /** The controller the client is connected to; the client holds it. */
    JuceVST3EditController* controller = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CheckingVST3Component)
};

static Steinberg::FUnknown* createComponentInstance (Steinberg::Vst::IHostApplication* host)
{
    return static_cast<Vst::IAudioProcessor*> (new CheckingVST3Component (host));
}
} // namespace juce

// The editor views the controller hands a Linux host, behind frames of their own.
#include "Vst3ClientViews.h"

namespace juce
{
#if defined(__linux__) || defined(__FreeBSD__)
/** The client's edit controller as Linux hosts need it: its editor views each
    behind a frame of its own (ViewWithOwnRunLoop); the host's program calls,
    and everything it is told, through HostProgramCalls, so that the values of
    a program change or a restore reach the host as values once its call has
    returned, never as edits nor within the call (Ardour holds a lock around
    it that its handling of a restart takes again); and after a restore by
    either half, the processor's values as its own. The host calls it on its
    own threads; what is told later goes from JUCE's message thread. */
class LinuxEditController final : public JuceVST3EditController
{
public:
    using JuceVST3EditController::JuceVST3EditController;

    ~LinuxEditController() override { calls.drop(); }

    /** The host's handler is taken, asked for its other interfaces and let
        go of by HostProgramCalls alone, whose calls of it end an exception
        the host throws there. The SDK's controller is not handed it: its own
        reference and its ask for the second interface are calls of the
        handler made directly (a throwing addRef left the handler set without
        a reference, let go of all the same at terminate). Its copy and the
        client's stay empty; the client reads it otherwise only for an
        editor's host context (a host's menu for a parameter), which this
        module's editor never asks for. */
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        calls.setHandler (handler);
        return kResultTrue;
    }

    /** The handler let go of through HostProgramCalls; the SDK's terminate
        then finds none of its own to let go of. */
    tresult PLUGIN_API terminate() override
    {
        calls.drop();
        return JuceVST3EditController::terminate();
    }

    void audioProcessorChanged (AudioProcessor* processor, const ChangeDetails& details) override
    {
        const HostProgramCalls::Telling telling (calls);

        // The names go first: a host that labels the new current program,
        // which the client tells it next, from the list it holds sees a preset
        // just stored and chosen under its own name, not its slot's old one.
        // A host that reads the current program when it reads the list again
        // hears of the list once more when the client has told it the program.
        bool told = false;

        if (details.programChanged)
        {
            if (MessageManager::getInstance()->isThisTheMessageThread())
                told = calls.tellChangedNamesNow (programs());
            else
                calls.checkNamesLater (programs());
        }

        JuceVST3EditController::audioProcessorChanged (processor, details);

        if (told)
            calls.tellProgramListNow (programs().list);
    }

    IPlugView* PLUGIN_API createView (const char* name) override
    {
        auto* view = JuceVST3EditController::createView (name);
        return view != nullptr ? new ViewWithOwnRunLoop (view, getPluginInstance()) : nullptr;
    }

    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override
    {
        auto* param = parameters.getParameter (tag);

        if (param == nullptr || (param->getInfo().flags & Vst::ParameterInfo::kIsProgramChange) == 0
            || calls.isWithinHostProgramChange())
            return JuceVST3EditController::setParamNormalized (tag, value);

        const auto steps = param->getInfo().stepCount;
        const auto program = jmin (steps, (Steinberg::int32) (value * (steps + 1))); // as the client reads it

        return calls.hostSetsProgram (
            program, programs(), [&] { return JuceVST3EditController::setParamNormalized (tag, value); },
            [&] (int current) { param->setNormalized (plainParamToNormalized (tag, current)); });
    }

    /** The client's own restore of the controller's values, by parameter id,
        but for its restart within the host's call; the restore is noted
        (the processor takes a host's setting of the current program right
        after it as part of it). */
    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        takeProcessorValues();

        if (auto* hostPrograms = dynamic_cast<HostPrograms*> (getPluginInstance()))
            hostPrograms->noteStateRestoredByHost();

        calls.tellValuesLater();
        return Vst::EditController::setComponentState (state);
    }

    /** The component restored a state (its setState, in whichever order the
        host hands the two halves theirs): the client kept the processor's
        reports of it from the controller. Host message thread. */
    void componentStateRestored()
    {
        takeProcessorValues();
        calls.tellValuesLater();
    }

    void audioProcessorParameterChanged (AudioProcessor* processor, int index, float newValue) override
    {
        // The audio thread's reports (the host's automation) go straight on.
        const auto client = !inParameterChangedCallback && calls.isWithinHostProgramChange()
                                ? clientProcessor()
                                : VSTComSmartPtr<JuceAudioProcessor>();

        if (client == nullptr)
        {
            JuceVST3EditController::audioProcessorParameterChanged (processor, index, newValue);
            return;
        }

        EditController::setParamNormalized (client->getVSTParamIDForIndex (index), newValue);
        calls.takenValueOfHostProgramChange();
    }

    // Everything the client tells the host goes through the handler as it is
    // when it is told (HostProgramCalls), never one the host has dropped.
    tresult beginEdit (Vst::ParamID tag) override { return calls.beginEdit (tag); }
    tresult performEdit (Vst::ParamID tag, Vst::ParamValue value) override { return calls.performEdit (tag, value); }
    tresult endEdit (Vst::ParamID tag) override { return calls.endEdit (tag); }
    tresult setDirty (TBool state) override { return calls.setDirty (state != 0); }

private:
    void restartComponentOnMessageThread (int32 flags) override
    {
        if ((flags & pluginShouldBeMarkedDirtyFlag) != 0)
            setDirty (true);

        calls.tellRestartNow (flags & ~pluginShouldBeMarkedDirtyFlag);
    }

    /** The client's object that owns the processor, with its parameter ids. */
    VSTComSmartPtr<JuceAudioProcessor> clientProcessor()
    {
        VSTComSmartPtr<JuceAudioProcessor> client;
        client.loadFrom (static_cast<Vst::IEditController*> (this));
        return client;
    }

    HostProgramCalls::Programs programs()
    {
        HostProgramCalls::Programs result;
        const auto client = clientProcessor();
        result.owner = static_cast<Vst::IUnitInfo*> (client.get());
        result.processor = getPluginInstance();

        if (client != nullptr && parameters.getParameter (client->getProgramParamID()) != nullptr)
            result.list = (Vst::ProgramListID) client->getProgramParamID();

        return result;
    }

    /** The processor's values as the controller's own, by parameter id: the
        program parameter's is the current program; every other one's the
        value of the parameter the client maps that id to (the bypass id to
        the bypass parameter it exports, here the processor's own). */
    void takeProcessorValues()
    {
        const auto client = clientProcessor();
        auto* processor = getPluginInstance();

        if (client == nullptr || processor == nullptr)
            return;

        for (int32 i = 0; i < parameters.getParameterCount(); ++i)
        {
            auto* param = parameters.getParameterByIndex (i);
            const auto id = param->getInfo().id;

            if (id == client->getProgramParamID())
                param->setNormalized (plainParamToNormalized (id, processor->getCurrentProgram()));
            else if (auto* source = client->getParamForVSTParamID (id))
                param->setNormalized ((double) source->getValue());
        }
    }

    HostProgramCalls calls;
};

static void takeRestoredValues (JuceVST3EditController& controller)
{
    if (auto* ours = dynamic_cast<LinuxEditController*> (&controller))
        ours->componentStateRestored();
}

static Steinberg::FUnknown* createControllerInstance (Steinberg::Vst::IHostApplication* host)
{
    return static_cast<Vst::IEditController*> (new LinuxEditController (host));
}
#else
static void takeRestoredValues (JuceVST3EditController&) {}
#endif
} // namespace juce

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#endif
