#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <set>
#include <vector>

/**
    The undo history of one plug-in instance (UberParamManager::UndoInfo): a
    ring of entries, each saying how to return to the state from before one
    action. With `size` slots it holds at most size - 1 entries; the entries
    from `start` up to `position` can be undone, those from `position` up to
    `end` redone.

    Owned by the locked parameter front, whose lock guards every operation;
    only canUndo() and canRedo() are read without it (the three positions are
    atomic words for that). Pushing, gluing and the XML functions allocate;
    they run on the message thread or the host's state thread.

    The millisecond clock that stamps entries and decides the gluing windows
    is process-wide and can be replaced (tests inject one); it defaults to
    juce::Time::getMillisecondCounter.
*/
class UndoInfo
{
public:
    using StringMap = std::map<juce::String, juce::String>;
    using Clock = juce::uint32 (*)();

    /** Operation codes of an entry. */
    enum Op
    {
        opEmpty = 0,
        opChangeParameter = 1,
        opChangePreset = 2,
        opResetPreset = 3,
        opSetAB = 4,
        opCopyAB = 5,
        opCopyBA = 6,
        opRenamePreset = 7,
        opChangeParameters = 8,
        opChangeStringParameters = 9,
        opRemoveDynamicBand = 10,
        opRestoreDynamicBand = 11
    };

    /** One record; it owns its containers. */
    class UndoEntry
    {
    public:
        UndoEntry();
        UndoEntry (const UndoEntry&) = default;
        UndoEntry& operator= (const UndoEntry&) = default;
        ~UndoEntry();

        /** Empties every field except the name and stamps the entry now. */
        void reset();

        /** The gluing rule applied to this entry, leaving its time stamp alone. */
        void glueParameterChange (int index, float value);

        juce::String name;
        int param_index = 0;
        float param_value = 0.0f;
        std::vector<double> values;
        int preset_index = 0;
        bool is_b = false;
        bool ab_linked = false;
        std::map<int, float> param_values;
        StringMap string_values;
        int op = opEmpty;
        juce::uint32 timestamp = 0;
    };

    //==============================================================================
    UndoInfo (int numParams, int size);
    ~UndoInfo();

    /** The process-wide clock used for time stamps; nullptr restores the default. */
    static void setClock (Clock newClock) noexcept;
    static juce::uint32 now() noexcept;

    /** Number of presets a stored change-preset entry may name; entries
        naming another are dropped when read. Negative: no check. */
    void setNumPresets (int numPresets) noexcept { num_presets = numPresets; }

    /** Whether stored entries may name band-coded parameter indices (10000 to
        19999) and dynamic bands; in a product without bands such entries
        would reach a placeholder parameter and are dropped when read. */
    void setBandsAllowed (bool allowed) noexcept { bands_allowed = allowed; }

    /** The names of the parameters (internal, legacy and display names). A
        stored entry with string texts under one of these names is dropped
        when read: saved with the state, such a text would take the place of
        that parameter's value. */
    void setParameterNames (std::set<juce::String> names) { reserved_names = std::move (names); }

    //==============================================================================
    void pushUndoEntry (const UndoEntry& entry);
    void pushChangeParameter (int index, float value);
    void pushChangePreset (int preset);
    void pushResetPreset (const juce::String& name, const double* values, const StringMap& strings);
    void pushSetAB (bool isB);
    void pushCopyAB (const double* values, const StringMap& strings, bool linked);
    void pushCopyBA (const double* values, const StringMap& strings, bool linked);
    void pushRenamePreset (const juce::String& name);
    void pushChangeStringParameters (const StringMap& strings);
    void pushChangeStringParameter (juce::String name, juce::String text);

    /** Removes the newest entry (used right after a push). */
    void popUndoEntry();

    /** Stamps the newest undoable entry now; false when there is none. */
    bool touchUndoEntry();

    /** Glues a parameter's value into the newest undoable entry; false when there is none. */
    bool glueChangeParameter (int index, float value);

    /** Glues previous string texts into the newest undoable entry; false when there is none. */
    bool glueChangeStringParameters (const StringMap& previous);

    bool canUndo() const noexcept
    {
        return position.load (std::memory_order_relaxed) != start.load (std::memory_order_relaxed);
    }
    bool canRedo() const noexcept
    {
        return position.load (std::memory_order_relaxed) != end.load (std::memory_order_relaxed);
    }

    int getUndoItemsCount() const noexcept;
    int getRedoItemsCount() const noexcept;

    /** The i-th undoable entry counted back from the position (0 = newest);
        an i out of range gives the entry for 0. */
    UndoEntry getUndoItem (int i) const;

    /** The i-th redoable entry counted forward (0 = next); out of range gives 0's. */
    UndoEntry getRedoItem (int i) const;

    /** The newest undoable entry itself; only valid while canUndo(). */
    UndoEntry& newestUndoEntry() noexcept;

    bool peekUndoEntry (UndoEntry& out) const;
    bool peekRedoEntry (UndoEntry& out) const;

    /** Moves the position one step back (forward) and stores e in the slot passed over. */
    bool applyUndo (const UndoEntry& e);
    bool applyRedo (const UndoEntry& e);

    /** Drops what concerns a deleted preset; returns the preset to select. */
    int erradicatePresetFromHistory (int preset);

    /** The same for a preset deleted while `current` is the current one: the
        history is read back from `current`, and when that is not the deleted
        preset it stays current, so no step is dropped for the move to the
        returned preset. */
    int erradicatePresetFromHistory (int preset, int current);

    /** Adds the "undo" child to state. */
    void saveToXml (juce::XmlElement& state) const;

    /** Reads the "undo" child of state behind the current position. Entries
        that could not be applied safely (wrong value count, an index out of
        range, a non-finite value, an absurd pair count, a band in a product
        without bands, a string text named like a parameter) are dropped;
        normalized values are clamped to 0..1. The position comes back as it
        was saved, also when nothing was left to undo. */
    void loadFromXml (const juce::XmlElement& state);

    int getSize() const noexcept { return size; }
    int getNumParams() const noexcept { return num_params; }

private:
    int next (int i) const noexcept { return (i + 1) % size; }
    int prev (int i) const noexcept { return (i + size - 1) % size; }

    /** Reads one "ui" element; false when the entry must be dropped. */
    bool readEntry (const juce::XmlElement& ui, UndoEntry& entry) const;

    static juce::uint32 defaultClock();

    std::vector<UndoEntry> entries;
    int size = 0;
    int num_params = 0;
    int num_presets = -1;
    bool bands_allowed = true;
    std::set<juce::String> reserved_names;
    std::atomic<int> end{0};
    std::atomic<int> position{0};
    std::atomic<int> start{0};
    static std::atomic<Clock> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoInfo)
};
