#include "OutsideText.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
/** At p (before end): whether a well-formed sequence starts there, and its
    length; when none does, the length of the maximal ill-formed subpart that
    one U+FFFD replaces (at least 1). The ranges are Unicode's table 3-7: the
    second byte's range after E0, ED, F0 and F4 is what keeps out overlong
    forms, surrogates and code points beyond U+10FFFF. */
bool nextSequence (const std::uint8_t* p, const std::uint8_t* end, std::size_t& length) noexcept
{
    const auto lead = *p;
    length = 1;

    if (lead >= 0x01 && lead <= 0x7f)
        return true;

    int continuations = 0;
    std::uint8_t low = 0x80, high = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
    {
        continuations = 1;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        continuations = 2;
        if (lead == 0xe0)
            low = 0xa0; // below: an overlong form
        else if (lead == 0xed)
            high = 0x9f; // above: a surrogate
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        continuations = 3;
        if (lead == 0xf0)
            low = 0x90; // below: an overlong form
        else if (lead == 0xf4)
            high = 0x8f; // above: beyond U+10FFFF
    }
    else
    {
        return false; // zero, a continuation byte without lead, C0, C1, F5..FF
    }

    for (int i = 0; i < continuations; ++i)
    {
        if (p + length == end)
            return false;

        const auto next = p[length];

        if (next < low || next > high)
            return false;

        ++length;
        low = 0x80;
        high = 0xbf;
    }

    return true;
}

const std::uint8_t* asBytes (const char* bytes) noexcept
{
    return reinterpret_cast<const std::uint8_t*> (bytes);
}

/** The bytes as a String, copied as they are (they were checked). */
juce::String copied (const char* bytes, std::size_t numBytes)
{
    return numBytes == 0 ? juce::String() : juce::String::fromUTF8 (bytes, (int)numBytes);
}
} // namespace

//==============================================================================
bool OutsideText::isValid (const char* bytes, std::size_t numBytes) noexcept
{
    if (numBytes == 0)
        return true;

    if (bytes == nullptr || numBytes > (std::size_t)INT_MAX)
        return false;

    const auto* p = asBytes (bytes);
    const auto* end = p + numBytes;

    while (p < end)
    {
        std::size_t length;

        if (!nextSequence (p, end, length))
            return false;

        p += length;
    }

    return true;
}

bool OutsideText::isValid (const juce::String& text) noexcept
{
    const auto* raw = text.toRawUTF8();
    return isValid (raw, std::strlen (raw));
}

//==============================================================================
std::optional<juce::String> OutsideText::decode (const char* bytes, std::size_t numBytes)
{
    if (!isValid (bytes, numBytes))
        return std::nullopt;

    return copied (bytes, numBytes);
}

std::optional<juce::String> OutsideText::decode (const char* zeroTerminated)
{
    if (zeroTerminated == nullptr)
        return std::nullopt;

    return decode (zeroTerminated, std::strlen (zeroTerminated));
}

std::optional<juce::String> OutsideText::check (const juce::String& text)
{
    if (!isValid (text))
        return std::nullopt;

    return text;
}

std::optional<juce::String> OutsideText::environment (const char* name)
{
    return decode (std::getenv (name));
}

//==============================================================================
juce::String OutsideText::decodeForDisplay (const char* bytes, std::size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0)
        return {};

    // What no String could hold anyway is not shown.
    numBytes = juce::jmin (numBytes, (std::size_t)INT_MAX / 3);

    std::string text;
    text.reserve (numBytes);
    const auto* p = asBytes (bytes);
    const auto* end = p + numBytes;

    while (p < end)
    {
        std::size_t length;

        if (nextSequence (p, end, length))
            text.append (reinterpret_cast<const char*> (p), length);
        else
            text.append ("\xef\xbf\xbd");

        p += length;
    }

    return copied (text.data(), text.size());
}

juce::String OutsideText::decodeForDisplay (const char* zeroTerminated)
{
    return zeroTerminated == nullptr ? juce::String() : decodeForDisplay (zeroTerminated, std::strlen (zeroTerminated));
}

juce::String OutsideText::forDisplay (const juce::String& text)
{
    return isValid (text) ? text : decodeForDisplay (text.toRawUTF8());
}

std::optional<juce::String> OutsideText::environmentForDisplay (const char* name)
{
    if (const char* value = std::getenv (name))
        return decodeForDisplay (value);

    return std::nullopt;
}
