// The VST3 SDK's interfaces are classes without virtual destructors, by
// design (their objects go away through their reference counts), and one of
// its helpers names a constructor's argument after its member.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include "HostProgramCalls.h"

#include "HostPrograms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cxxabi.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

using namespace Steinberg;

namespace
{
/** A call of the host's: an exception the host throws through the interface
    (which it must not) ends here, and the call counts as not done (`failed`).
    A thread's cancellation goes on through. */
template <typename Call> std::invoke_result_t<Call&> callHost (Call&& call, std::invoke_result_t<Call&> failed)
{
    try
    {
        return call();
    }
    catch (abi::__forced_unwind&)
    {
        throw;
    }
    catch (...)
    {
        return failed;
    }
}

/** As callHost, for a call whose result nobody reads. */
template <typename Call> void callHost (Call&& call)
{
    callHost (
        [&]
        {
            call();
            return true;
        },
        false);
}

/** An interface the host's handler offers besides; its reference let go of with this. */
template <typename Interface> struct HostInterface
{
    HostInterface (FUnknown* object, const TUID iid)
    {
        void* found = nullptr;

        if (callHost ([&] { return object->queryInterface (iid, &found); }, (tresult) kResultFalse) == kResultOk)
            pointer = static_cast<Interface*> (found);
    }

    ~HostInterface()
    {
        if (pointer != nullptr)
            callHost ([this] { pointer->release(); });
    }

    HostInterface (const HostInterface&) = delete;
    HostInterface& operator= (const HostInterface&) = delete;

    Interface* pointer = nullptr;
};
} // namespace

struct HostProgramCalls::OpenScope::ThreadSlot
{
    /** The thread whose list this is; none while the slot is free. Only the
        owner writes `innermost`. */
    std::atomic<std::thread::id> owner {};
    const OpenScope* innermost = nullptr;
};

//==============================================================================
/** What this object shares with the jobs it posts to the message thread. */
struct HostProgramCalls::Shared
{
    /** One reference of the host's handler, let go of with the last call that
        uses it: a call in flight keeps the handler it started on. */
    struct Handler
    {
        explicit Handler (Vst::IComponentHandler* h)
            : handler (h), held (callHost (
                               [this]
                               {
                                   handler->addRef();
                                   return true;
                               },
                               false))
        {
        }

        ~Handler()
        {
            // Only the reference taken is let go of.
            if (held)
                callHost ([this] { handler->release(); });
        }

        Vst::IComponentHandler* const handler;
        const bool held;

        JUCE_DECLARE_NON_COPYABLE (Handler)
    };

    /** The handler as it is now, checked under the mutex right before each call. */
    std::shared_ptr<Handler> currentHandler()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return handler;
    }

    /** Posts the job that tells what is pending, unless one is on its way. */
    static void post (const std::shared_ptr<Shared>& self)
    {
        {
            const std::lock_guard<std::mutex> hold (self->mutex);

            if (self->posted)
                return;

            self->posted = true;
        }

        if (!juce::MessageManager::callAsync ([self] { self->tellPending(); }))
        {
            const std::lock_guard<std::mutex> hold (self->mutex);
            self->posted = false;
        }
    }

    /** The posted job, on the message thread: what is pending when it runs. */
    void tellPending()
    {
        Steinberg::int32 flags = 0;
        bool names = false;
        Programs programs; // its owner keeps the processor for the check

        {
            const std::lock_guard<std::mutex> hold (mutex);
            posted = false;
            flags = std::exchange (pendingRestart, 0);
            names = std::exchange (namesToCheck, false);
            std::swap (programs, namesOf);
        }

        if (flags != 0)
            restartNow (flags);

        if (names)
            tellChangedNamesNow (programs);
    }

    void restartNow (Steinberg::int32 flags)
    {
        if (const auto current = currentHandler())
        {
            const Telling telling (*this);
            callHost ([&] { current->handler->restartComponent (flags); });
        }
    }

    bool tellChangedNamesNow (const Programs& programs)
    {
        auto* processor = programs.processor;

        if (processor == nullptr || currentHandler() == nullptr)
            return false;

        juce::StringArray names;

        for (int i = 0; i < processor->getNumPrograms(); ++i)
            names.add (processor->getProgramName (i));

        {
            const std::lock_guard<std::mutex> hold (mutex);

            if (names == toldNames)
            {
                namesHeldBack = false;
                return false;
            }
        }

        // A host takes a changed list as the current program loaded again as
        // stored, and applies it over the restored state at the next session
        // load: while the live state is not its program as stored, the list
        // waits.
        auto* hostPrograms = dynamic_cast<const HostPrograms*> (processor);

        if (hostPrograms != nullptr && !hostPrograms->isLiveStateItsProgram())
        {
            namesHeldBack = true;
            return false;
        }

        if (!tellProgramListNow (programs.list))
            return false;

        {
            const std::lock_guard<std::mutex> hold (mutex);
            toldNames = names;
        }

        namesHeldBack = false;
        return true;
    }

    bool tellProgramListNow (Vst::ProgramListID list)
    {
        const auto current = list != Vst::kNoProgramListId ? currentHandler() : nullptr;

        if (current == nullptr)
            return false;

        const HostInterface<Vst::IUnitHandler> unitHandler (current->handler, Vst::IUnitHandler_iid);

        if (unitHandler.pointer == nullptr)
            return false;

        const Telling telling (*this);
        return callHost (
            [&]
            {
                unitHandler.pointer->notifyProgramListChange (list, Vst::kAllProgramInvalid);
                return true;
            },
            false);
    }

    /** Guards the handler and what is pending; never held while the host is called. */
    std::mutex mutex;
    std::shared_ptr<Handler> handler;
    Steinberg::int32 pendingRestart = 0;
    bool namesToCheck = false;
    Programs namesOf;
    bool posted = false;
    juce::StringArray toldNames; // none before the first change, which is told in any case

    /** Changed names not told yet: the live state was not its program. */
    std::atomic<bool> namesHeldBack { false };

    /** The threads with scopes of this instance open now: more than hosts
        ever call one instance from at once. */
    std::array<OpenScope::ThreadSlot, 16> threadSlots;

    /** The scopes of each kind open without a slot, on any thread. */
    std::array<std::atomic<int>, 2> unslotted {};
};

namespace
{
/** The calling thread's slot of the instance, or null; with claim, a free
    one is taken when the thread has none. */
template <typename Slots>
auto* slotOfThisThread (Slots& slots, bool claim) noexcept
{
    const auto self = std::this_thread::get_id();

    for (auto& slot : slots)
        if (slot.owner.load() == self)
            return &slot;

    if (claim)
    {
        for (auto& slot : slots)
        {
            std::thread::id none {};

            if (slot.owner.compare_exchange_strong (none, self))
                return &slot;
        }
    }

    return static_cast<decltype (&slots[0])> (nullptr);
}
} // namespace

//==============================================================================
HostProgramCalls::OpenScope::OpenScope (Shared& s, Kind k) noexcept
    : instance (s), kind (k), slot (slotOfThisThread (s.threadSlots, true)),
      outer (slot != nullptr ? slot->innermost : nullptr)
{
    if (slot != nullptr)
        slot->innermost = this;
    else
        ++s.unslotted[(size_t) k];
}

HostProgramCalls::OpenScope::~OpenScope()
{
    if (slot == nullptr)
    {
        --instance.unslotted[(size_t) kind];
        return;
    }

    // Scopes on one stack close innermost first; wherever this one is, it
    // leaves the list.
    for (auto* link = &slot->innermost; *link != nullptr; link = &(*link)->outer)
    {
        if (*link == this)
        {
            *link = outer;
            break;
        }
    }

    // The thread's last scope of the instance: the slot is free again.
    if (slot->innermost == nullptr)
        slot->owner.store ({});
}

const HostProgramCalls::OpenScope* HostProgramCalls::OpenScope::find (Shared& s, Kind k) noexcept
{
    if (auto* slot = slotOfThisThread (s.threadSlots, false))
        for (auto* scope = slot->innermost; scope != nullptr; scope = scope->outer)
            if (scope->kind == k)
                return scope;

    return nullptr;
}

bool HostProgramCalls::OpenScope::isOpen (Shared& s, Kind k) noexcept
{
    return find (s, k) != nullptr || s.unslotted[(size_t) k].load() > 0;
}

HostProgramCalls::Telling::Telling (HostProgramCalls& calls) : Telling (*calls.shared) {}

HostProgramCalls::Telling::Telling (Shared& s) : scope (s, OpenScope::Kind::telling) {}

//==============================================================================
HostProgramCalls::HostProgramCalls() : shared (std::make_shared<Shared>()) {}

HostProgramCalls::~HostProgramCalls()
{
    drop();
}

void HostProgramCalls::setHandler (Vst::IComponentHandler* newHandler)
{
    // The reference is taken and let go of outside the mutex: both are calls
    // of the host's.
    auto fresh = newHandler != nullptr ? std::make_shared<Shared::Handler> (newHandler) : nullptr;
    Programs pending;

    {
        const std::lock_guard<std::mutex> hold (shared->mutex);

        if (shared->handler != nullptr && shared->handler->handler == newHandler)
            return;

        std::swap (shared->handler, fresh);
        shared->pendingRestart = 0;
        shared->namesToCheck = false;
        std::swap (shared->namesOf, pending);
    }
}

void HostProgramCalls::drop()
{
    setHandler (nullptr);
}

//==============================================================================
bool HostProgramCalls::isTellingOnThisThread() const noexcept
{
    return OpenScope::isOpen (*shared, OpenScope::Kind::telling);
}

bool HostProgramCalls::isWithinHostProgramChange() const noexcept
{
    return OpenScope::isOpen (*shared, OpenScope::Kind::hostProgramChange);
}

void HostProgramCalls::takenValueOfHostProgramChange() noexcept
{
    if (auto* change = OpenScope::find (*shared, OpenScope::Kind::hostProgramChange))
        change->valuesTaken = true;
}

Steinberg::tresult HostProgramCalls::hostSetsProgram (int program, const Programs& programs,
                                                      const std::function<Steinberg::tresult()>& setParameter,
                                                      const std::function<void (int)>& showProgram)
{
    const OpenScope change (*shared, OpenScope::Kind::hostProgramChange);
    auto* processor = programs.processor;

    // The client passes a program on only when it is not the current one.
    if (processor != nullptr && !isTellingOnThisThread() && program == processor->getCurrentProgram())
        processor->setCurrentProgram (program);

    const auto result = setParameter();
    // A change without a slot cannot note what was taken within it: told, to be sure.
    bool toTell = change.valuesTaken || !change.hasSlot();

    if (processor != nullptr && processor->getCurrentProgram() != program)
    {
        showProgram (processor->getCurrentProgram());
        toTell = true;
    }

    // The values go to the host from the message thread once its call has
    // returned; so does a list held back, as the program the host chose is
    // the live state as stored.
    if (toTell)
        tellValuesLater();

    if (shared->namesHeldBack)
        checkNamesLater (programs);

    return result;
}

//==============================================================================
void HostProgramCalls::tellValuesLater()
{
    {
        const std::lock_guard<std::mutex> hold (shared->mutex);
        shared->pendingRestart |= Vst::kParamValuesChanged;
    }

    Shared::post (shared);
}

void HostProgramCalls::tellRestartNow (Steinberg::int32 flags)
{
    if (flags != 0)
        shared->restartNow (flags);
}

Steinberg::tresult HostProgramCalls::beginEdit (Vst::ParamID id)
{
    const auto current = shared->currentHandler();
    const Telling telling (*this);
    return current != nullptr ? callHost ([&] { return current->handler->beginEdit (id); }, kResultFalse) : kResultFalse;
}

Steinberg::tresult HostProgramCalls::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    const auto current = shared->currentHandler();
    const Telling telling (*this);
    return current != nullptr ? callHost ([&] { return current->handler->performEdit (id, value); }, kResultFalse)
                              : kResultFalse;
}

Steinberg::tresult HostProgramCalls::endEdit (Vst::ParamID id)
{
    const auto current = shared->currentHandler();
    const Telling telling (*this);
    return current != nullptr ? callHost ([&] { return current->handler->endEdit (id); }, kResultFalse) : kResultFalse;
}

Steinberg::tresult HostProgramCalls::setDirty (bool dirty)
{
    const auto current = shared->currentHandler();

    if (current == nullptr)
        return kResultFalse;

    const HostInterface<Vst::IComponentHandler2> handler2 (current->handler, Vst::IComponentHandler2_iid);

    if (handler2.pointer == nullptr)
        return kResultFalse;

    const Telling telling (*this);
    return callHost ([&] { return handler2.pointer->setDirty (dirty ? 1 : 0); }, kResultFalse);
}

//==============================================================================
bool HostProgramCalls::tellChangedNamesNow (const Programs& programs)
{
    return shared->tellChangedNamesNow (programs);
}

void HostProgramCalls::checkNamesLater (const Programs& programs)
{
    // The reference taken and the one replaced change hands outside the mutex.
    auto replaced = programs;

    {
        const std::lock_guard<std::mutex> hold (shared->mutex);
        shared->namesToCheck = true;
        std::swap (shared->namesOf, replaced);
    }

    Shared::post (shared);
}

bool HostProgramCalls::tellProgramListNow (Vst::ProgramListID list)
{
    return shared->tellProgramListNow (list);
}
