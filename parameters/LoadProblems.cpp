#include "LoadProblems.h"

#include "NeverDestroyed.h"

#include <algorithm>
#include <vector>

namespace
{
struct Entry
{
    LoadProblems::Problem problem;
    ConfigFileReader::Stamp stamp; ///< of what its reader read
    bool told = false;
};

struct Registry
{
    juce::CriticalSection lock;
    std::vector<Entry> entries;
};

/** Never destroyed: the configuration store's readers note here also in a
    teardown at exit, after the module's statics have gone. */
NeverDestroyed<Registry> theRegistry;

Registry& registry()
{
    return theRegistry.value;
}

/** As the module goes (unloaded, or the process ending): the entries are
    let go of, the registry stays usable. */
struct LetGoAsTheModuleGoes
{
    ~LetGoAsTheModuleGoes()
    {
        const juce::ScopedLock sl (theRegistry.value.lock);
        std::vector<Entry>().swap (theRegistry.value.entries);
    }
};

const LetGoAsTheModuleGoes letGoAsTheModuleGoes {};
} // namespace

void LoadProblems::noteUnreadable (const ConfigFileWriter::Outcome& refusal, const ConfigFileReader::Stamp& stamp)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    Problem problem;
    problem.file = refusal.file;
    problem.reason = ConfigFileWriter::unusableReason (refusal);
    problem.readFailed = refusal.fault == ConfigFileWriter::Fault::readFailed;

    for (auto& e : r.entries)
    {
        if (e.problem.file != refusal.file || e.problem.wasSetAside())
            continue;

        // The same file as it was read before, for the same reason: told already
        // or waiting to be.
        if (e.stamp == stamp && e.problem.reason == problem.reason)
            return;

        e = {problem, stamp, false};
        return;
    }

    r.entries.push_back ({problem, stamp, false});
}

void LoadProblems::noteSetAside (const ConfigFileWriter::Outcome& refusal, const juce::String& contentFault,
                                 const juce::File& keptAs)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    // What stood at the name is gone: nothing is left to tell of it but this.
    noteLoaded (refusal.file);
    Problem problem;
    problem.file = refusal.file;
    problem.reason = ConfigFileWriter::unusableReason (refusal);
    problem.keptAs = keptAs;
    problem.contentFault = contentFault;
    r.entries.push_back ({problem, {}, false});
}

void LoadProblems::noteLoaded (const juce::File& file)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    r.entries.erase (std::remove_if (r.entries.begin(), r.entries.end(),
                                     [&] (const Entry& e)
                                     {
                                         return e.problem.file == file && !e.problem.wasSetAside()
                                                && (e.told || !e.problem.readFailed);
                                     }),
                     r.entries.end());
}

bool LoadProblems::isUnreadable (const juce::File& file)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    return std::any_of (r.entries.begin(), r.entries.end(),
                        [&] (const Entry& e) { return e.problem.file == file && !e.problem.wasSetAside(); });
}

bool LoadProblems::hasUntold()
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    return std::any_of (r.entries.begin(), r.entries.end(), [] (const Entry& e) { return !e.told; });
}

std::optional<LoadProblems::Problem> LoadProblems::takeUntold()
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    for (auto it = r.entries.begin(); it != r.entries.end(); ++it)
    {
        if (it->told)
            continue;

        auto problem = it->problem;

        // A set-aside is told once and then done with; an unreadable file
        // stays noted while it stays so.
        if (problem.wasSetAside())
            r.entries.erase (it);
        else
            it->told = true;

        return problem;
    }

    return std::nullopt;
}
