/*
 * Scans a text character by character, and lets only a reported version that passes go on to the
 * comparison with the running one.
 */
#include "ProductVersion.h"

bool ProductVersion::isDottedVersion (const juce::String& text)
{
    constexpr int maxParts = 8, maxDigits = 5;

    int parts = 1, digits = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '.')
        {
            // Catches an empty part, as in ".1" or "1..2", and a ninth part.
            if (digits == 0 || ++parts > maxParts)
                return false;
            digits = 0;
        }
        else if (c >= '0' && c <= '9')
        {
            if (++digits > maxDigits)
                return false;
        }
        else
        {
            return false;
        }
    }
    // The last part has no dot after it, so "" and "1." fail here.
    return digits > 0;
}

ProductVersion::Verdict ProductVersion::compare (const juce::String& reported, const juce::String& own)
{
    Verdict verdict { false, own };
    if (!isDottedVersion (reported))
        return verdict;

    const auto theirs = juce::StringArray::fromTokens (reported, ".", "");
    const auto ours = juce::StringArray::fromTokens (own, ".", "");
    // Past its end ours yields an empty string, read as 0: own "1.4" loses to "1.4.1".
    for (int j = 0; j < theirs.size(); ++j)
    {
        // At most five digits each, so the values fit an int.
        const int a = theirs[j].getIntValue(), b = ours[j].getIntValue();
        if (a != b)
        {
            verdict.updateAvailable = a > b;
            verdict.latestVersion = reported;
            break;
        }
    }
    return verdict;
}
