#include "LoadProblems.h"

#include <algorithm>
#include <vector>

namespace
{
struct Entry
{
    juce::File file;
    juce::Time toldTime;
    juce::int64 toldSize = -1; ///< -1: not told yet
};

struct Registry
{
    juce::CriticalSection lock;
    std::vector<Entry> entries;
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

void LoadProblems::noteUnreadable (const juce::File& file)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    for (const auto& e : r.entries)
        if (e.file == file)
            return;

    r.entries.push_back ({file, {}, -1});
}

void LoadProblems::noteLoaded (const juce::File& file)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    r.entries.erase (
        std::remove_if (r.entries.begin(), r.entries.end(), [&] (const Entry& e) { return e.file == file; }),
        r.entries.end());
}

bool LoadProblems::isUnreadable (const juce::File& file)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    for (const auto& e : r.entries)
        if (e.file == file)
            return true;

    return false;
}

juce::File LoadProblems::takeUntold()
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    // A file that has gone since is nothing to tell of any more.
    r.entries.erase (
        std::remove_if (r.entries.begin(), r.entries.end(), [] (const Entry& e) { return !e.file.existsAsFile(); }),
        r.entries.end());

    for (auto& e : r.entries)
    {
        const auto time = e.file.getLastModificationTime();
        const auto size = e.file.getSize();

        if (time == e.toldTime && size == e.toldSize)
            continue;

        e.toldTime = time;
        e.toldSize = size;
        return e.file;
    }

    return {};
}
