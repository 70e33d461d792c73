#include "WebAddress.h"

namespace
{
// Empty text passes, so callers that need some text test for that themselves.
bool isPlain (const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (*p <= ' ' || *p >= 0x7f || *p == '\\')
            return false;
    return true;
}

/** The length of the scheme that starts `text` (letters, digits, "+-."
    after a first letter, then ':'); 0 when it starts with none. */
int schemeLength (const juce::String& text)
{
    const auto isLetter = [] (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isLetter (text[0]))
        return 0;
    for (int i = 1; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (c == ':')
            return i;
        if (!isLetter (c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

/** scheme://authority followed by the rest (path, query, fragment). */
struct Parts
{
    juce::String scheme, authority, rest;
    bool valid = false;
};

Parts split (const juce::String& address)
{
    Parts parts;
    const int length = schemeLength (address);
    // "mailto:x" has a scheme but fails here for want of "://".
    if (length == 0 || !isPlain (address) || address.substring (length, length + 3) != "://")
        return parts;

    parts.scheme = address.substring (0, length).toLowerCase();
    const auto afterScheme = address.substring (length + 3);
    const int authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    parts.authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);
    parts.rest = authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd);
    parts.valid = true;
    return parts;
}

juce::String withoutFragment (const juce::String& address)
{
    return address.upToFirstOccurrenceOf ("#", false, false);
}
} // namespace

juce::String WebAddress::schemeOf (const juce::String& address)
{
    // Unlike hostOf this does not ask for a plain address, so a scheme alone proves nothing about
    // what follows it.
    return address.substring (0, schemeLength (address)).toLowerCase();
}

juce::String WebAddress::hostOf (const juce::String& address)
{
    const auto parts = split (address);
    if (!parts.valid || parts.authority.containsChar ('@'))
        return {};

    const auto& authority = parts.authority;
    // For "[::1]:80" the bracket is at 4, so hostEnd is 5 and the port text ":80". A missing
    // bracket gives 0, a name without a port -1.
    const int hostEnd = authority.startsWithChar ('[') ? authority.indexOfChar (']') + 1 : authority.indexOfChar (':');
    if (authority.startsWithChar ('[') && hostEnd == 0)
        return {};

    const auto host = hostEnd < 0 ? authority : authority.substring (0, hostEnd);
    const auto port = hostEnd < 0 ? juce::String() : authority.substring (hostEnd);
    if (port.isNotEmpty() && !(port.startsWithChar (':') && port.substring (1).containsOnly ("0123456789")))
        return {};
    return host.toLowerCase();
}

bool WebAddress::isLoopbackHost (const juce::String& host)
{
    // The comparison is exact, so it relies on the lower case that hostOf returns.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

juce::String WebAddress::resolve (const juce::String& base, const juce::String& reference)
{
    const auto parts = split (base);
    if (!parts.valid || reference.isEmpty() || !isPlain (reference))
        return {};

    if (schemeLength (reference) > 0)
        return withoutFragment (reference);

    const auto origin = parts.scheme + "://" + parts.authority;
    if (reference.startsWith ("//"))
        return parts.scheme + ":" + withoutFragment (reference);
    if (reference.startsWithChar ('/'))
        return origin + withoutFragment (reference);

    // The query goes first, or a slash inside it would be taken for the end of the folder.
    const int queryOrFragment = parts.rest.indexOfAnyOf ("?#");
    auto path = queryOrFragment < 0 ? parts.rest : parts.rest.substring (0, queryOrFragment);
    if (path.isEmpty())
        path = "/";

    if (reference.startsWithChar ('?'))
        return origin + path + withoutFragment (reference);
    if (reference.startsWithChar ('#'))
        return origin + withoutFragment (parts.rest);
    // With the base path "/a/b", the reference "c" gives "/a/c".
    return origin + path.upToLastOccurrenceOf ("/", true, false) + withoutFragment (reference);
}

bool WebAddress::mayRedirect (const juce::String& from, const juce::String& to)
{
    const auto host = hostOf (to);
    // Refuses a target that is not plain or has a user part before its scheme is considered.
    if (host.isEmpty())
        return false;
    if (schemeOf (to) == "https")
        return true;
    return schemeOf (to) == "http" && isLoopbackHost (host) && schemeOf (from) == "http"
           && isLoopbackHost (hostOf (from));
}
