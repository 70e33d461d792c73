#pragma once

/**
    What the VST3 client asks the processor about its programs beyond JUCE's
    AudioProcessor. A header of its own, without JUCE: the client's translation
    unit includes it before it includes JUCE with the client's own settings.

    Host message thread; not on the audio thread.
*/
class HostPrograms
{
public:
    virtual ~HostPrograms() = default;

    /** The live state is the current program as it is stored: a host may take
        it as that program loaded (again). A host takes a changed program list
        so, and applies that program over the state it restored when the
        session next loads: told while the live state was edited, it loses the
        edit. */
    virtual bool isLiveStateItsProgram() const = 0;

    /** The host restored the controller's half of a state (its copy of the
        processor's values): a restore all the same, so the host's setting of
        the current program within its burst of calls around it keeps the
        live values (UberParamManager::selectPresetFromHost). */
    virtual void noteStateRestoredByHost() = 0;
};
