#include "WriteReport.h"

std::atomic<std::uint64_t> WriteReport::sequence{0};

bool WriteReport::record (const ConfigFileWriter::Outcome& outcome, Action action)
{
    if (outcome.ok())
        return true;

    const juce::ScopedLock sl (lock);
    last = {outcome, action, ++sequence};
    return false;
}

WriteReport::Failure WriteReport::lastFailure() const
{
    const juce::ScopedLock sl (lock);
    return last;
}
