/*
 * Turns stored text into a version or a time and measures how old a time is. Both readers validate
 * what the store returned, and unusable text becomes an empty string or 0. ageAt then treats 0 as
 * no time, so callers need no separate error path.
 */
#include "UpdateRecord.h"

#include "ProductVersion.h"

#include <cstdint>
#include <limits>

namespace
{
const char* const section = "last_update_check";
constexpr juce::int64 dayMs = 86400000;
} // namespace

juce::String UpdateRecord::readVersion (UberParamManager& store)
{
    juce::String stored;
    store.getConfigValue (section, "version", stored);
    return ProductVersion::isDottedVersion (stored) ? stored : juce::String();
}

juce::int64 UpdateRecord::readTime (UberParamManager& store, const char* key)
{
    juce::String stored;
    store.getConfigValue (section, key, stored);
    return parseTime (stored);
}

juce::int64 UpdateRecord::parseTime (const juce::String& text) noexcept
{
    constexpr int maxDigits = 19;
    constexpr auto largest = (std::uint64_t)std::numeric_limits<juce::int64>::max();

    const auto digits = text.trim();
    // Leading zeros count towards the length, so a 20-digit text is refused whatever its value.
    if (digits.isEmpty() || digits.length() > maxDigits)
        return 0;

    // At most 19 digits: the sum fits an unsigned 64-bit number.
    std::uint64_t value = 0;
    for (auto p = digits.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (std::uint64_t) (c - '0');
    }

    // 9223372036854775807 is still accepted; one more gives 0 instead of a negative time.
    return value <= largest ? (juce::int64)value : 0;
}

std::optional<juce::int64> UpdateRecord::ageAt (juce::int64 stamp, juce::int64 now) noexcept
{
    // Both at least 0 here, so the difference cannot overflow.
    if (stamp <= 0 || now < stamp)
        return std::nullopt;
    return now - stamp;
}

bool UpdateRecord::isWithinADayBefore (juce::int64 stamp, juce::int64 now) noexcept
{
    const auto age = ageAt (stamp, now);
    // The first test asks whether an age exists, not whether it is nonzero: a stamp equal to now
    // has age 0 and counts. Exactly 86400000 counts too.
    return age && *age <= dayMs;
}
