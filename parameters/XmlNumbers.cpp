/*
 * Converts numbers to and from attribute text: doubles through std::to_chars and std::from_chars,
 * whole numbers digit by digit, so that oversized ones saturate instead of failing.
 */
#include "XmlNumbers.h"

#include <charconv>
#include <cmath>

juce::String XmlNumbers::doubleToText (double value)
{
    // The longest text is 24 characters (sign, 17 digits, point, e-308), so the conversion cannot
    // run out of room.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 17);
    return juce::String (buffer, (size_t)(result.ptr - buffer));
}

bool XmlNumbers::textToDouble (const juce::String& text, double& value)
{
    const auto utf8 = text.trim().toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();

    // std::from_chars accepts a minus sign but no plus.
    if (p < end && *p == '+')
        ++p;

    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars (p, end, parsed, std::chars_format::general);

    // "inf" and "nan" parse without error, hence the finite check; text after the number is
    // ignored, so "1.5x" gives 1.5.
    if (ec != std::errc() || ptr == p || !std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}

void XmlNumbers::setDouble (juce::XmlElement& element, const juce::String& name, double value)
{
    element.setAttribute (name, doubleToText (value));
}

bool XmlNumbers::getDouble (const juce::XmlElement& element, const juce::String& name, double& value)
{
    return element.hasAttribute (name) && textToDouble (element.getStringAttribute (name), value);
}

int XmlNumbers::getInt (const juce::XmlElement& element, const juce::String& name, int fallback)
{
    if (!element.hasAttribute (name))
        return fallback;

    const auto utf8 = element.getStringAttribute (name).trim().toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    bool negative = false;

    if (p < end && (*p == '+' || *p == '-'))
        negative = (*p++ == '-');

    if (p == end || *p < '0' || *p > '9')
        return fallback;

    long long magnitude = 0;

    // Clamping at each digit keeps the product within 10000000009, so no length of input
    // overflows: "9999999999" ends as 1000000000.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min<long long> (magnitude * 10 + (*p - '0'), (long long)maxMagnitude);

    return (int)(negative ? -magnitude : magnitude);
}
