#pragma once

#include "ConfigFileWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/**
    What one plug-in instance's writes of its files came to: the newest
    failure, for the editor to tell the user. Each failure gets a number from
    one process-wide sequence, so an editor that looks at several reports
    (the configuration store's and the shared preferences') knows which
    failure is the newest and which it has told already.

    Written on the message thread, on the thread that builds a processor and
    (the update check) on the URL thread; a lock of its own. Not for the
    audio thread.
*/
class WriteReport
{
public:
    /** What the user was doing when a write failed. */
    enum class Action
    {
        setting,         ///< a setting (scale, theme, shortcuts, preferences, ...)
        presetCreate,    ///< "Save As New Global User Preset..."
        presetOverwrite, ///< "Overwrite/Rename Selected User Preset..."
        defaultSave,     ///< "Save As Default State"
        presetDelete,    ///< "Delete Selected User Preset"
        defaultRevert    ///< "Revert Default State To Factory Setting"
    };

    struct Failure
    {
        ConfigFileWriter::Outcome outcome;
        Action action = Action::setting;
        std::uint64_t sequence = 0; ///< 0: no failure yet
    };

    /** Records a failed outcome (a successful one changes nothing); returns outcome.ok(). */
    bool record (const ConfigFileWriter::Outcome& outcome, Action action);

    /** The newest failure recorded here; sequence 0 when there was none. */
    Failure lastFailure() const;

    /** The newest failure of the process so far: an editor starts telling
        failures after this one. */
    static std::uint64_t currentSequence() noexcept { return sequence.load(); }

private:
    juce::CriticalSection lock;
    Failure last;

    static std::atomic<std::uint64_t> sequence;
};
