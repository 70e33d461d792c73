// The built Solvrin.vst3 in a session as a DAW saves and opens it, driven
// through the VST3 interfaces by a host that plays what the plug-in reports
// as edits into its next audio block (Vst3InterfaceHost).

#include <gtest/gtest.h>

#include "Vst3InterfaceHost.h"
#include "support/TempHome.h"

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
