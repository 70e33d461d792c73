#pragma once

#include "ConfigFileWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

/**
    What one plug-in instance's writes of its files came to: the newest
    failure, and the failures no editor has shown yet, for the editor to tell
    the user. Each failure gets a number from one process-wide sequence, so an
    editor that looks at several reports (the configuration store's and the
    shared preferences') tells them in the order they happened.

    A failure stays untold, with the instance, until an editor shows it: one
    that happened while no editor was open (the processor's own construction,
    a host's doing) is shown by the next editor that opens. The same trouble
    again (same action, fault and file) is one report, the newest.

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
        std::uint64_t sequence = 0; ///< 0: no failure

        /** The same trouble: same action, fault and file, in the file (not on
            the disk) or not. */
        bool isSameAs (const Failure& other) const noexcept
        {
            return action == other.action && outcome.fault == other.outcome.fault && outcome.file == other.outcome.file
                   && outcome.notOnDisk == other.outcome.notOnDisk;
        }

        /** A write refused because what stands at the file's name cannot be used. */
        bool isRefusalOfUnreadableFile() const noexcept { return outcome.isRefusalOfUnusableFile(); }
    };

    /** Records an outcome that is not stored (a successful one changes
        nothing), also one the file holds but the disk may not
        (ConfigFileWriter::Outcome::notOnDisk); returns outcome.ok(). */
    bool record (const ConfigFileWriter::Outcome& outcome, Action action);

    /** The newest failure recorded here; sequence 0 when there was none. */
    Failure lastFailure() const;

    /** The oldest failure recorded here that no editor has shown; sequence 0 when there is none. */
    Failure oldestUntold() const;

    /** Marks as told (shown, or spoken for by another notice) every untold failure that `told` accepts. */
    void markTold (const std::function<bool (const Failure&)>& told);

private:
    /** More untold troubles than this, all different, drop the oldest. */
    static constexpr size_t maxUntold = 16;

    juce::CriticalSection lock;
    Failure last;
    std::vector<Failure> untold; ///< oldest first

    static std::atomic<std::uint64_t> sequence;
};
