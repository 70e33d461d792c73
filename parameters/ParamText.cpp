/*
 * Turns texts into numbers and back through from_chars and to_chars, which ignore the process
 * locale. Failure is reported as false or 0, never as an exception from the parsers.
 */
#include "ParamText.h"

#include <charconv>
#include <cmath>
#include <limits>

bool ParamText::readNumber (const juce::String& text, double& result)
{
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();

    // from_chars skips no white space itself.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;

    // from_chars takes no leading '+', which "%lf" does.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-' && *(p + 1) != '+')
        ++p;

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars (p, end, value, std::chars_format::general);

    // from_chars accepts "inf" and "nan", hence the isfinite test. Text after the number is
    // ignored: "3.5 dB" gives 3.5.
    if (ec != std::errc() || ptr == p || !std::isfinite (value))
        return false;

    // Written on success only, so callers can preset a fallback.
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
    // A number outside int's range sets ec and gives 0 too.
    const auto [ptr, ec] = std::from_chars (p, end, value);
    return (ec == std::errc() && ptr != p) ? value : 0;
}

juce::String ParamText::formatDecimals (double value, int decimals)
{
    // Not snprintf: it follows LC_NUMERIC, which hosts and their libraries set,
    // and would write "2,5" into share codes, files and snap lists.
    char buffer[512];
    // 512 bytes are enough: the largest double has 309 digits before the point, and sign, point
    // and 30 decimals make 341.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                       juce::jlimit (0, 30, decimals));

    if (result.ec != std::errc())
        return juce::String (value, juce::jlimit (0, 30, decimals));

    return juce::String (buffer, (size_t)(result.ptr - buffer));
}

juce::String ParamText::formatInt (int value)
{
    return juce::String (value);
}

int ParamText::roundHalfUp (double x) noexcept
{
    // Converting a double outside int's range is undefined: saturate instead.
    const double rounded = std::floor (x + 0.5);

    // The negated comparison is also true for NaN, which is then told apart from a value that is
    // too low.
    if (!(rounded > (double)std::numeric_limits<int>::min()))
        return std::isnan (rounded) ? 0 : std::numeric_limits<int>::min();

    if (rounded >= (double)std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    return (int)rounded;
}

juce::StringArray ParamText::split (const juce::String& text, const juce::String& separator)
{
    juce::StringArray items;
    items.addTokens (text, separator, "\"");
    return items;
}
