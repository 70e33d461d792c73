#pragma once

#include "UberParamManager.h"

#include <juce_core/juce_core.h>

#include <optional>

/**
    What the product configuration holds of the update check (section
    "last_update_check"), read as far as it can be trusted: the file may have
    been edited by hand or come with an imported local-data package.

    The one reading of the stored reply and times for the editor's lookup, its
    tick and update notice, and both settings views:
    - the version counts only when it is a dotted version, by the same rule
      as the lookup's reply (ProductVersion::isDottedVersion); anything else
      counts as no stored reply;
    - a time counts only as a plain decimal number of milliseconds since 1970
      above 0 that fits 64 bits, and only up to now: a time ahead of now (a
      clock set back, an edited file) tells nothing of when the service last
      answered.

    Reads go through the configuration store's own lock. Message thread (and
    the fetcher's thread while it holds the message-manager lock).
*/
class UpdateRecord
{
public:
    /** The stored reply when it is a dotted version, else empty. */
    static juce::String readVersion (UberParamManager& store);

    /** A time stored under `key` ("time", "last_popup_time"); 0 when missing
        or not a time (parseTime). */
    static juce::int64 readTime (UberParamManager& store, const char* key);

    /** The stored text as a time: a decimal number of 1 to 19 digits (blanks
        around it allowed) that fits 64 bits; 0 for anything else. */
    static juce::int64 parseTime (const juce::String& text) noexcept;

    /** How long before `now` a stored time lies, or nothing for no time (0)
        or one ahead of now. Never overflows. */
    static std::optional<juce::int64> ageAt (juce::int64 stamp, juce::int64 now) noexcept;

    /** Whether a stored time lies within the day up to `now`. */
    static bool isWithinADayBefore (juce::int64 stamp, juce::int64 now) noexcept;
};
