// JUCE's VST3 client, compiled for this module through this file instead of
// JUCE's own juce_audio_plugin_client_VST3.cpp (this folder's CMakeLists.txt
// swaps them). JUCE's sources are used as they are; what changes is what the
// factory creates: a subclass of the client's component that checks every
// state stream before the client reads it and hands the client the channel
// counts of the arrangement it accepted, whatever a host's process call
// holds, and on Linux a subclass of the client's edit controller (views with
// run loops of their own; the host's program calls, HostProgramCalls).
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
    client sees it: every state stream, and the channel counts of the buses of
    every process call.

    The client takes a process call whose main bus holds another channel count
    than the arrangement the plug-in accepted for a host that ignores the
    layout, and hands the host silence. A host that asks for mono, which the
    plug-in accepts, and keeps handing the two channels it counted when it
    loaded the plug-in would have its mono track silenced. Here the client is
    handed the accepted count: the first channels of a bus that holds more
    (the others pass through unchanged and undelayed, as channels the plug-in
    does not process), and for a bus that holds fewer, the channels it holds
    with the first one repeated in the missing ones (a mono signal heard on
    both sides of a stereo pair) and outputs the host never reads.

    setState, setBusArrangements, setupProcessing and setActive run on the
    host's message thread while the plug-in is not processing; process on
    the host's audio thread. */
class CheckingVST3Component final : public JuceVST3Component
{
public:
    using JuceVST3Component::JuceVST3Component;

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
        const auto result = JuceVST3Component::setupProcessing (setup);

        if (result == kResultTrue)
        {
            sampleSize = setup.symbolicSampleSize;
            maxBlockSize = jmax (0, (int) setup.maxSamplesPerBlock);
        }

        takeAcceptedChannelCounts();
        return result;
    }

    tresult PLUGIN_API setActive (TBool state) override
    {
        const auto result = JuceVST3Component::setActive (state);
        takeAcceptedChannelCounts();

        if (state != 0)
        {
            // Room for every channel a bus may lack: the input's and the output's.
            paddingChannels = acceptedIns + acceptedOuts;
            paddingFrames = maxBlockSize;
            padding.allocate ((size_t) paddingChannels * (size_t) paddingFrames, true);
        }

        return result;
    }

    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        return sampleSize == Vst::kSample64 ? processFitted<double> (data) : processFitted<float> (data);
    }

private:
    /** Most channels a fitted bus is handed with (the layouts admit two). */
    static constexpr int maxFittedChannels = 8;

    /** The channel counts the client's mapping of the main buses now expects: it
        takes them from the processor's layout when the arrangement is set and
        when processing is prepared. */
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

    /** The bits of a bus's silence flags that stand for its first `count` channels. */
    static constexpr Steinberg::uint64 firstChannels (int count) noexcept
    {
        return (Steinberg::uint64 { 1 } << count) - 1; // count <= maxFittedChannels
    }

    template <typename Sample>
    static Sample**& channelsOf (Vst::AudioBusBuffers& bus) noexcept
    {
        if constexpr (std::is_same_v<Sample, double>)
            return bus.channelBuffers64;
        else
            return bus.channelBuffers32;
    }

    /** The main bus among the host's, or nullptr when there is none to fit. */
    template <typename Sample>
    static Vst::AudioBusBuffers* mainBus (Vst::AudioBusBuffers* buses, Steinberg::int32 count) noexcept
    {
        if (buses == nullptr || count < 1 || buses[0].numChannels <= 0 || channelsOf<Sample> (buses[0]) == nullptr)
            return nullptr;
        return buses;
    }

    /** The host's main buses handed to the client with the channel counts it
        expects. Audio thread: nothing allocated, nothing locked. */
    template <typename Sample>
    tresult processFitted (Vst::ProcessData& data) noexcept
    {
        auto* hostIn = mainBus<Sample> (data.inputs, data.numInputs);
        auto* hostOut = mainBus<Sample> (data.outputs, data.numOutputs);
        const int ins = acceptedIns, outs = acceptedOuts;
        const bool inFits = hostIn == nullptr || hostIn->numChannels == ins;
        const bool outFits = hostOut == nullptr || hostOut->numChannels == outs;

        // A host that asks for parameters only, or whose buses the client
        // takes as they are, goes straight through.
        if ((inFits && outFits) || data.numSamples <= 0 || ins > maxFittedChannels || outs > maxFittedChannels)
            return JuceVST3Component::process (data);

        const int lackingIns = hostIn != nullptr ? jmax (0, ins - hostIn->numChannels) : 0;
        const int lackingOuts = hostOut != nullptr ? jmax (0, outs - hostOut->numChannels) : 0;

        if ((lackingIns > 0 || lackingOuts > 0)
            && (data.numSamples > paddingFrames || lackingIns + lackingOuts > paddingChannels))
        {
            // No room prepared for a block longer than the host announced
            // (nor for a layout set while active): the host hears its input
            // as it is.
            passThrough<Sample> (data, hostIn, hostOut, 0);
            return kResultTrue;
        }

        Sample* inChannels[maxFittedChannels] = {};
        Sample* outChannels[maxFittedChannels] = {};
        Vst::AudioBusBuffers inBus, outBus;
        auto* pad = reinterpret_cast<Sample*> (padding.get());
        const auto frames = (size_t) data.numSamples;

        if (hostIn != nullptr)
        {
            inBus = fitBus<Sample> (*hostIn, ins, inChannels, pad);

            for (int c = hostIn->numChannels; c < ins; ++c)
                FloatVectorOperations::copy (inChannels[c], inChannels[0], (int) frames);
        }

        if (hostOut != nullptr)
            outBus = fitBus<Sample> (*hostOut, outs, outChannels, pad + (size_t) lackingIns * (size_t) paddingFrames);

        auto* const hostInputs = data.inputs;
        auto* const hostOutputs = data.outputs;
        const auto hostInputCount = data.numInputs, hostOutputCount = data.numOutputs;

        // Only the main buses are handed in another form; this product has no other.
        if (hostIn != nullptr)
        {
            data.inputs = &inBus;
            data.numInputs = 1;
        }
        if (hostOut != nullptr)
        {
            data.outputs = &outBus;
            data.numOutputs = 1;
        }

        const auto result = JuceVST3Component::process (data);

        data.inputs = hostInputs;
        data.outputs = hostOutputs;
        data.numInputs = hostInputCount;
        data.numOutputs = hostOutputCount;

        if (hostOut != nullptr)
        {
            const auto handed = firstChannels (jmin (outs, hostOut->numChannels));
            hostOut->silenceFlags = (hostOut->silenceFlags & ~handed) | (outBus.silenceFlags & handed);
        }

        passThrough<Sample> (data, hostIn, hostOut, outs);
        return result;
    }

    /** A copy of the host's bus with `count` channels: the host's first ones,
        then channels of `pad` (each as long as the longest block prepared). */
    template <typename Sample>
    Vst::AudioBusBuffers fitBus (Vst::AudioBusBuffers& host, int count, Sample** channels, Sample* pad) const noexcept
    {
        auto** hostChannels = channelsOf<Sample> (host);

        for (int c = 0; c < count; ++c)
            channels[c] = c < host.numChannels ? hostChannels[c]
                                               : pad + (size_t) (c - host.numChannels) * (size_t) paddingFrames;

        Vst::AudioBusBuffers fitted;
        fitted.numChannels = count;
        fitted.silenceFlags = host.silenceFlags & firstChannels (count);
        channelsOf<Sample> (fitted) = channels;
        return fitted;
    }

    /** The host's output channels from `first` on: each its input channel of the
        same number where the host handed one, silence where it did not. */
    template <typename Sample>
    static void passThrough (Vst::ProcessData& data, Vst::AudioBusBuffers* hostIn, Vst::AudioBusBuffers* hostOut,
                             int first) noexcept
    {
        if (hostOut == nullptr)
            return;

        auto** in = hostIn != nullptr ? channelsOf<Sample> (*hostIn) : nullptr;
        auto** out = channelsOf<Sample> (*hostOut);
        const int inCount = hostIn != nullptr ? hostIn->numChannels : 0;

        for (int c = jmax (0, first); c < hostOut->numChannels; ++c)
        {
            if (out[c] == nullptr)
                continue;
            if (c < inCount && in[c] != nullptr)
            {
                if (in[c] != out[c])
                    FloatVectorOperations::copy (out[c], in[c], (int) data.numSamples);
            }
            else
            {
                FloatVectorOperations::clear (out[c], (int) data.numSamples);
            }
        }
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

    // What the client's mapping of the main buses expects, and the room for
    // the channels a host's bus lacks; written while the plug-in is not
    // processing, read by process.
    std::atomic<int> acceptedIns { 0 }, acceptedOuts { 0 };
    Steinberg::int32 sampleSize = Vst::kSample32;
    int maxBlockSize = 0;
    HeapBlock<double> padding; // holds floats or doubles, as the host processes
    int paddingChannels = 0, paddingFrames = 0;

    /** The controller the client is connected to; the client holds it. */
    JuceVST3EditController* controller = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CheckingVST3Component)
};

static Steinberg::FUnknown* createComponentInstance (Steinberg::Vst::IHostApplication* host)
{
    return static_cast<Vst::IAudioProcessor*> (new CheckingVST3Component (host));
}

#if defined(__linux__) || defined(__FreeBSD__)
/** The client's handler of the module's file descriptors (its X connection
    and its message queue), run with every X error on the module's display
    kept from the host's error handler.

    Xlib has one error handler per process, the host's, and a GTK host's ends
    the process on an error it did not expect. The module's own requests fail
    whenever another client destroys a window first: JUCE's event handling and
    its focus checks walk from our windows and from the focused window up to
    the root through the host's and the window manager's windows, any of which
    may be gone by the next request. Everything the module does on the host's
    message thread runs either here or in a call of the view. */
class TrappingEventHandler final : public Linux::IEventHandler
{
public:
    explicit TrappingEventHandler (Linux::IEventHandler* handler) : inner (handler) {}

    void PLUGIN_API onFDIsSet (Linux::FileDescriptor fd) override
    {
        const ScopedXErrorTrap trap (ScopedXErrorTrap::Keeps::everythingRead);
        inner->onFDIsSet (fd);
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IEventHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<Linux::IEventHandler*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    JUCE_DECLARE_VST3_COM_REF_METHODS

    Linux::IEventHandler* const inner;

private:
    std::atomic<int> refCount { 1 };

    JUCE_DECLARE_NON_COPYABLE (TrappingEventHandler)
};

/** Runs a call of the host into the view with the module's X errors trapped,
    as TrappingEventHandler runs the module's events. */
template <typename Call>
static auto withXErrorsTrapped (Call&& call)
{
    const ScopedXErrorTrap trap (ScopedXErrorTrap::Keeps::everythingRead);
    return call();
}

/** The client's editor view behind a frame of its own.

    The client's X11 event handler is shared by every editor of the module and
    keeps the run loops of the open views' frames in a multiset; when a view
    closes it erases its frame's run loop by value, which erases every entry
    equal to it. A host that hands all its frames one run loop (JUCE's own
    hosting does) thus loses the module's X connection from its loop as soon as
    one of two open editors closes: the editors still open stop answering the
    mouse and the keyboard. Here each view gets a frame whose run loop is a
    forwarder of its own, so closing one view erases only its own entry; the
    forwarders pass every call on to the host's one run loop.

    Everything else is forwarded as it is, the calls that reach the editor's
    windows and the module's event handlers with the module's X errors
    trapped (TrappingEventHandler); the view the inner editor names when it
    asks the host for a new size is translated to this wrapper, which is the
    view the host knows. The keys the host hands the view go to the editor
    instead, and the host is told whether it used them. Host message thread
    only, like the views. */
class ViewWithOwnRunLoop final : public IPlugView
{
public:
    ViewWithOwnRunLoop (IPlugView* view, AudioProcessor* p) : inner (view), processor (p), frame (*this) {}

    ~ViewWithOwnRunLoop() { inner->release(); }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugView::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IPlugView*> (this);
            return kResultOk;
        }
        return inner->queryInterface (iid, obj); // content scale support and the like
    }

    JUCE_DECLARE_VST3_COM_REF_METHODS

    tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override { return inner->isPlatformTypeSupported (type); }
    tresult PLUGIN_API attached (void* parent, FIDString type) override
    {
        return withXErrorsTrapped ([&] { return inner->attached (parent, type); });
    }
    tresult PLUGIN_API removed() override
    {
        return withXErrorsTrapped ([&] { return inner->removed(); });
    }
    tresult PLUGIN_API onWheel (float distance) override
    {
        return withXErrorsTrapped ([&] { return inner->onWheel (distance); });
    }
    // The client's view takes no key the host hands it; here the editor gets
    // each one, and the host hears whether the editor used it (ViewKeys).
    tresult PLUGIN_API onKeyDown (char16 key, int16 code, int16 modifiers) override
    {
        auto* receiver = editorKeys();
        const auto press = ViewKeys::decode (key, code, modifiers);
        return withXErrorsTrapped ([&]
            { return receiver != nullptr && receiver->viewKeyDown (press) ? kResultTrue : kResultFalse; });
    }
    tresult PLUGIN_API onKeyUp (char16 key, int16 code, int16 modifiers) override
    {
        auto* receiver = editorKeys();
        const auto release = ViewKeys::decode (key, code, modifiers);
        return withXErrorsTrapped ([&]
            { return receiver != nullptr && receiver->viewKeyUp (release) ? kResultTrue : kResultFalse; });
    }
    tresult PLUGIN_API getSize (ViewRect* size) override { return inner->getSize (size); }
    tresult PLUGIN_API onSize (ViewRect* newSize) override
    {
        return withXErrorsTrapped ([&] { return inner->onSize (newSize); });
    }
    tresult PLUGIN_API onFocus (TBool state) override
    {
        return withXErrorsTrapped ([&] { return inner->onFocus (state); });
    }
    tresult PLUGIN_API canResize() override { return inner->canResize(); }
    tresult PLUGIN_API checkSizeConstraint (ViewRect* rect) override { return inner->checkSizeConstraint (rect); }

    tresult PLUGIN_API setFrame (IPlugFrame* hostFrame) override
    {
        frame.setHostFrame (hostFrame);
        return inner->setFrame (hostFrame != nullptr ? &frame : nullptr);
    }

private:
    /** What the editor of this view does with the keys the host hands it. */
    ViewKeys::Receiver* editorKeys() const
    {
        auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
        return editor != nullptr ? ViewKeys::Receiver::of (*editor) : nullptr;
    }

    /** The host's frame with a run loop of this view's own. Its life is the
        view's; the client asks it for interfaces without releasing them, so it
        counts no references. */
    class Frame final : public IPlugFrame, public Linux::IRunLoop
    {
    public:
        explicit Frame (ViewWithOwnRunLoop& v) : view (v) {}

        ~Frame()
        {
            for (auto& [client, trapping] : handlers)
            {
                if (hostLoop != nullptr)
                    hostLoop->unregisterEventHandler (trapping);
                trapping->release();
            }
        }

        void setHostFrame (IPlugFrame* f)
        {
            host = f;
            hostLoop = nullptr;
            if (host != nullptr)
                host->queryInterface (Linux::IRunLoop::iid, (void**) &hostLoop);
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<IPlugFrame*> (this);
                return kResultOk;
            }
            if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid) && hostLoop != nullptr)
            {
                *obj = static_cast<Linux::IRunLoop*> (this);
                return kResultOk;
            }
            return host != nullptr ? host->queryInterface (iid, obj) : kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1000; }
        uint32 PLUGIN_API release() override { return 1000; }

        tresult PLUGIN_API resizeView (IPlugView*, ViewRect* newSize) override
        {
            return host != nullptr ? host->resizeView (&view, newSize) : kResultFalse;
        }

        /** The client registers one handler for each of its descriptors; the
            host gets one trapping handler in its place, for all of them. */
        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* h, Linux::FileDescriptor fd) override
        {
            if (hostLoop == nullptr)
                return kResultFalse;
            if (h == nullptr)
                return kInvalidArgument;
            auto& trapping = handlers[h];
            if (trapping == nullptr)
                trapping = new TrappingEventHandler (h);
            return hostLoop->registerEventHandler (trapping, fd);
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* h) override
        {
            const auto found = handlers.find (h);
            if (found == handlers.end())
                return hostLoop != nullptr ? hostLoop->unregisterEventHandler (h) : kResultFalse;
            auto* trapping = found->second;
            handlers.erase (found);
            const auto result = hostLoop != nullptr ? hostLoop->unregisterEventHandler (trapping) : kResultFalse;
            trapping->release();
            return result;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* h, Linux::TimerInterval ms) override
        {
            return hostLoop != nullptr ? hostLoop->registerTimer (h, ms) : kResultFalse;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* h) override
        {
            return hostLoop != nullptr ? hostLoop->unregisterTimer (h) : kResultFalse;
        }

    private:
        ViewWithOwnRunLoop& view;
        IPlugFrame* host = nullptr;
        Linux::IRunLoop* hostLoop = nullptr;
        std::map<Linux::IEventHandler*, TrappingEventHandler*> handlers; // the client's, and what the host got
    };

    IPlugView* inner;
    AudioProcessor* const processor; // whose editor the view shows; the inner view keeps it alive
    Frame frame;
    std::atomic<int> refCount { 1 };

    JUCE_DECLARE_NON_COPYABLE (ViewWithOwnRunLoop)
};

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

    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        calls.setHandler (handler);
        return JuceVST3EditController::setComponentHandler (handler);
    }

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
