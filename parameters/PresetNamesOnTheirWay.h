#pragma once

#include <juce_core/juce_core.h>

/**
    The names of user presets on their way to a configuration file: asked for
    (a new preset, or a preset renamed as it is stored) and not yet written,
    nor refused. From the click that asks for one until its write's outcome
    is in the front's table, such a name counts as taken, by the instance
    that asked and by every other instance of the process that stores its
    presets in the same file: a second "Save As New" under it is refused as a
    stored name is, rather than stored beside it once both writes have run.
    Instances in other processes do not see it (they see the name once it is
    in the file).

    One process-wide set per file, kept as long as a Hold: the write holds
    its name while it waits on the file write queue, and lets it go when its
    outcome is taken (or when it is dropped unfinished, its instance gone).
    Any thread but the audio thread (allocates); a mutex of its own, taken
    last, around a few comparisons only.
*/
class PresetNamesOnTheirWay
{
public:
    /** One name held on its way to one file; let go when released or destroyed. */
    class Hold
    {
    public:
        Hold() = default;
        Hold (Hold&& other) noexcept;
        Hold& operator= (Hold&& other) noexcept;
        ~Hold();

        /** Whether a name is held. */
        bool isHeld() const noexcept { return held; }

        /** Lets the name go now (nothing when none is held). */
        void release();

    private:
        friend class PresetNamesOnTheirWay;
        Hold (const juce::String& filePath, const juce::String& presetName);

        juce::String path, name;
        bool held = false;

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;
    };

    /** Holds name for the file at filePath, unless a name equal to it
        ignoring case is held already: an empty Hold then. */
    static Hold tryHold (const juce::String& filePath, const juce::String& name);

    /** Whether name is held for the file at filePath (ignoring case, or not). */
    static bool isHeld (const juce::String& filePath, const juce::String& name, bool ignoreCase);
};
