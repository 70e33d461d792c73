#pragma once

#include <juce_core/juce_core.h>

/**
    The version rules of the update check: which texts count as a version, and
    how a version reported by the update service compares with the running one.
    Pure functions; any thread.
*/
class ProductVersion
{
public:
    /** Whether `text` is a dotted version: one to eight parts of one to five
        digits each ("1.4.0", "2", "1.4.0.1"), nothing else, no blanks. A reply
        or stored value that is not one is never stored, shown or announced. */
    static bool isDottedVersion (const juce::String& text);

    /** What the editor concludes from a reported version. */
    struct Verdict
    {
        /** The reported version is newer than the running one. */
        bool updateAvailable = false;
        /** The version to show: the reported one when it differs in a compared
            part, else the running one. */
        juce::String latestVersion;
    };

    /** Compares `reported` with `own` part by part, for as many parts as
        `reported` has: the first part that differs decides (a missing or
        non-numeric part counts as 0). When all compared parts are equal the
        running version stays the one shown. A `reported` text that is not a
        dotted version is treated as no answer at all. */
    static Verdict compare (const juce::String& reported, const juce::String& own);
};
