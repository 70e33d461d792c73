#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/**
    One instance of the built module, driven through the VST3 interfaces
    themselves as a DAW drives them: the component and its controller created
    from the module's factory and connected, a component handler of the host's
    that hears what the plug-in tells it, and the audio processor run on the
    calling thread with blocks of silence (44.1 kHz, stereo, 512 frames).

    The host plays what the plug-in reports as edits (performEdit) into the
    processor with its next block, as a host records a musician's change; a
    restart with kParamValuesChanged only makes it read the controller's
    values again. JUCE's VST3 hosting sends its latest value of each parameter
    instead, so an edit reported before a state was restored is never played
    over that state there.

    Everything runs on the thread that made the object (the host's message
    thread and its audio thread at once), but for what the plug-in tells the
    host, which may come from a thread of the plug-in's own, and what a test
    does from within such a call (duringNextRestart). Each object opens and
    enters the module, and leaves and closes it when it goes; several objects
    are several instances of the one module.

    The host's handler counts its references, its own and the plug-in's
    apart: the plug-in may call it until its last reference goes, after the
    object. A teardown (the object going,
    dropController) that has not ended within a minute ends the test process
    with a message saying so, rather than hang: it may wait for a thread of
    the plug-in's that is gone.
*/
class Vst3InterfaceHost
{
public:
    Vst3InterfaceHost();
    ~Vst3InterfaceHost();

    /** Empty when the instance is ready; else what went wrong. */
    juce::String error() const { return problem; }

    /** The host's choice of a program from its list: the program parameter set
        on the controller, and sent to the processor with the next block. */
    void chooseProgram (int program);

    /** A parameter the host changes (its generic view or automation): on the
        controller, and to the processor with the next block. */
    void setParameter (int index, double normalized);

    /** The component's state, as the host saves it with the session. */
    juce::MemoryBlock saveState();

    /** The orders in which hosts hand a saved state to the plug-in's two halves. */
    enum class RestoreOrder
    {
        componentThenController, // as Ardour opens a session or loads a preset of its own
        controllerThenComponent,
        componentOnly, // setState alone
        controllerOnly // setComponentState alone
    };

    /** A saved state restored as a host opens a session, or loads a preset
        of its own: by default the component's state, then the controller's
        copy of it. */
    void restoreState (const juce::MemoryBlock& state, RestoreOrder order = RestoreOrder::componentThenController);

    /** Runs blocks of silence through the processor, with what the host queued. */
    void process (int blocks);

    /** From now on (or no longer), the parameter changes the processor
        reports with a block (its output changes) are set on the controller
        after the block, as hosts show a plug-in's own changes. */
    void echoOutputChanges (bool echo);

    /** The controller's value of parameter `index` as the controller words it
        (its own text for its own value), and its program. */
    juce::String controllerText (int index);
    int controllerProgram();

    /** Runs `call` within the plug-in's next restartComponent, on whichever
        thread that comes, after the restart is told (so awaitTold sees it
        while `call` runs): a host that does more within its handling of a
        restart, or that takes long over it. None runs once the handler was
        dropped, and the host's teardown waits for one that runs (on another
        thread) to return, for at most 30 s, then ends the test process with
        a message saying so: what `call` refers to must outlive this object,
        and what it waits on or signals must outlive the call (held by the
        call itself, not by the frame that set it). */
    void duringNextRestart (std::function<void()> call);

    /** The host's handler's calls that may throw. */
    enum class HandlerCall
    {
        restartComponent, // once it has noted the restart
        addRef,           // taking no reference
        release,          // once it has let go of the reference
        queryInterface    // handing none
    };

    /** From now on (or no longer), the host's handler throws from `call`,
        as no host may through the VST3 interfaces. */
    void throwFrom (HandlerCall call, bool throwing);

    /** The controller's component handler set to none, as a host's
        teardown begins. Anything the plug-in tells the handler after that is
        told (takeTold) followed by "after the handler was dropped". */
    void dropHandler();

    /** The controller's component handler set again after dropHandler, as
        a host that hands it anew. */
    void setHandlerAgain();

    /** Until the plug-in holds no reference of the host's handler (what its
        addRefs and the interfaces it asked for took, less what it let go
        of), for at most `ms`: what it holds then, below zero when it let go
        of more than it took. */
    int awaitHandlerReferencesLetGo (int ms);

    /** Whether the plug-in ever let go of a reference of the host's handler
        that it did not hold (the host keeps the handler then: its own
        reference is what was let go of). */
    bool letGoOfAHandlerReferenceNotTaken();

    /** The controller let go of as a host tears an instance down: dropHandler,
        then the controller terminated, the two halves disconnected and the
        controller released; the component stays until the object goes. May
        be called from within a call of the plug-in's on its own thread
        (duringNextRestart); from another thread, it first waits for such a
        call to return (for at most 30 s, as the teardown does): JUCE's
        component takes the plug-in's message thread's lock as it lets go of
        its controller (a terminated controller disconnects itself). */
    void dropController();

    /** What the plug-in told the host since the last call, in order: "edit
        <id>" for performEdit, "restart <flags>" for restartComponent (its
        flags by name: "values" for kParamValuesChanged, "latency", ...;
        followed by "within the program change" or "within the state
        restore" when it came on the host's thread during that call),
        "program list" for notifyProgramListChange. */
    juce::StringArray takeTold();

    /** Until the plug-in has told the host `what` (as takeTold words it),
        from whichever thread; false when it has not within `ms`. Keeps it
        for takeTold. */
    bool awaitTold (const juce::String& what, int ms);

    /** A value of the processor's state element (its logical child), by the
        parameter's internal name; NaN when the state holds none. */
    static double stateValue (const juce::MemoryBlock& state, const juce::String& internalName);

    /** The program the processor's state holds as current (its presets'
        active number: factory presets from 1, user slots from 1000 after the
        product's six factory presets); -1 when the state holds none. */
    static int stateProgram (const juce::MemoryBlock& state);

    static constexpr int blockSize = 512;

private:
    struct Parts;
    void letGoOfController();

    std::unique_ptr<Parts> parts;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (Vst3InterfaceHost)
};
