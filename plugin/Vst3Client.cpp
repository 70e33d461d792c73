// JUCE's VST3 client, compiled for this module through this file instead of
// JUCE's own juce_audio_plugin_client_VST3.cpp (this folder's CMakeLists.txt
// swaps them). JUCE's sources are used as they are; what changes is what the
// factory creates: a subclass of the client's component that checks every
// state stream before the client reads it and hands the client the channel
// counts of the arrangement it accepted, whatever a host's process call
// holds, and on Linux a subclass of the client's edit controller whose views
// each see a run loop of their own, which tells the host a program change's
// values as changed values, not as edits, and which hands the processor the
// host's choice of the current program.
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

// What follows subclasses the client's own classes, calls their members and
// relies on their order of parameters: written against this JUCE's client.
#include "JuceInternals.h"

#if JucePlugin_Build_VST3

// The VST3 interfaces are COM-style: their objects go away through their
// reference counts, never by a delete through a base, and the SDK's
// query-interface macros name a local `iid` as the interfaces name a member.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow")

namespace juce
{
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
    behind a frame of its own, the values a host program change sets told
    to the host as values, not as edits, the current program chosen again by
    the host heard at all, and a changed list of program names told to the
    host at all.

    A program the host chooses (the program parameter, set through this
    controller) sets the preset's values in the processor, which reports
    them. The client hands such reports to the host as edits (performEdit),
    the musician's changes that a host records and plays into the processor
    with its next audio blocks, or, off JUCE's message thread, keeps them for
    the next block; on Linux JUCE's message thread is a thread of the module's
    own until an editor opens, so the host's own thread is another thread. A
    host sets the session's program before it restores the session's state,
    and would play the preset's values over the restored ones: an edit made
    on top of a preset would be lost at every load. Here the controller takes
    such reports as its own values, and once the host's call has returned,
    tells the host from the message thread that the values changed
    (restartComponent (kParamValuesChanged)). Not within the call: a host may
    hold a lock of its own around it that its handling of a restart takes
    again (Ardour's preset menu does, and a restart within the call never
    returns). The host reads the controller's values as they are when it
    handles the restart: the preset's, those of a state it restored since,
    or its own later changes. A late report of the preset's values instead
    could cross the host's next change of the same parameter, leaving the
    host showing one value and the plug-in storing another. The client's echo
    of a change the host made itself is still the client's to drop.

    The client passes a program the host chooses on only when it is not the
    current one, and a host's list shows the current program unmarked over
    an edit: choosing it there would never bring the preset back as stored.
    Here the host's choice of the current program reaches the processor,
    which reloads the preset when the live state is not the preset as stored.
    Neither the program the client sets itself after every state it restores
    (through the same call), nor a host's echo of a program change the client
    tells it, is a choice: they reach nothing.

    The programs are the presets, and their names change when presets are
    stored, renamed or deleted, here or by another instance. The client hears
    of it (updateHostDisplay with programs changed) but tells the host only a
    new current program; a host reads the names once and keeps them. Here the
    names are compared on the message thread with the ones last told, and the
    host's unit handler hears of a changed list (notifyProgramListChange), so
    it reads them again. A host may read them again later than it labels its
    own preset menu: its label may then show a new preset under the slot's
    old name until the next change.

    A host takes a changed list as the current program loaded again as
    stored: it forgets that the live state was edited since, and applies the
    program over the restored state when the session next loads. While the
    live state is not its program as stored (edited, or detached from its
    slot), a changed list is held back, and told once it is again: a preset
    chosen, stored or reset here, or a program the host changes. Host message
    thread only, but for the host's parameter changes. */
class LinuxEditController final : public JuceVST3EditController, private AsyncUpdater
{
public:
    using JuceVST3EditController::JuceVST3EditController;

    ~LinuxEditController() override { cancelPendingUpdate(); }

    void audioProcessorChanged (AudioProcessor* processor, const ChangeDetails& details) override
    {
        const ScopedValueSetter<bool> telling (tellingHostOnThisThread, true);

        // The names go first: a host that labels the new current program,
        // which the client tells it next, from the list it holds sees a preset
        // just stored and chosen under its own name, not its slot's old one.
        // A host that reads the current program when it reads the list again
        // hears of the list once more when the client has told it the program.
        bool told = false;

        if (details.programChanged)
        {
            if (MessageManager::getInstance()->isThisTheMessageThread())
                told = tellChangedProgramNames();
            else
                checkNamesLater();
        }

        JuceVST3EditController::audioProcessorChanged (processor, details);

        if (told)
            notifyProgramList();
    }

    IPlugView* PLUGIN_API createView (const char* name) override
    {
        auto* view = JuceVST3EditController::createView (name);
        return view != nullptr ? new ViewWithOwnRunLoop (view, getPluginInstance()) : nullptr;
    }

    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override
    {
        const auto* param = parameters.getParameter (tag);
        const bool programChange =
            param != nullptr && (param->getInfo().flags & Vst::ParameterInfo::kIsProgramChange) != 0;

        if (!programChange || hostProgramChangeOnThisThread)
            return JuceVST3EditController::setParamNormalized (tag, value);

        const ScopedValueSetter<bool> during (hostProgramChangeOnThisThread, true);
        valuesOfProgramTaken = false;

        // The client sets a program only when it is not the current one.
        // The host's choice of the current one goes to the processor here;
        // the client's own setting of it after a restore, and the host's echo
        // of a program change the client tells it, are no choice.
        auto* processor = getPluginInstance();

        if (processor != nullptr && !restoringComponentState && !tellingHostOnThisThread)
        {
            const auto steps = param->getInfo().stepCount;
            const auto program = jmin (steps, (Steinberg::int32) (value * (steps + 1))); // as the client reads it

            if (program == processor->getCurrentProgram())
                processor->setCurrentProgram (program);
        }

        const auto result = JuceVST3EditController::setParamNormalized (tag, value);

        // The values go to the host from the message thread, once its call
        // has returned; so does a list held back, as the program the host
        // chose is the live state as stored.
        if (valuesOfProgramTaken)
        {
            valuesToTell = true;
            triggerAsyncUpdate();
        }

        if (namesHeldBack)
            checkNamesLater();

        return result;
    }

    /** The client's own restore of the controller's values, but for its
        restart, which it tells the host within the call: a host loading a
        preset of its own holds the lock of its preset handling around the
        call, and its handling of a restart takes that lock again (Ardour's
        does, and hung for good). The values go to the host as a program
        change's do, from the message thread once the call has returned. */
    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        const ScopedValueSetter<bool> restoring (restoringComponentState, true);

        if (auto* processor = getPluginInstance())
        {
            // The controller lists the processor's parameters in the
            // processor's order, then the program parameter.
            const auto& processorParameters = processor->getParameters();

            for (int32 i = 0; i < parameters.getParameterCount(); ++i)
            {
                const auto& info = parameters.getParameterByIndex (i)->getInfo();

                if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                    setParamNormalized (info.id, plainParamToNormalized (info.id, processor->getCurrentProgram()));
                else if (i < processorParameters.size())
                    setParamNormalized (info.id, (double) processorParameters[i]->getValue());
            }
        }

        // A restore all the same: the host's setting of the current program
        // right after it keeps the restored values.
        if (auto* programs = dynamic_cast<HostPrograms*> (getPluginInstance()))
            programs->noteStateRestoredByHost();

        valuesToTell = true;
        triggerAsyncUpdate();
        return Vst::EditController::setComponentState (state);
    }

    void audioProcessorParameterChanged (AudioProcessor* processor, int index, float newValue) override
    {
        if (!hostProgramChangeOnThisThread || inParameterChangedCallback)
        {
            JuceVST3EditController::audioProcessorParameterChanged (processor, index, newValue);
            return;
        }

        // The controller lists the processor's parameters in the processor's order.
        if (auto* param = parameters.getParameterByIndex (index))
        {
            EditController::setParamNormalized (param->getInfo().id, newValue);
            valuesOfProgramTaken = true;
        }
    }

private:
    void handleAsyncUpdate() override
    {
        if (valuesToTell.exchange (false))
        {
            const ScopedValueSetter<bool> telling (tellingHostOnThisThread, true);

            if (auto* handler = getComponentHandler())
                handler->restartComponent (Vst::kParamValuesChanged);
        }

        if (namesToCheck.exchange (false))
            tellChangedProgramNames();
    }

    /** Compares the program names with the ones told, from the message thread. */
    void checkNamesLater()
    {
        namesToCheck = true;
        triggerAsyncUpdate();
    }

    bool tellChangedProgramNames()
    {
        auto* processor = getPluginInstance();

        if (processor == nullptr || componentHandler == nullptr)
            return false;

        StringArray names;

        for (int i = 0; i < processor->getNumPrograms(); ++i)
            names.add (processor->getProgramName (i));

        if (names == toldProgramNames)
        {
            namesHeldBack = false;
            return false;
        }

        if (!liveStateIsItsProgram (*processor))
        {
            namesHeldBack = true;
            return false;
        }

        if (!notifyProgramList())
            return false;

        toldProgramNames = names;
        namesHeldBack = false;
        return true;
    }

    /** Whether the host may take the current program as loaded as stored. */
    static bool liveStateIsItsProgram (AudioProcessor& processor)
    {
        auto* programs = dynamic_cast<const HostPrograms*> (&processor);
        return programs == nullptr || programs->isLiveStateItsProgram();
    }

    /** Asks the host to read the program list again; false without one. */
    bool notifyProgramList()
    {
        const ScopedValueSetter<bool> telling (tellingHostOnThisThread, true);

        // The client's one program list is named by its program parameter's id.
        for (int32 i = 0; i < parameters.getParameterCount(); ++i)
        {
            const auto* param = parameters.getParameterByIndex (i);

            if (param == nullptr || (param->getInfo().flags & Vst::ParameterInfo::kIsProgramChange) == 0)
                continue;

            VSTComSmartPtr<Vst::IUnitHandler> unitHandler;

            if (componentHandler == nullptr || !unitHandler.loadFrom (componentHandler))
                return false;

            unitHandler->notifyProgramListChange ((Vst::ProgramListID) param->getInfo().id, Vst::kAllProgramInvalid);
            return true;
        }

        return false;
    }

    /** The host's program change runs on this thread: the processor's value
        reports are the program's, taken as the controller's own values. */
    static inline thread_local bool hostProgramChangeOnThisThread = false;

    /** The client tells the host of a change on this thread (a new current
        program among them): a program the host sets meanwhile is its echo. */
    static inline thread_local bool tellingHostOnThisThread = false;

    /** Values of the host's program change taken during its call. */
    bool valuesOfProgramTaken = false;

    /** Values of a host's program change taken, not told to the host yet. */
    std::atomic<bool> valuesToTell { false };

    /** The program names are to be compared with the ones told. */
    std::atomic<bool> namesToCheck { false };

    /** The client sets the current program as part of a state it restores. */
    bool restoringComponentState = false;

    /** The program names as last told to the host (none before the first
        change, which is told in any case). */
    StringArray toldProgramNames;

    /** Changed names not told yet: the live state was not its program. */
    std::atomic<bool> namesHeldBack { false };
};

static Steinberg::FUnknown* createControllerInstance (Steinberg::Vst::IHostApplication* host)
{
    return static_cast<Vst::IEditController*> (new LinuxEditController (host));
}
#endif
} // namespace juce

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#endif
