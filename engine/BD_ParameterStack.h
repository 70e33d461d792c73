#pragma once

#include <array>
#include <string>
#include <vector>

/**
    One entry of the audio side's parameter table.

    Holds the current value, the target of a linear ramp and the change marks the
    algorithm reads. Entries are plain data; the stack owns them.
*/
struct BD_Parameter
{
    int index = -1;
    std::string name;
    int smoothingMs = 0;
    /** 0 ordinary, 1 cross-fade, 2 re-initialisation, 3 information only. */
    int category = 0;
    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    float processingRate = 44100.0f;
    int smoothingInterval = 64;
    bool changed = false;
    bool smoothing = false;
    bool rampEnded = false;
};

/**
    The audio side's parameter table: entries addressed by their index, with
    linear ramps stepped once per smoothing interval and change counters in
    total and per category.

    The engine host owns one main stack that the processor fills and keeps up to
    date; every algorithm instance owns a stack that follows the main one with
    ramps. No lock: every call runs on the thread holding the processor's audio
    callback lock. Only addParameter, copying a stack and a full copyFrom into an
    empty stack allocate: each of them also reserves the active list for every
    entry, since an index is in that list at most once, so set, copyFrom into a
    filled stack and smoothAll never allocate on the audio thread.
*/
class BD_ParameterStack
{
public:
    static constexpr int numCategories = 4;

    BD_ParameterStack();
    ~BD_ParameterStack();
    BD_ParameterStack (const BD_ParameterStack& other);
    BD_ParameterStack& operator= (const BD_ParameterStack& other);

    //==============================================================================
    /** Adds (or replaces) the entry at p.index, growing the table as needed; marks it changed. */
    void addParameter (const BD_Parameter& p);

    /** The one write operation: a jump, or a ramp when smoothed and the entry has a smoothing time. */
    void set (int index, float value, bool smoothed) noexcept;

    /** One smoothing tick; call once per sample before the owner reads the stack. */
    void smoothAll() noexcept;

    /** Full copy into an empty stack, else takes over the source's values and targets. */
    void copyFrom (const BD_ParameterStack& source);

    /** Clears the change records (ramping entries keep their marks). */
    void clearChanges() noexcept;

    /** Sets the processing rate and interval of the stack and every entry, re-deriving the steps. */
    void setProcessingRate (float rate) noexcept;

    //==============================================================================
    /** The entry at index, or nullptr when the index is outside the table. */
    const BD_Parameter* find (int index) const noexcept
    {
        return (index >= 0 && index < (int) entries.size()) ? &entries[(size_t) index] : nullptr;
    }

    /** The entry's value, or fallback when the index is outside the table. */
    float valueOr (int index, float fallback) const noexcept
    {
        const auto* e = find (index);
        return e != nullptr ? e->value : fallback;
    }

    /** Whether the entry exists and carries its changed mark. */
    bool isChanged (int index) const noexcept
    {
        const auto* e = find (index);
        return e != nullptr && e->changed;
    }

    //==============================================================================
    std::vector<BD_Parameter> entries;
    int totalChanges = 0;
    std::array<int, numCategories> categoryChanges {};
    float processingRate = 44100.0f;
    std::vector<int> activeList;
    bool anySmoothing = false;
    int sampleCounter = 0;
    int smoothingInterval = 64;

private:
    void countChange (const BD_Parameter& e) noexcept;
    void removeFromActiveList (int index) noexcept;
    void addToActiveList (int index);
    void reserveActiveList();
};
