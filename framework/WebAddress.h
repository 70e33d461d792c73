#pragma once

#include <juce_core/juce_core.h>

/**
    The parts of a web address that the URL fetcher and the update check judge
    it by, where a redirect leads, and whether a fetch may follow it.

    Only plain addresses count: printable ASCII without blanks or backslashes,
    of the form scheme://host[:port][/path][?query][#fragment], with no user
    part (user@host), which would make the host read differently to different
    readers. For anything else the functions answer with an empty text or
    false.

    Plain functions on text; any thread.
*/
class WebAddress
{
public:
    /** The scheme in lower case ("https"); empty when there is none. */
    static juce::String schemeOf (const juce::String& address);

    /** The host in lower case; a bracketed IPv6 literal keeps its brackets.
        Empty when the address is not plain or names no host. */
    static juce::String hostOf (const juce::String& address);

    /** Whether `host` (as hostOf gives it) is this machine: 127.0.0.1,
        localhost or [::1]. */
    static bool isLoopbackHost (const juce::String& host);

    /** The absolute address without its fragment that `reference` (the
        Location of a redirect) names when read against the absolute address
        `base`, the way browsers read it: absolute, without a scheme
        (//host/path), an absolute path, a query, or a path relative to the
        base's folder. Empty when either is not plain or `reference` is
        empty. */
    static juce::String resolve (const juce::String& base, const juce::String& reference);

    /** Whether a fetch of `from` may follow a redirect to `to` (both
        absolute): to https anywhere; to plain http only from plain http on a
        loopback host to a loopback host; to no other scheme (file, ftp, ...).
        A fetch never ends up somewhere less safe than it started. */
    static bool mayRedirect (const juce::String& from, const juce::String& to);

private:
    WebAddress() = delete;
};
