#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <functional>
#include <memory>

namespace juce
{
class AudioProcessor;
}

namespace Steinberg::Vst
{
class IComponentHandler;
}

/**
    The VST3 edit controller's side of a host's program calls: which setting
    of the program parameter is the host's choice, which its echo of what the
    controller told it; and everything the controller tells the host, now or
    once the host's call has returned (restarts, edits, the program list).

    Owned by the edit controller, one per instance. Host calls come on the
    host's threads; later telling runs on JUCE's message thread in a job that
    holds only the state shared with this object (the host's handler, the
    pending work), never the controller. Dropping the handler takes a mutex of
    its own, never held while the host is called, and waits for no call: one
    in flight ends on the reference it holds, and no new one starts.

    It alone holds the handler: it takes and lets go of its reference and
    asks it for its other interfaces. An exception a host throws through
    the handler (which no host may do), from any of those calls as from the
    others, ends at the call that met it, which counts as not done, and only
    a reference taken is let go of. JUCE's message thread, which every
    instance of the module shares, ends on an exception that leaves a job it
    runs; every later restart, and every teardown that waits for that
    thread, would then wait for good. Only the host's calls are within that
    boundary: a thread's cancellation goes on through it, and so does an
    exception of the plug-in's own.
*/
class HostProgramCalls
{
    struct Shared;

    /** A scope of one instance's open on the calling thread: a telling, or
        the host's program change. Each instance keeps, per thread, a list of
        that thread's open scopes of its own, innermost first: so the scopes
        of two threads never mix, however they overlap, nor those of two
        instances on one thread. The lists live in the scopes themselves, on
        the threads' stacks, headed from a small table of the instance's that
        a thread claims while it has a scope open (a compare-exchange of its
        id): nothing is allocated or locked, so the audio thread may ask. A
        scope that finds no free slot (more threads at once than any host
        calls one instance from) is counted instead, and while one is open
        every thread counts as within such a scope, as if all were one.
        Not a thread-local of the module: this toolchain's sanitizer runtime
        mishandles those once a thread that touched them ends. */
    class OpenScope
    {
    public:
        enum class Kind
        {
            telling,
            hostProgramChange
        };

        OpenScope (Shared& instance, Kind kind) noexcept;
        ~OpenScope();

        OpenScope (const OpenScope&) = delete;
        OpenScope& operator= (const OpenScope&) = delete;

        /** The innermost scope of `kind` of `instance` open on the calling thread; null without one. */
        static const OpenScope* find (Shared& instance, Kind kind) noexcept;

        /** Whether a scope of `kind` of `instance` is open on the calling
            thread, or open without a slot on any thread. */
        static bool isOpen (Shared& instance, Kind kind) noexcept;

        /** False for a scope that found no free slot (and is only counted). */
        bool hasSlot() const noexcept { return slot != nullptr; }

        /** The processor reported values within this host's program change. */
        mutable bool valuesTaken = false;

        /** The head of one thread's list of open scopes of an instance. */
        struct ThreadSlot;

    private:
        Shared& instance;
        const Kind kind;
        ThreadSlot* const slot; ///< none: more threads at once than the instance keeps slots for
        mutable const OpenScope* outer; // relinked as a scope within it closes
    };

public:
    /** The processor whose programs the host lists: the client's object that
        owns it (a reference, which keeps the processor while a check of its
        names waits), the processor, and the id of its program list. */
    struct Programs
    {
        Steinberg::IPtr<Steinberg::FUnknown> owner;
        juce::AudioProcessor* processor = nullptr;
        Steinberg::Vst::ProgramListID list = Steinberg::Vst::kNoProgramListId;
    };

    HostProgramCalls();

    /** Drops the handler and the pending work; a job in flight finds neither. */
    ~HostProgramCalls();

    //==============================================================================
    /** The host's component handler from now on (none: nullptr); the work
        pending for another one is dropped with it. Any thread. */
    void setHandler (Steinberg::Vst::IComponentHandler* handler);

    /** As setHandler (nullptr): the host terminates or releases the controller. */
    void drop();

    //==============================================================================
    /** The host sets the program parameter to `program` (its call on the
        controller, on its own thread). The host's choice of the current
        program goes to the processor, which the client tells only of another
        one; its echo of what this instance tells it reaches nothing.
        `setParameter` then sets the parameter as the client does. A program
        the processor refused (an empty user slot) is no program that plays:
        `showProgram` sets the parameter back to the current one. The values
        the processor reported meanwhile (takenValueOfHostProgramChange), or a
        program set back, are told to the host once its call has returned. */
    Steinberg::tresult hostSetsProgram (int program, const Programs& programs,
                                        const std::function<Steinberg::tresult()>& setParameter,
                                        const std::function<void (int)>& showProgram);

    /** Whether the calling thread is within the host's program change on
        this instance (another thread's does not count): the values the
        processor reports meanwhile are the program's, which the controller
        takes as its own (not as edits) and notes
        (takenValueOfHostProgramChange) to be told with that change. */
    bool isWithinHostProgramChange() const noexcept;
    void takenValueOfHostProgramChange() noexcept;

    /** While one lives, this instance tells the host something on the
        calling thread: a program the host sets meanwhile on this thread is
        its echo. A scope on the calling thread's stack; the tellings of other
        threads and of other instances do not count, however they overlap. */
    class Telling
    {
    public:
        explicit Telling (HostProgramCalls& calls);

    private:
        friend struct Shared;
        explicit Telling (Shared& shared);

        const OpenScope scope;
    };

    //==============================================================================
    /** The controller's values changed without edits (a program change, a
        restore): the host is told once its call has returned. Any thread. */
    void tellValuesLater();

    /** A restart the client asks for on JUCE's message thread, told now. */
    void tellRestartNow (Steinberg::int32 flags);

    /** The edits and the dirty mark the client tells the host, through the
        handler as it is now (kResultFalse without one). Message thread. */
    Steinberg::tresult beginEdit (Steinberg::Vst::ParamID id);
    Steinberg::tresult performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    Steinberg::tresult endEdit (Steinberg::Vst::ParamID id);
    Steinberg::tresult setDirty (bool dirty);

    //==============================================================================
    /** The program names compared with the ones last told; a changed list is
        told (the host's unit handler asked to read it again) unless the live
        state is not its program as stored, which holds it back until it is.
        True when told. JUCE's message thread. */
    bool tellChangedNamesNow (const Programs& programs);

    /** As tellChangedNamesNow, from the message thread once this call has returned. */
    void checkNamesLater (const Programs& programs);

    /** Asks the host to read the program list again; false without a handler
        that reads lists. JUCE's message thread. */
    bool tellProgramListNow (Steinberg::Vst::ProgramListID list);

private:
    bool isTellingOnThisThread() const noexcept;

    const std::shared_ptr<Shared> shared;
};
