#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class UberParamManager;

/**
    Carries parameter changes from the parameter model to the editor's controls.

    Once per editor tick (checkForUpdates) it looks at the parameters it
    watches; each one marked changed for the editor since the previous tick is
    reported to every listener, in the order they registered, with its latest
    logical value and the change sources collected since (UberParamManager's
    FROM_UI, FROM_HOST, ... flags ORed together). Several changes between two
    ticks are reported once.

    No change is lost or parted from its source: the parameter model writes
    a value, its editor mark and its source under the front's lock, and the
    poll takes the mark, the source word and the value of a marked parameter
    under that lock too (the listeners are called after it), so a change that
    lands later is reported whole on the next tick.

    Owned by the editor; the parameter front and the listeners are not owned.
    Message thread only; a poll that finds nothing changed costs one bit test
    per watched parameter, takes no lock and allocates nothing.
*/
class BD_UI_State
{
public:
    /** Told about each watched parameter that changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void uiStateChanged (int index, double value, unsigned flags) = 0;
    };

    /** Polls nothing while `manager` is null. */
    explicit BD_UI_State (UberParamManager* manager) : paramManager (manager) {}
    ~BD_UI_State() = default;

    /** Appends a parameter index to poll; an index already watched is ignored. */
    void addWatchedIndex (int index);

    /** Registers a listener after those already there; a second add does nothing. */
    void addListener (Listener* listener);

    /** Unregisters a listener; safe from inside its own callback. */
    void removeListener (Listener* listener);

    int getNumListeners() const noexcept { return (int) listeners.size(); }

    /** One poll (see the class notes). */
    void checkForUpdates();

private:
    UberParamManager* paramManager = nullptr;
    juce::Array<int> watchedIndices;

    // JUCE 7's ListenerList calls the newest listener first; the panel must hear
    // of a change before the editor, so the order is kept here.
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_UI_State)
};
