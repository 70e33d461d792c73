/*
 * Keeps a list of held names per file path, all under one mutex. tryHold adds a name and returns
 * the Hold that answers for it; releasing or destroying that Hold takes the name out again, and
 * moving it hands this duty on. isHeld only looks.
 */
#include "PresetNamesOnTheirWay.h"

#include "NeverDestroyed.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
struct Names
{
    std::mutex mutex;
    std::map<juce::String, std::vector<juce::String>> byFile;
};

/** Never destroyed: a write dropped from the queue as the module goes may
    let its name go after this module's statics have gone. Empty (nothing on
    the heap) whenever no name is on its way. */
NeverDestroyed<Names> theNames;

Names& names()
{
    return theNames.value;
}

bool alike (const juce::String& a, const juce::String& b, bool ignoreCase)
{
    return ignoreCase ? a.equalsIgnoreCase (b) : a == b;
}
} // namespace

//==============================================================================
PresetNamesOnTheirWay::Hold::Hold (const juce::String& filePath, const juce::String& presetName)
    : path (filePath), name (presetName), held (true)
{
}

// Clearing the source's flag keeps its destructor from removing the name this object now answers
// for.
PresetNamesOnTheirWay::Hold::Hold (Hold&& other) noexcept
    : path (std::move (other.path)), name (std::move (other.name)), held (std::exchange (other.held, false))
{
}

PresetNamesOnTheirWay::Hold& PresetNamesOnTheirWay::Hold::operator= (Hold&& other) noexcept
{
    if (this != &other)
    {
        // The name held so far must go before path and name are overwritten, or nothing could
        // remove it later.
        release();
        path = std::move (other.path);
        name = std::move (other.name);
        held = std::exchange (other.held, false);
    }

    return *this;
}

PresetNamesOnTheirWay::Hold::~Hold()
{
    release();
}

void PresetNamesOnTheirWay::Hold::release()
{
    // A second release, or the destructor after one, stops here.
    if (!std::exchange (held, false))
        return;

    auto& all = names();
    const std::lock_guard<std::mutex> lock (all.mutex);
    auto file = all.byFile.find (path);

    if (file == all.byFile.end())
        return;

    auto& list = file->second;

    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (*it == name)
        {
            list.erase (it);
            break;
        }
    }

    // Dropping the empty list leaves no entry behind for a file without held names.
    if (list.empty())
        all.byFile.erase (file);
}

//==============================================================================
PresetNamesOnTheirWay::Hold PresetNamesOnTheirWay::tryHold (const juce::String& filePath, const juce::String& name)
{
    auto& all = names();
    const std::lock_guard<std::mutex> lock (all.mutex);
    // This may create the file's list, which never stays empty: with nothing to clash with, the
    // name is added below.
    auto& list = all.byFile[filePath];

    // Checked and added under one lock, so of two threads asking for "Pad" and "PAD" only one gets
    // it.
    for (const auto& other : list)
        if (alike (other, name, true))
            return {};

    list.push_back (name);
    return Hold (filePath, name);
}

bool PresetNamesOnTheirWay::isHeld (const juce::String& filePath, const juce::String& name, bool ignoreCase)
{
    auto& all = names();
    const std::lock_guard<std::mutex> lock (all.mutex);
    // Uses find, since indexing would add an empty list for each path asked about.
    const auto file = all.byFile.find (filePath);

    if (file != all.byFile.end())
        for (const auto& other : file->second)
            if (alike (other, name, ignoreCase))
                return true;

    return false;
}
