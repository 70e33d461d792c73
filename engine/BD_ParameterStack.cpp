/*
 * Applies parameter writes as jumps or linear ramps and records what changed. set and copyFrom put
 * ramping entries on the active list, and smoothAll moves just those entries, once per interval,
 * until they meet their targets. An entry's smoothing flag, the active list and anySmoothing
 * describe the same state and must change together. The counters let the owner see cheaply that
 * something changed, until clearChanges resets them.
 */
#include "BD_ParameterStack.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float tolerance = 1.0e-6f;
    constexpr double toleranceD = 1.0e-6;

    /** Samples a ramp of smoothingMs lasts at the entry's rate; 0 when it cannot ramp. */
    float rampLength (const BD_Parameter& e) noexcept
    {
        if (e.smoothingMs <= 0 || e.processingRate <= 0.0f || e.smoothingInterval < 1)
            return 0.0f;
        // 20 ms at 48000 Hz gives 960 samples.
        return (float) e.smoothingMs / 1000.0f * e.processingRate;
    }
}

BD_ParameterStack::BD_ParameterStack() = default;
BD_ParameterStack::~BD_ParameterStack() = default;

BD_ParameterStack::BD_ParameterStack (const BD_ParameterStack& other)
    : entries (other.entries),
      totalChanges (other.totalChanges),
      categoryChanges (other.categoryChanges),
      processingRate (other.processingRate),
      activeList (other.activeList),
      anySmoothing (other.anySmoothing),
      sampleCounter (other.sampleCounter),
      smoothingInterval (other.smoothingInterval)
{
    reserveActiveList();
}

BD_ParameterStack& BD_ParameterStack::operator= (const BD_ParameterStack& other)
{
    if (this != &other)
    {
        entries = other.entries;
        totalChanges = other.totalChanges;
        categoryChanges = other.categoryChanges;
        processingRate = other.processingRate;
        activeList = other.activeList;
        anySmoothing = other.anySmoothing;
        sampleCounter = other.sampleCounter;
        smoothingInterval = other.smoothingInterval;
        reserveActiveList();
    }
    return *this;
}

void BD_ParameterStack::reserveActiveList()
{
    // A copied vector's capacity is only its size; the list must be able to
    // take every entry without growing once the stack is in use.
    activeList.reserve (entries.size());
}

void BD_ParameterStack::countChange (const BD_Parameter& e) noexcept
{
    ++totalChanges;
    // A category outside 0 to 3 counts in the total alone, which keeps the array access in range.
    if (e.category >= 0 && e.category < numCategories)
        ++categoryChanges[(size_t) e.category];
}

void BD_ParameterStack::removeFromActiveList (int index) noexcept
{
    activeList.erase (std::remove (activeList.begin(), activeList.end(), index), activeList.end());
    anySmoothing = ! activeList.empty();
}

void BD_ParameterStack::addToActiveList (int index)
{
    // Listing an index at most once keeps the list within its reserved room, so push_back does not
    // allocate inside the noexcept set.
    if (std::find (activeList.begin(), activeList.end(), index) == activeList.end())
        activeList.push_back (index);
    anySmoothing = true;
}

void BD_ParameterStack::addParameter (const BD_Parameter& p)
{
    if (p.index < 0)
        return;

    if ((size_t) p.index >= entries.size())
    {
        // Adding index 5 to an empty table also creates entries 0 to 4, with default contents and
        // index -1.
        entries.resize ((size_t) p.index + 1);
        reserveActiveList();
    }

    auto& e = entries[(size_t) p.index];
    e = p;
    e.changed = true;
    countChange (e);
}

void BD_ParameterStack::set (int index, float v, bool smoothed) noexcept
{
    if (index < 0 || index >= (int) entries.size())
        return;

    auto& e = entries[(size_t) index];
    const bool valueEqual = std::abs (e.value - v) < tolerance;
    const bool targetEqual = std::abs (e.target - v) < tolerance;

    if (valueEqual && targetEqual)
        return;

    auto jump = [&]
    {
        e.changed = true;
        e.value = v;
        e.target = v;
        if (e.smoothing)
        {
            e.smoothing = false;
            removeFromActiveList (index);
        }
        countChange (e);
    };

    // Writing the current value while a ramp heads elsewhere also lands here: the ramp stops and
    // the entry stays at v.
    if (valueEqual || ! smoothed)
    {
        jump();
        return;
    }

    if (std::abs ((double) v - (double) e.target) < toleranceD)
    {
        // A ramp already heads for v.
        countChange (e);
        return;
    }

    const float n = rampLength (e);
    if (n <= 0.0f)
    {
        // No smoothing time (or no usable rate): the change applies at once.
        e.target = v;
        jump();
        return;
    }

    e.target = v;
    // The step is per tick, not per sample: 0 to 1 with n = 960 and an interval of 96 takes steps
    // of 0.1. A new target in mid-ramp gets the full smoothing time again, counted from the
    // current value.
    e.step = (v - e.value) / (n / (float) e.smoothingInterval);
    e.changed = true;
    if (! e.smoothing)
    {
        e.smoothing = true;
        addToActiveList (index);
    }
    countChange (e);
}

void BD_ParameterStack::smoothAll() noexcept
{
    if (! anySmoothing)
        return;

    if (++sampleCounter < smoothingInterval)
        return;

    sampleCounter = 0;
    bool moved = false;

    // Runs backwards because erase shifts only the positions behind pos, which were already
    // visited.
    for (int pos = (int) activeList.size() - 1; pos >= 0; --pos)
    {
        auto& e = entries[(size_t) activeList[(size_t) pos]];

        if (e.rampEnded)
        {
            e.changed = false;
            e.rampEnded = false;
        }

        // An entry leaves the list one tick after it arrives, so the tick that reaches the target
        // still counts as a move.
        if (e.smoothing && e.value == e.target)
        {
            e.smoothing = false;
            e.rampEnded = true;
            activeList.erase (activeList.begin() + pos);
        }
        else if (e.smoothing)
        {
            float next = e.value + e.step;
            // Clamped to the exact target, since summed steps may miss it and the equality test
            // above would then not end the ramp.
            if ((e.step > 0.0f && next >= e.target) || (e.step < 0.0f && next <= e.target))
                next = e.target;
            e.value = next;
            e.changed = true;
            moved = true;
        }
        else
        {
            // Drops an index whose entry no longer ramps, as when addParameter replaced it in
            // mid-ramp.
            activeList.erase (activeList.begin() + pos);
        }
    }

    anySmoothing = ! activeList.empty();
    if (moved)
        ++totalChanges;
}

void BD_ParameterStack::copyFrom (const BD_ParameterStack& source)
{
    if (entries.empty())
    {
        *this = source;
        return;
    }

    const size_t common = std::min (entries.size(), source.entries.size());
    for (size_t k = 0; k < common; ++k)
    {
        auto& e = entries[k];
        const auto& s = source.entries[k];

        // Information entries keep this stack's own values.
        if (e.category == 3)
            continue;

        const bool differs = std::abs (e.value - s.value) >= tolerance || std::abs (e.target - s.target) >= tolerance;
        // An equal entry that the source marks as changed is still taken over and counted.
        if (! differs && ! s.changed)
            continue;

        e.changed = true;
        e.value = s.value;
        e.target = s.target;

        if (e.smoothingMs > 0 && std::abs (s.value - s.target) > tolerance)
        {
            // What is left of the source's ramp is spread over this entry's own full smoothing
            // time.
            const float n = rampLength (e);
            e.step = n > 0.0f ? (s.target - s.value) / (n / (float) e.smoothingInterval) : 0.0f;
            if (! e.smoothing)
            {
                e.smoothing = true;
                addToActiveList ((int) k);
            }
        }
        else if (e.smoothing)
        {
            e.smoothing = false;
            removeFromActiveList ((int) k);
        }

        countChange (e);
    }
}

void BD_ParameterStack::clearChanges() noexcept
{
    if (totalChanges == 0)
        return;

    // A ramping entry keeps its mark, because smoothAll would set it again only at the next tick.
    for (auto& e : entries)
        if (e.changed && ! e.smoothing && ! e.rampEnded)
            e.changed = false;

    totalChanges = 0;
    categoryChanges.fill (0);
}

void BD_ParameterStack::setProcessingRate (float rate) noexcept
{
    processingRate = rate;
    // About 2 ms of samples: 44100 Hz gives 88, and rates below 1000 Hz give 1, so the interval
    // never reaches 0. Call this after addParameter, which leaves an entry with the rate and
    // interval it brought along.
    const int interval = std::max (1, (int) ((rate + rate) / 1000.0f));
    smoothingInterval = interval;

    for (auto& e : entries)
    {
        e.smoothingInterval = interval;
        e.processingRate = rate;
        const float n = (float) e.smoothingMs / 1000.0f * rate;
        // A running ramp gets a new step from its remaining distance: 0.5 left, 20 ms and 48000 Hz
        // give 0.05 per tick.
        e.step = (rate > 0.0f && e.smoothingMs > 0 && n > 0.0f) ? (e.target - e.value) / (n / (float) interval) : 0.0f;
    }
}
