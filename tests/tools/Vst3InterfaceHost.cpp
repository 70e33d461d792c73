#include "Vst3InterfaceHost.h"
#include "Vst3HostObjects.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

// The VST3 interfaces are classes without virtual destructors, by design: a
// host's objects are released, never deleted through them.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

using namespace Steinberg;
using namespace Vst3HostObjects;

namespace
{
const std::string modulePath = SOLVRIN_BUILT_VST3 "/Contents/x86_64-linux/Solvrin.so";

/** The points queued for one parameter in one block; the host keeps one per offset. */
class ValueQueue final : public HostObject<Vst::IParamValueQueue, Vst::IParamValueQueue_iid>
{
public:
    explicit ValueQueue (Vst::ParamID paramId) : id (paramId) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kResultFalse;
        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        auto it = std::find_if (points.begin(), points.end(), [&] (const auto& p) { return p.first >= sampleOffset; });

        if (it != points.end() && it->first == sampleOffset)
            it->second = value;
        else
            it = points.insert (it, { sampleOffset, value });

        index = (int32) (it - points.begin());
        return kResultTrue;
    }

private:
    const Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

/** The changes of one block, one queue per parameter. */
class Changes final : public HostObject<Vst::IParameterChanges, Vst::IParameterChanges_iid>
{
public:
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
        {
            if (queues[i]->getParameterId() == id)
            {
                index = (int32) i;
                return queues[i].get();
            }
        }
        queues.push_back (std::make_unique<ValueQueue> (id));
        index = (int32) queues.size() - 1;
        return queues.back().get();
    }

    void add (Vst::ParamID id, Vst::ParamValue value)
    {
        int32 index = 0;
        addParameterData (id, index)->addPoint (0, value, index);
    }

    void clear() { queues.clear(); }

private:
    std::vector<std::unique_ptr<ValueQueue>> queues;
};

/** A stream over a block of memory, as hosts hand states to plug-ins. */
class Stream final : public HostObject<IBStream, IBStream_iid>
{
public:
    Stream() = default;
    explicit Stream (const juce::MemoryBlock& b) : block (b) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) std::clamp<int64> ((int64) block.getSize() - position, 0, std::max (0, numBytes));
        if (n > 0)
            std::memcpy (buffer, static_cast<const char*> (block.getData()) + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        if ((size_t) (position + numBytes) > block.getSize())
            block.setSize ((size_t) (position + numBytes));
        block.copyFrom (buffer, (size_t) position, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) block.getSize();
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }

    juce::MemoryBlock block;

private:
    int64 position = 0;
};
} // namespace

//==============================================================================
namespace
{
/** How long a teardown may take, and a call within a restart to return, on
    however loaded a machine. */
constexpr int teardownMs = 60000, callReturnMs = 30000;

/** Ends the test process, saying why: what a teardown would wait for never
    comes, and a hung run is worse than a failed one. */
[[noreturn]] void failLoudly (const juce::String& why)
{
    std::fflush (stdout);
    std::fprintf (stderr, "Vst3InterfaceHost: %s\n", why.toRawUTF8());
    std::fflush (stderr);
    std::_Exit (1);
}

/** Ends the test process (failLoudly) unless it is destroyed within `ms`: a
    teardown that waits for a thread of the plug-in's that is gone (JUCE's
    message thread, ended by an exception that left a job of its) would wait
    for good. Its watch thread is joined as it goes. */
class Deadline
{
public:
    Deadline (const char* what, int ms)
        : watch (
              [this, what, ms]
              {
                  std::unique_lock<std::mutex> hold (lock);
                  if (!ended.wait_for (hold, std::chrono::milliseconds (ms), [this] { return over; }))
                      failLoudly (juce::String (what) + " did not end within " + juce::String (ms / 1000) + " s");
              })
    {
    }

    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            over = true;
        }
        ended.notify_all();
        watch.join();
    }

private:
    std::mutex lock;
    std::condition_variable ended;
    bool over = false;
    std::thread watch; // last: it starts once the rest is there

    JUCE_DECLARE_NON_COPYABLE (Deadline)
};

/** The host's component handler: what the plug-in tells the host, and the
    changes the host queues for its next block. The plug-in holds it and may
    call it from a thread of its own until its last call has returned, which
    may come after the host let go of the instance: it counts its references
    and goes with the last one. The plug-in's are counted apart; one it lets
    go of without holding it is noted, and the handler then stays for good
    (what went was the host's own). */
class Handler final : public Vst::IComponentHandler, public Vst::IUnitHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> hold (lock);
        tell ("edit " + juce::String (id));
        queued.add (id, value);
        return kResultOk;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        const std::pair<int32, const char*> names[] = { { Vst::kReloadComponent, "reload" },
                                                        { Vst::kIoChanged, "io" },
                                                        { Vst::kParamValuesChanged, "values" },
                                                        { Vst::kLatencyChanged, "latency" },
                                                        { Vst::kParamTitlesChanged, "titles" } };
        juce::StringArray what;
        for (const auto& [flag, name] : names)
            if ((flags & flag) != 0)
                what.add (name);
        if ((flags & ~(Vst::kReloadComponent | Vst::kIoChanged | Vst::kParamValuesChanged | Vst::kLatencyChanged
                       | Vst::kParamTitlesChanged))
            != 0)
            what.add ("others");
        // A host may hold a lock of its own around its program change, or
        // its loading of a preset of its own, that its handling of a restart
        // takes again: there, a restart within the call never returns.
        const bool withinCall = hostCall != nullptr && std::this_thread::get_id() == hostThread;
        std::function<void()> call;
        bool throwing = false;
        {
            const std::lock_guard<std::mutex> hold (lock);
            tell ("restart " + what.joinIntoString ("+")
                  + (withinCall ? juce::String (" within ") + hostCall.load() : juce::String()));
            // Once the host's teardown has begun, no call of the test's starts.
            if (!handlerDropped && !callsStopped)
                std::swap (call, duringRestart);
            if (call)
                callThread = std::this_thread::get_id();
            throwing = throws (Vst3InterfaceHost::HandlerCall::restartComponent);
        }
        if (call)
        {
            const struct Returned
            {
                ~Returned()
                {
                    {
                        const std::lock_guard<std::mutex> hold (h.lock);
                        h.callThread = {};
                    }
                    h.callReturned.notify_all();
                }
                Handler& h;
            } returned { *this };
            call();
        }
        if (throwing)
            throw std::runtime_error ("a host's handler that throws from restartComponent");
        return kResultOk;
    }

    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID, int32) override
    {
        const std::lock_guard<std::mutex> hold (lock);
        tell ("program list");
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        *obj = nullptr;
        if (throws (Vst3InterfaceHost::HandlerCall::queryInterface))
            throw std::runtime_error ("a host's handler that throws from queryInterface");
        if (sameIid (wanted, Vst::IComponentHandler_iid) || sameIid (wanted, FUnknown_iid))
        {
            addRef();
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        if (sameIid (wanted, Vst::IUnitHandler_iid))
        {
            addRef();
            *obj = static_cast<Vst::IUnitHandler*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override
    {
        if (throws (Vst3InterfaceHost::HandlerCall::addRef))
            throw std::runtime_error ("a host's handler that throws from addRef");
        ++pluginHolds;
        return (uint32) ++references;
    }

    uint32 PLUGIN_API release() override
    {
        if (--pluginHolds < 0)
            pluginLetGoOfOneNotTaken = true;
        const bool throwing = throws (Vst3InterfaceHost::HandlerCall::release); // read before this may go
        const auto left = letGo();
        if (throwing)
            throw std::runtime_error ("a host's handler that throws from release");
        return left;
    }

    /** The host's own reference let go of, with its instance. */
    void hostLetsGo() { letGo(); }

    bool throws (Vst3InterfaceHost::HandlerCall call) const { return (throwingCalls.load() & (1 << (int) call)) != 0; }

    /** Until no call of the test's runs within a restart on another thread
        than this one; false when one still runs after `ms`. */
    bool awaitCallElsewhere (int ms)
    {
        std::unique_lock<std::mutex> hold (lock);
        return callReturned.wait_for (hold, std::chrono::milliseconds (ms),
                                      [this]
                                      { return callThread == std::thread::id() || callThread == std::this_thread::get_id(); });
    }

    /** Notes what the plug-in told (lock held). */
    void tell (const juce::String& what)
    {
        told.add (what + (handlerDropped ? " after the handler was dropped" : ""));
    }

    /** What the plug-in tells the host may come from a thread of its own. */
    std::mutex lock;
    const std::thread::id hostThread = std::this_thread::get_id();
    std::atomic<const char*> hostCall { nullptr }; // the call of the host's own the host's thread is within
    Changes queued;
    juce::StringArray told;
    std::function<void()> duringRestart; // run within the next restart
    std::thread::id callThread;          // where that call runs now; none
    std::condition_variable callReturned;
    bool handlerDropped = false;
    bool callsStopped = false;            // the instance's teardown has begun
    std::atomic<int> throwingCalls { 0 }; // the calls that throw, a bit each (HandlerCall)
    std::atomic<int> pluginHolds { 0 };   // the plug-in's references
    std::atomic<bool> pluginLetGoOfOneNotTaken { false };

private:
    ~Handler() = default;

    uint32 letGo()
    {
        const auto left = --references;
        if (left == 0 && !pluginLetGoOfOneNotTaken)
            delete this;
        return (uint32) std::max (0, left);
    }

    std::atomic<int> references { 1 }; // the host's own, let go of with its instance
};
} // namespace

/** The instance as the host holds it, and its handler. */
struct Vst3InterfaceHost::Parts
{
    ~Parts()
    {
        if (handler != nullptr)
            handler->hostLetsGo();
    }

    Handler* const handler = new Handler();
    void* module = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool active = false;
    Vst::ParamID programId = Vst::kNoParamId;
    int32 programSteps = 0;
    Changes output;
    bool echoOutput = false;
};

Vst3InterfaceHost::Vst3InterfaceHost() : parts (std::make_unique<Parts>())
{
    auto& p = *parts;

    // The module as a host loads it: opened and entered for this instance,
    // left and closed with it (it counts its entries).
    p.module = ::dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.module == nullptr)
    {
        problem = "dlopen: " + juce::String (::dlerror());
        return;
    }
    auto* moduleEntry = (bool (*) (void*)) ::dlsym (p.module, "ModuleEntry");
    auto* getFactory = (IPluginFactory * (*) ()) ::dlsym (p.module, "GetPluginFactory");
    p.entered = moduleEntry != nullptr && moduleEntry (p.module);
    p.factory = p.entered && getFactory != nullptr ? getFactory() : nullptr;
    if (p.factory == nullptr)
    {
        problem = "the module was not entered, or gave no factory";
        return;
    }

    // The processor and its controller, connected, as a host builds them.
    PClassInfo audioClass;
    TUID controllerClass;
    if (p.factory->getClassInfo (0, &audioClass) != kResultOk
        || p.factory->createInstance (audioClass.cid, Vst::IComponent_iid, (void**) &p.component) != kResultOk
        || p.component->initialize (nullptr) != kResultOk
        || p.component->getControllerClassId (controllerClass) != kResultOk
        || p.factory->createInstance (controllerClass, Vst::IEditController_iid, (void**) &p.controller) != kResultOk
        || p.controller->initialize (nullptr) != kResultOk)
    {
        problem = "the component or its controller could not be made";
        return;
    }
    p.controller->setComponentHandler (p.handler);
    p.componentPoint = query<Vst::IConnectionPoint> (p.component, Vst::IConnectionPoint_iid);
    p.controllerPoint = query<Vst::IConnectionPoint> (p.controller, Vst::IConnectionPoint_iid);
    p.processor = query<Vst::IAudioProcessor> (p.component, Vst::IAudioProcessor_iid);
    if (p.componentPoint == nullptr || p.controllerPoint == nullptr || p.processor == nullptr)
    {
        problem = "the component has no connection point or processor";
        return;
    }
    p.componentPoint->connect (p.controllerPoint);
    p.controllerPoint->connect (p.componentPoint);

    for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (p.controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            p.programId = info.id;
            p.programSteps = info.stepCount;
        }
    }
    if (p.programId == Vst::kNoParamId)
    {
        problem = "the controller has no program parameter";
        return;
    }

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 44100.0 };
    if (p.processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultTrue
        || p.processor->setupProcessing (setup) != kResultOk
        || p.component->activateBus (Vst::kAudio, Vst::kInput, 0, true) != kResultOk
        || p.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk
        || p.component->setActive (true) != kResultOk)
    {
        problem = "the processor refused stereo at 44.1 kHz";
        return;
    }
    p.active = true;
    p.processor->setProcessing (true);
}

Vst3InterfaceHost::~Vst3InterfaceHost()
{
    const Deadline deadline ("the host's teardown of an instance", teardownMs);
    auto& p = *parts;
    // A call of the test's within a restart may refer to this object, or
    // tear it down itself on its thread: none starts from here on, and one
    // under way ends before anything here goes.
    {
        const std::lock_guard<std::mutex> hold (p.handler->lock);
        p.handler->callsStopped = true;
    }
    if (!p.handler->awaitCallElsewhere (callReturnMs))
        failLoudly ("a call within a restart did not return within " + juce::String (callReturnMs / 1000)
                    + " s of the instance's teardown");
    if (p.active)
    {
        p.processor->setProcessing (false);
        p.component->setActive (false);
    }
    letGoOfController();
    for (FUnknown* held : std::initializer_list<FUnknown*> { p.componentPoint, p.processor })
        if (held != nullptr)
            held->release();
    if (p.component != nullptr)
    {
        p.component->terminate();
        p.component->release();
    }
    if (p.factory != nullptr)
        p.factory->release();
    if (p.entered)
        if (auto* moduleExit = (bool (*)()) ::dlsym (p.module, "ModuleExit"))
            moduleExit();
    if (p.module != nullptr)
        ::dlclose (p.module);
}

void Vst3InterfaceHost::dropHandler()
{
    auto& p = *parts;
    if (p.controller == nullptr)
        return;
    p.controller->setComponentHandler (nullptr);
    const std::lock_guard<std::mutex> hold (p.handler->lock);
    p.handler->handlerDropped = true;
}

void Vst3InterfaceHost::setHandlerAgain()
{
    auto& p = *parts;
    if (p.controller == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> hold (p.handler->lock);
        p.handler->handlerDropped = false;
    }
    p.controller->setComponentHandler (p.handler);
}

int Vst3InterfaceHost::awaitHandlerReferencesLetGo (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (parts->handler->pluginHolds.load() > 0 && juce::Time::getMillisecondCounter() <= end)
        juce::Thread::sleep (5);

    return parts->handler->pluginHolds.load();
}

bool Vst3InterfaceHost::letGoOfAHandlerReferenceNotTaken()
{
    return parts->handler->pluginLetGoOfOneNotTaken.load();
}

void Vst3InterfaceHost::dropController()
{
    const Deadline deadline ("the host's release of a controller", teardownMs);
    letGoOfController();
}

void Vst3InterfaceHost::letGoOfController()
{
    auto& p = *parts;
    if (p.controller == nullptr)
        return;
    dropHandler();
    // JUCE's component takes the plug-in's message thread's lock as it lets
    // go of its controller: a call of the test's that holds that thread
    // within a restart returns first.
    if (!p.handler->awaitCallElsewhere (callReturnMs))
        failLoudly ("a call within a restart did not return within " + juce::String (callReturnMs / 1000)
                    + " s of the controller's release");
    p.controller->terminate();
    if (p.componentPoint != nullptr && p.controllerPoint != nullptr)
    {
        p.componentPoint->disconnect (p.controllerPoint);
        p.controllerPoint->disconnect (p.componentPoint);
    }
    if (p.controllerPoint != nullptr)
        p.controllerPoint->release();
    p.controllerPoint = nullptr;
    p.controller->release();
    p.controller = nullptr;
}

void Vst3InterfaceHost::chooseProgram (int program)
{
    auto& p = *parts;
    if (p.controller == nullptr)
        return;
    const auto value = (Vst::ParamValue) program / (Vst::ParamValue) std::max (1, p.programSteps);
    {
        const std::lock_guard<std::mutex> hold (p.handler->lock);
        p.handler->queued.add (p.programId, value);
    }
    p.handler->hostCall = "the program change";
    p.controller->setParamNormalized (p.programId, value);
    p.handler->hostCall = nullptr;
}

void Vst3InterfaceHost::setParameter (int index, double normalized)
{
    auto& p = *parts;
    Vst::ParameterInfo info {};
    if (p.controller == nullptr || p.controller->getParameterInfo (index, info) != kResultOk)
        return;
    {
        const std::lock_guard<std::mutex> hold (p.handler->lock);
        p.handler->queued.add (info.id, normalized);
    }
    p.controller->setParamNormalized (info.id, normalized);
}

juce::MemoryBlock Vst3InterfaceHost::saveState()
{
    Stream stream;
    if (parts->component->getState (&stream) != kResultOk)
        return {};
    return stream.block;
}

void Vst3InterfaceHost::restoreState (const juce::MemoryBlock& state, RestoreOrder order)
{
    auto& p = *parts;
    Stream forComponent (state), forController (state);
    const bool component = order != RestoreOrder::controllerOnly;
    const bool controller = order != RestoreOrder::componentOnly && p.controller != nullptr;
    p.handler->hostCall = "the state restore";
    if (controller && order == RestoreOrder::controllerThenComponent)
        p.controller->setComponentState (&forController);
    if (component)
        p.component->setState (&forComponent);
    if (controller && order != RestoreOrder::controllerThenComponent)
        p.controller->setComponentState (&forController);
    p.handler->hostCall = nullptr;
}

void Vst3InterfaceHost::echoOutputChanges (bool echo)
{
    parts->echoOutput = echo;
}

juce::String Vst3InterfaceHost::controllerText (int index)
{
    auto& p = *parts;
    Vst::ParameterInfo info {};
    Vst::String128 text {};
    if (p.controller == nullptr || p.controller->getParameterInfo (index, info) != kResultOk
        || p.controller->getParamStringByValue (info.id, p.controller->getParamNormalized (info.id), text) != kResultOk)
        return "(none)";
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

int Vst3InterfaceHost::controllerProgram()
{
    auto& p = *parts;
    if (p.controller == nullptr)
        return -1;
    return (int) std::lround (p.controller->getParamNormalized (p.programId) * std::max (1, p.programSteps));
}

void Vst3InterfaceHost::duringNextRestart (std::function<void()> call)
{
    const std::lock_guard<std::mutex> hold (parts->handler->lock);
    parts->handler->duringRestart = std::move (call);
}

void Vst3InterfaceHost::throwFrom (HandlerCall call, bool throwing)
{
    const int bit = 1 << (int) call;
    if (throwing)
        parts->handler->throwingCalls |= bit;
    else
        parts->handler->throwingCalls &= ~bit;
}

void Vst3InterfaceHost::process (int blocks)
{
    auto& p = *parts;
    std::vector<float> silence ((size_t) blockSize * 4, 0.0f);
    float* in[] = { silence.data(), silence.data() + blockSize };
    float* out[] = { silence.data() + 2 * blockSize, silence.data() + 3 * blockSize };

    for (int b = 0; b < blocks; ++b)
    {
        std::fill (silence.begin(), silence.end(), 0.0f);
        Vst::AudioBusBuffers input {}, output {};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = in;
        output.channelBuffers32 = out;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        Changes block;
        {
            const std::lock_guard<std::mutex> hold (p.handler->lock);
            std::swap (block, p.handler->queued);
        }
        data.inputParameterChanges = &block;
        data.outputParameterChanges = &p.output;
        p.processor->process (data);

        // The processor's own changes, shown as the host shows them: the
        // last value of each set on the controller.
        for (int32 i = 0; p.echoOutput && p.controller != nullptr && i < p.output.getParameterCount(); ++i)
        {
            auto* queue = p.output.getParameterData (i);
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (queue != nullptr && queue->getPointCount() > 0
                && queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultTrue)
                p.controller->setParamNormalized (queue->getParameterId(), value);
        }
        p.output.clear();
    }
}

juce::StringArray Vst3InterfaceHost::takeTold()
{
    const std::lock_guard<std::mutex> hold (parts->handler->lock);
    auto told = parts->handler->told;
    parts->handler->told.clear();
    return told;
}

bool Vst3InterfaceHost::awaitTold (const juce::String& what, int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> hold (parts->handler->lock);
            if (parts->handler->told.contains (what))
                return true;
        }
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
}

namespace
{
/** The processor's document in a state stream; null when there is none. */
std::unique_ptr<juce::XmlElement> processorDocument (const juce::MemoryBlock& state)
{
    // It sits in the stream as JUCE writes it: its text, ended by a zero byte.
    const auto* bytes = static_cast<const char*> (state.getData());
    const auto* end = bytes + state.getSize();
    const char tag[] = "<Solvrin";
    const auto* start = std::search (bytes, end, tag, tag + sizeof (tag) - 1);
    const auto* stop = std::find (start, end, '\0');

    if (start == end || !juce::CharPointer_UTF8::isValidString (start, (int) (stop - start)))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (start, (int) (stop - start)));
}
} // namespace

double Vst3InterfaceHost::stateValue (const juce::MemoryBlock& state, const juce::String& internalName)
{
    const auto root = processorDocument (state);
    const auto* logical = root != nullptr ? root->getChildByName ("logical") : nullptr;
    return logical != nullptr && logical->hasAttribute (internalName) ? logical->getDoubleAttribute (internalName)
                                                                      : std::numeric_limits<double>::quiet_NaN();
}

int Vst3InterfaceHost::stateProgram (const juce::MemoryBlock& state)
{
    constexpr int factoryPrograms = 6;
    const auto root = processorDocument (state);
    const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr;
    if (presets == nullptr || !presets->hasAttribute ("active"))
        return -1;
    const int number = presets->getIntAttribute ("active");
    return number >= 1000 ? number - 1000 + factoryPrograms : number - 1;
}
