/*
 * Failures wait in a list ordered by their process-wide number until a caller marks them told;
 * successes return before the lock is taken.
 */
#include "WriteReport.h"

#include <algorithm>

std::atomic<std::uint64_t> WriteReport::sequence{0};

bool WriteReport::record (const ConfigFileWriter::Outcome& outcome, Action action)
{
    if (outcome.ok())
        return true;

    const juce::ScopedLock sl (lock);
    last = {outcome, action, ++sequence};

    // A repeated trouble leaves its old place and rejoins at the back under its new number, so the
    // front stays the oldest.
    untold.erase (
        std::remove_if (untold.begin(), untold.end(), [this] (const Failure& f) { return f.isSameAs (last); }),
        untold.end());
    untold.push_back (last);

    if (untold.size() > maxUntold)
        untold.erase (untold.begin());

    return false;
}

WriteReport::Failure WriteReport::lastFailure() const
{
    const juce::ScopedLock sl (lock);
    return last;
}

WriteReport::Failure WriteReport::oldestUntold() const
{
    const juce::ScopedLock sl (lock);
    return untold.empty() ? Failure() : untold.front();
}

void WriteReport::markTold (const std::function<bool (const Failure&)>& told)
{
    const juce::ScopedLock sl (lock);
    // `told` runs under the lock, mid-pass, so it must not call back into record().
    untold.erase (std::remove_if (untold.begin(), untold.end(), told), untold.end());
}
