#include "ParamText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

bool ParamText::readNumber (const juce::String& text, double& result)
{
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();

    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;

    // from_chars takes no leading '+', which "%lf" does.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-' && *(p + 1) != '+')
        ++p;

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars (p, end, value, std::chars_format::general);

    if (ec != std::errc() || ptr == p || !std::isfinite (value))
        return false;

    result = value;
    return true;
}

int ParamText::readLeadingInt (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();

    if (p < end && *p == '+')
        ++p;

    int value = 0;
    const auto [ptr, ec] = std::from_chars (p, end, value);
    return (ec == std::errc() && ptr != p) ? value : 0;
}

juce::String ParamText::formatDecimals (double value, int decimals)
{
    char buffer[512];
    std::snprintf (buffer, sizeof (buffer), "%.*f", juce::jlimit (0, 30, decimals), value);
    return juce::String (buffer);
}

juce::String ParamText::formatInt (int value)
{
    return juce::String (value);
}

int ParamText::roundHalfUp (double x) noexcept
{
    return (int)std::floor (x + 0.5);
}

juce::StringArray ParamText::split (const juce::String& text, const juce::String& separator)
{
    juce::StringArray items;
    items.addTokens (text, separator, "\"");
    return items;
}
