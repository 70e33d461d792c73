// The built Solvrin.vst3 in a session as a DAW saves and opens it, driven
// through the VST3 interfaces by a host that plays what the plug-in reports
// as edits into its next audio block (Vst3InterfaceHost).

#include <gtest/gtest.h>

#include "Vst3InterfaceHost.h"
#include "support/TempHome.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int vocals = 2, depthIndex = 3;

double depthIn (const juce::MemoryBlock& state)
{
    return Vst3InterfaceHost::stateValue (state, "knob_depth_param");
}

double freqIn (const juce::MemoryBlock& state)
{
    return Vst3InterfaceHost::stateValue (state, "knob_freq_param");
}
} // namespace

// A host opening a session sets the program it recorded before it restores
// the plug-in's state, whatever its mark that the parameters changed since
// says. The preset's values then come from the plug-in: reported as edits of
// the musician's, the host played them into the first blocks after the state,
// and an edit made on top of the preset was lost at every load. The host is
// told that the values changed instead, and reads them: once its call has
// returned, as a host may hold a lock around the call that its handling of
// a restart takes again.
TEST (Vst3Session, AnEditMadeOnAProgramTheHostChoseComesBackWithTheSession)
{
    TempHome home;

    // The session as saved: "Vocals" chosen from the host's list, Depth turned.
    juce::MemoryBlock session;
    double presetDepth = 0, presetFreq = 0;
    {
        Vst3InterfaceHost host;
        ASSERT_EQ (host.error(), "");
        host.chooseProgram (vocals);
        host.process (1);
        const auto asChosen = host.saveState();
        presetDepth = depthIn (asChosen);
        presetFreq = freqIn (asChosen);
        host.setParameter (depthIndex, 0.85);
        host.process (1);
        session = host.saveState();
        ASSERT_NE (depthIn (session), presetDepth) << "Depth was not turned";
    }

    // Opened again: the program first, then the state, then the audio.
    {
        Vst3InterfaceHost host;
        ASSERT_EQ (host.error(), "");
        host.chooseProgram (vocals);
        EXPECT_TRUE (host.awaitTold ("restart values", 30000)) << "the host never heard of the program's values";
        EXPECT_EQ (host.takeTold().joinIntoString (", "), juce::String ("restart values"))
            << "what the plug-in told the host of its program change";
        host.restoreState (session);
        host.process (4);
        EXPECT_EQ (depthIn (host.saveState()), depthIn (session))
            << "the preset's Depth (" << presetDepth << ") came back over the restored one";
    }

    // A host that keeps no state of the plug-in: its program alone brings the preset.
    {
        Vst3InterfaceHost host;
        ASSERT_EQ (host.error(), "");
        host.chooseProgram (vocals);
        host.process (1);
        const auto state = host.saveState();
        EXPECT_EQ (depthIn (state), presetDepth);
        EXPECT_EQ (freqIn (state), presetFreq);
    }
}

// A host's own presets of the plug-in are states it keeps: loading one, the
// host restores the state while it holds the lock of its preset handling,
// which its handling of a restart takes again. A restart told within that
// call never returned, and the host hung for good. The values reach the
// host once its call has returned.
TEST (Vst3Session, AStateTheHostRestoresIsToldOnceTheHostsCallHasReturned)
{
    TempHome home;
    Vst3InterfaceHost host;
    ASSERT_EQ (host.error(), "");

    host.setParameter (depthIndex, 0.6);
    host.process (1);
    const auto hostPreset = host.saveState();
    host.setParameter (depthIndex, 0.1);
    host.process (1);
    host.takeTold();

    host.restoreState (hostPreset);
    for (const auto& told : host.takeTold())
        EXPECT_FALSE (told.contains ("within")) << told;

    EXPECT_TRUE (host.awaitTold ("restart values", 30000)) << "the host never heard of the restored values";
    host.process (2);
    EXPECT_EQ (depthIn (host.saveState()), depthIn (hostPreset));
}

namespace
{
constexpr int drums = 3; // Depth 8

/** Depth as it is shown, at its precision (0.1), for a value of the processor's state. */
juce::String depthText (double depth)
{
    return juce::String (depth, 1);
}

/** Depth the processor runs, as it is shown. */
juce::String depthRun (Vst3InterfaceHost& host)
{
    return depthText (depthIn (host.saveState()));
}

/** A session saved with "Drums" chosen from the host's list and Depth turned to 18. */
juce::MemoryBlock drumsTurnedTo18()
{
    Vst3InterfaceHost host;
    EXPECT_EQ (host.error(), "");
    host.chooseProgram (drums);
    host.process (1);
    host.setParameter (depthIndex, 0.9);
    host.process (1);
    auto session = host.saveState();
    EXPECT_EQ (depthText (depthIn (session)), juce::String ("18.0"));
    return session;
}

/** How long a host's setting of the current program counts as part of the
    restore it follows (the plug-in's window, 2 s), and a margin. */
constexpr int pastTheRestoreBurstMs = 2500;

using Step = std::function<void (Vst3InterfaceHost&, const juce::MemoryBlock&)>;

const Step program = [] (Vst3InterfaceHost& host, const juce::MemoryBlock&) { host.chooseProgram (drums); };
const Step state = [] (Vst3InterfaceHost& host, const juce::MemoryBlock& session) { host.restoreState (session); };

/** A new instance through the host's steps, then blocks: Depth as the
    processor runs it and as the controller (so the host) shows it. */
void expectDepthAfter (const std::vector<Step>& steps, const juce::MemoryBlock& session, const juce::String& expected)
{
    Vst3InterfaceHost host;
    ASSERT_EQ (host.error(), "");
    for (const auto& step : steps)
        step (host, session);
    host.process (4);
    EXPECT_EQ (depthRun (host), expected) << "Depth the processor runs";
    EXPECT_EQ (host.controllerText (depthIndex), expected) << "Depth the controller shows";
}
} // namespace

// A host sets the session's program and restores the state in an order of
// its own: before it (Ardour), after it (a host that sets its automatable
// values after the chunk, the program parameter among them), after the
// component's state alone, or again a moment later. The setting of the
// current program in that burst of calls is part of the restore: the state
// keeps its edit, in what the processor runs and in what the controller shows.
TEST (Vst3Session, EveryHostsOrderOfProgramAndStateKeepsAnEditMadeOnTheProgram)
{
    TempHome home;
    const auto session = drumsTurnedTo18();

    const Step componentStateAlone = [] (Vst3InterfaceHost& host, const juce::MemoryBlock& s)
    { host.restoreState (s, Vst3InterfaceHost::RestoreOrder::componentOnly); };
    const Step aMomentLater = [] (Vst3InterfaceHost&, const juce::MemoryBlock&) { juce::Thread::sleep (50); };
    const Step blocksEchoingTheirChanges = [] (Vst3InterfaceHost& host, const juce::MemoryBlock&)
    {
        host.echoOutputChanges (true);
        host.process (4);
    };

    const struct
    {
        const char* order;
        std::vector<Step> steps;
    } cases[] = {
        { "the program, then the state", { program, state } },
        { "the state, then the program", { state, program } },
        { "the component's state alone, then the program", { componentStateAlone, program } },
        { "the program, the state, the program again a moment later", { program, state, aMomentLater, program } },
        { "the program, the state, the blocks' changes echoed to the controller",
          { program, state, blocksEchoingTheirChanges } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order);
        expectDepthAfter (c.steps, session, "18.0");
    }
}

// The musician chooses the current program from the host's list after an
// edit, or a while after the session opened: the preset comes back as stored.
TEST (Vst3Session, TheCurrentProgramChosenAfterAnEditOrAWhileAfterTheLoadComesBackAsStored)
{
    TempHome home;
    const auto session = drumsTurnedTo18();

    const Step anEdit = [] (Vst3InterfaceHost& host, const juce::MemoryBlock&)
    {
        host.setParameter (depthIndex, 0.5);
        host.process (1);
    };
    // The wait is the behaviour itself: the musician's choice comes after the host's burst.
    const Step aWhile = [] (Vst3InterfaceHost&, const juce::MemoryBlock&) { juce::Thread::sleep (pastTheRestoreBurstMs); };

    const struct
    {
        const char* when;
        std::vector<Step> steps;
    } cases[] = {
        { "Depth turned after the load, the program chosen at once", { program, state, anEdit, program } },
        { "the program chosen again a while after the load", { program, state, aWhile, program } },
        { "the state alone, the program chosen a while after it", { state, aWhile, program } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        expectDepthAfter (c.steps, session, "8.0");
    }
}

// Whichever of the plug-in's two halves a host hands the state first, or
// only one of them: the controller, and so the host, shows what the
// processor runs, and hears of it once its call has returned. The
// component's state alone, or handed after the controller's, left the
// controller showing the values from before the restore.
TEST (Vst3Session, EveryRestoreOrderLeavesTheControllerShowingWhatTheProcessorRuns)
{
    TempHome home;
    const auto session = drumsTurnedTo18();
    using Order = Vst3InterfaceHost::RestoreOrder;

    const struct
    {
        const char* what;
        Order order;
    } cases[] = {
        { "the component's state, then the controller's", Order::componentThenController },
        { "the controller's state, then the component's", Order::controllerThenComponent },
        { "the component's state alone", Order::componentOnly },
        { "the controller's state alone", Order::controllerOnly },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3InterfaceHost host;
        ASSERT_EQ (host.error(), "");
        host.process (1);
        host.takeTold();

        host.restoreState (session, c.order);
        for (const auto& told : host.takeTold())
            EXPECT_FALSE (told.contains ("within")) << told;
        EXPECT_TRUE (host.awaitTold ("restart values", 30000)) << "the host never heard of the restored values";

        const auto runs = host.saveState();
        EXPECT_EQ (host.controllerText (depthIndex), depthText (depthIn (runs)));
        EXPECT_EQ (host.controllerProgram(), Vst3InterfaceHost::stateProgram (runs));
    }
}

// The host chooses an empty user slot: nothing changes, as intended, and the
// host's program is the one that plays again once its call has returned. It
// went on naming the empty slot while the preset before it played.
TEST (Vst3Session, AnEmptyUserSlotChosenLeavesTheHostNamingTheProgramThatPlays)
{
    TempHome home;
    constexpr int emptyUserSlot = 20;
    Vst3InterfaceHost host;
    ASSERT_EQ (host.error(), "");
    host.chooseProgram (drums);
    host.process (1);
    ASSERT_TRUE (host.awaitTold ("restart values", 30000));
    host.takeTold();

    host.chooseProgram (emptyUserSlot);
    for (const auto& told : host.takeTold())
        EXPECT_FALSE (told.contains ("within")) << told;
    EXPECT_TRUE (host.awaitTold ("restart values", 30000)) << "the host never heard which program plays";
    host.process (2);
    const auto runs = host.saveState();
    EXPECT_EQ (Vst3InterfaceHost::stateProgram (runs), drums);
    EXPECT_EQ (depthText (depthIn (runs)), juce::String ("8.0"));
    EXPECT_EQ (host.controllerProgram(), drums) << "the program the host names";
}

// Two instances of the module share its thread. The host, handling one
// instance's restart on that thread, chooses the other's current program
// again after an edit there: that choice is the host's, and the preset comes
// back as stored. It was taken for an echo of the first instance's telling.
TEST (Vst3Session, AChoiceOnOneInstanceWhileAnotherInstancesRestartIsHandledLands)
{
    TempHome home;
    // b outlives a, whose restart's call chooses on it.
    Vst3InterfaceHost b, a;
    ASSERT_EQ (a.error(), "");
    ASSERT_EQ (b.error(), "");
    b.chooseProgram (drums);
    b.process (1);
    b.setParameter (depthIndex, 0.9);
    b.process (1);
    ASSERT_EQ (depthRun (b), juce::String ("18.0"));

    const auto chosen = std::make_shared<juce::WaitableEvent>();
    a.duringNextRestart (
        [&b, chosen]
        {
            b.chooseProgram (drums);
            chosen->signal();
        });
    a.chooseProgram (vocals);
    ASSERT_TRUE (chosen->wait (30000)) << "the first instance's restart never came";

    b.process (2);
    EXPECT_EQ (depthRun (b), juce::String ("8.0")) << "the choice on the second instance was lost";
    EXPECT_EQ (b.controllerText (depthIndex), juce::String ("8.0"));
}

// A host tears an instance down while a restart is waiting for the plug-in's
// thread, or while one is being told: nothing reaches the handler the host
// set to none, and nothing reaches the controller after it went (a sanitizer
// build catches the latter). A second instance's restart, told on the same
// thread after everything the first had left there, shows that all of it ran.
TEST (Vst3Session, AnInstanceTornDownWithARestartPendingOrBeingToldTellsTheDroppedHandlerNothing)
{
    TempHome home;

    const auto tornDownPending = [] (Vst3InterfaceHost& a)
    {
        a.chooseProgram (vocals);
        a.dropController();
    };
    // What a restart's call waits on or signals is the call's own: the
    // case's frame may end while the plug-in's thread still wakes from it.
    const auto tornDownWithinTheRestart = [] (Vst3InterfaceHost& a)
    {
        const auto torn = std::make_shared<juce::WaitableEvent>();
        a.duringNextRestart (
            [&a, torn]
            {
                a.chooseProgram (drums); // more for the plug-in to tell
                a.dropController();
                torn->signal();
            });
        a.chooseProgram (vocals);
        EXPECT_TRUE (torn->wait (30000)) << "the restart never came";
    };
    const auto handlerDroppedOnTheHostsThreadWhileTheRestartWaits = [] (Vst3InterfaceHost& a)
    {
        const auto inFlight = std::make_shared<juce::WaitableEvent>(), goOn = std::make_shared<juce::WaitableEvent>();
        a.duringNextRestart (
            [inFlight, goOn]
            {
                inFlight->signal();
                goOn->wait (30000);
            });
        a.chooseProgram (vocals);
        EXPECT_TRUE (inFlight->wait (30000)) << "the restart never came";
        a.chooseProgram (drums); // more for the plug-in to tell
        a.dropHandler();
        goOn->signal();
    };

    const struct
    {
        const char* what;
        std::function<void (Vst3InterfaceHost&)> tearDown;
    } cases[] = {
        { "released with a restart pending", tornDownPending },
        { "released from within the restart being told", tornDownWithinTheRestart },
        { "the handler dropped on the host's thread while the restart is being told",
          handlerDroppedOnTheHostsThreadWhileTheRestartWaits },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3InterfaceHost a, b;
        ASSERT_EQ (a.error(), "");
        ASSERT_EQ (b.error(), "");
        c.tearDown (a);

        b.chooseProgram (drums);
        ASSERT_TRUE (b.awaitTold ("restart values", 30000));
        for (const auto& told : a.takeTold())
            EXPECT_FALSE (told.contains ("after the handler was dropped")) << told;
    }
}

// A host's handler throws from its restartComponent, as no host may through
// the VST3 interfaces. The plug-in tells restarts from JUCE's message thread,
// which every instance of the module shares: the exception ended that thread
// with the job it left, and with it every later restart of every instance,
// and each teardown then waited for the thread for good. The call ends at
// the plug-in's side instead, as not done.
TEST (Vst3Session, AHostThatThrowsFromARestartLeavesTheModulesOtherRestartsAndTeardownsAlone)
{
    TempHome home;
    Vst3InterfaceHost a, b;
    ASSERT_EQ (a.error(), "");
    ASSERT_EQ (b.error(), "");

    a.throwFrom (Vst3InterfaceHost::HandlerCall::restartComponent, true);
    a.chooseProgram (vocals);
    ASSERT_TRUE (a.awaitTold ("restart values", 30000)) << "the throwing host was never told";
    a.takeTold();

    b.chooseProgram (drums);
    EXPECT_TRUE (b.awaitTold ("restart values", 30000)) << "the other instance's restart never came";
    a.chooseProgram (drums);
    EXPECT_TRUE (a.awaitTold ("restart values", 30000)) << "the throwing host's next restart never came";

    // Both teardowns take the message thread's lock; a hung one ends the
    // process with its message (Vst3InterfaceHost's bound).
    a.dropController();
    b.dropController();
}

// A host's handler throws from addRef, release or queryInterface, as no host
// may through the VST3 interfaces. The controller takes, asks and lets go of
// the handler through the same boundary as every other call of it: the
// exception ends there, nothing leaves the host's call, the host is still
// told what changes, and the plug-in's references of the handler come out
// even, none let go of that it did not take. The SDK's controller took its
// own reference and asked for the second interface directly: the exception
// left the host's setComponentHandler, and after a throwing addRef its
// terminate let go of a reference it never had (the host's own).
TEST (Vst3Session, AHostsHandlerThatThrowsFromItsReferencesOrQueriesKeepsThemEven)
{
    TempHome home;
    using Call = Vst3InterfaceHost::HandlerCall;
    const struct
    {
        const char* what;
        std::vector<Call> throwing;
    } cases[] = {
        { "addRef", { Call::addRef } },
        { "release", { Call::release } },
        { "queryInterface", { Call::queryInterface } },
        { "all three", { Call::addRef, Call::release, Call::queryInterface } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3InterfaceHost host;
        ASSERT_EQ (host.error(), "");
        host.dropHandler();
        for (const auto call : c.throwing)
            host.throwFrom (call, true);

        EXPECT_NO_THROW (host.setHandlerAgain());
        host.chooseProgram (vocals);
        EXPECT_TRUE (host.awaitTold ("restart values", 30000)) << "the host never heard of the program's values";
        EXPECT_NO_THROW (host.dropController());

        for (const auto call : c.throwing)
            host.throwFrom (call, false);
        EXPECT_EQ (host.awaitHandlerReferencesLetGo (30000), 0) << "references the plug-in holds after the teardown";
        EXPECT_FALSE (host.letGoOfAHandlerReferenceNotTaken());
    }
}
