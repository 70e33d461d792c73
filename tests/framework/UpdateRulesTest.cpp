/*
 * Pins the rules of the update check with tables of inputs and expected results: which version
 * counts as newer, which stored times are believed, which server addresses are accepted and where
 * a redirect may lead. Most functions are called directly with text and judged by what they
 * return. The last test alone changes the process environment, and it restores the variable at the
 * end. Refusals are part of the contract: depending on the function they appear as false, an empty
 * string, 0, an empty optional or the fallback value.
 */
#include "ProductVersion.h"
#include "UpdateRecord.h"
#include "UpdateService.h"
#include "WebAddress.h"
#include "support/BadUtf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

TEST (ProductVersion, ComparesTheReportedVersionPartByPartForAsManyPartsAsItHas)
{
    struct Case
    {
        const char* reported;
        bool updateAvailable;
        const char* latest;
    };
    const Case cases[] = {
        {"1.4.1", true, "1.4.1"},
        {"1.4.0", false, "1.4.0"},
        {"1.3.9", false, "1.3.9"},
        {"2", true, "2"},
        {"1.4", false, "1.4.0"},     // equal in both compared parts
        {"1.4.0.1", true, "1.4.0.1"}, // a missing own part counts as 0
        {"1.10.0", true, "1.10.0"},   // numbers, not text
        {"01.4.1", true, "01.4.1"},
        // Not versions: treated as no answer.
        {"Unknown product", false, "1.4.0"},
        {"", false, "1.4.0"},
        {"9.9.9\n", false, "1.4.0"},
        {"2.0<script>", false, "1.4.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reported);
        const auto verdict = ProductVersion::compare (c.reported, "1.4.0");
        EXPECT_EQ (verdict.updateAvailable, c.updateAvailable);
        // An older but valid answer is still reported as the latest, as with "1.3.9"; text that is
        // no version yields the own version instead.
        EXPECT_EQ (verdict.latestVersion, c.latest);
    }
}

TEST (ProductVersion, ADottedVersionIsOneToEightPartsOfOneToFiveDigits)
{
    // The edges of the rule: five digits in one part, and eight parts.
    for (auto* good : {"1", "1.4.0", "99999.0", "1.2.3.4.5.6.7.8", "0.0"})
        EXPECT_TRUE (ProductVersion::isDottedVersion (good)) << good;

    // One step past each edge, six digits and nine parts, then empty parts, blanks and other
    // characters. The last entry begins with bytes outside ASCII, which do not count as digits.
    for (auto* bad : {"", ".", "1.", ".1", "1..4", "123456", "1.2.3.4.5.6.7.8.9", " 1.4", "1.4 ", "1,4", "v1.4",
                      "1.4-beta", "1.4.1\n", "Unknown", "\xd9\xa1.4"})
        EXPECT_FALSE (ProductVersion::isDottedVersion (bad)) << bad;
}

TEST (UpdateRecord, AStoredTimeIsAPlainNumberThatFits64BitsAndLiesNoLaterThanNow)
{
    // 9223372036854775807 is the largest signed 64-bit value; one more must give 0, not wrap to a
    // negative time. 18446744073709551616 is 2 to the power of 64. Blanks around the number are
    // tolerated, but a sign or an exponent is not.
    const std::pair<const char*, juce::int64> texts[] = {
        {"1700000000000", 1700000000000},
        {" 1700000000000\n", 1700000000000},
        {"9223372036854775807", 9223372036854775807},
        {"9223372036854775808", 0},
        {"18446744073709551616", 0},
        {"99999999999999999999", 0},
        {"-9223372036854775808", 0},
        {"-5", 0},
        {"+5", 0},
        {"0", 0},
        {"", 0},
        {"soon", 0},
        {"17e11", 0},
        {"1700000000000x", 0},
    };
    for (const auto& [text, time] : texts)
        EXPECT_EQ (UpdateRecord::parseTime (text), time) << text;

    const juce::int64 now = 1700000000000;
    EXPECT_EQ (UpdateRecord::ageAt (now - 5400000, now), 5400000);
    // An age of 0 is a real answer, distinct from the empty optional that the next two lines
    // expect for a time in the future and for a stored 0, which means no time.
    EXPECT_EQ (UpdateRecord::ageAt (now, now), 0);
    EXPECT_FALSE (UpdateRecord::ageAt (now + 1, now).has_value());
    EXPECT_FALSE (UpdateRecord::ageAt (0, now).has_value());
    const auto latest = std::numeric_limits<juce::int64>::max();
    // The widest possible difference must come out without overflow.
    EXPECT_EQ (UpdateRecord::ageAt (1, latest), latest - 1);

    // 86400000 ms is 24 hours, and the limit itself still counts as within the day.
    EXPECT_TRUE (UpdateRecord::isWithinADayBefore (now - 86400000, now));
    EXPECT_FALSE (UpdateRecord::isWithinADayBefore (now - 86400001, now));
    EXPECT_FALSE (UpdateRecord::isWithinADayBefore (now + 1, now));
    EXPECT_FALSE (UpdateRecord::isWithinADayBefore (0, now));
}

TEST (UpdateService, AcceptsHttpsAnywhereAndPlainHttpOnlyOnLoopbackHosts)
{
    // The scheme may be in capitals and a port may follow the host; plain http passes for the
    // three loopback spellings.
    for (auto* good : {"https://updates.quillonbraelabs.invalid/", "https://example.invalid", "HTTPS://a.invalid/base/",
                       "https://a.invalid:8443/", "http://127.0.0.1:5000/", "http://localhost/", "http://[::1]:80/"})
        EXPECT_TRUE (UpdateService::isAcceptableAddress (good)) << good;

    for (auto* bad : {"", "http://example.invalid/", "http://127.0.0.1.evil.invalid/", "http://localhost.evil.invalid/",
                      "http://127.0.0.1@evil.invalid/", "https://user@a.invalid/", "https://a.invalid/?x=1",
                      "https://a.invalid/#top", "https://a.invalid/ x", "https://a.invalid/\n", "ftp://a.invalid/",
                      "file:///etc/passwd", "https://", "https:///path", "javascript:alert(1)", "http://[::2]/"})
        EXPECT_FALSE (UpdateService::isAcceptableAddress (bad)) << bad;
}

TEST (UpdateService, TheEnvironmentWinsOnlyWithAnAcceptableAddress)
{
    const juce::String build = "https://updates.quillonbraelabs.invalid/";
    // The first argument is the environment's value and the second the build's. Both must pass the
    // same test: an unacceptable first falls back to the second, and if that fails too the result
    // is empty.
    EXPECT_EQ (UpdateService::resolve ("http://127.0.0.1:4000/", build), "http://127.0.0.1:4000/");
    EXPECT_EQ (UpdateService::resolve ("", build), build);
    EXPECT_EQ (UpdateService::resolve ("http://evil.invalid/", build), build);
    EXPECT_EQ (UpdateService::resolve ("", "http://evil.invalid/"), "");
}

TEST (UpdateService, TheBuildDefaultIsHttpsUnderTheReservedInvalidDomain)
{
    const auto address = UpdateService::getBuildAddress();
    EXPECT_TRUE (address.startsWith ("https://"));
    EXPECT_TRUE (UpdateService::isAcceptableAddress (address));
    // The invalid top-level domain is reserved and does not resolve in public DNS, so the default
    // names no real server.
    EXPECT_TRUE (juce::URL (address).getDomain().endsWith (".invalid")) << address;
}

TEST (UpdateService, TheVersionQueryIsAGetOfApiVersionWithTheProductName)
{
    // The base ends in a slash here and lacks one in the next check; either way a single slash
    // must precede the path.
    EXPECT_EQ (UpdateService::versionQuery ("https://updates.quillonbraelabs.invalid/", "Solvrin").toString (true),
               "https://updates.quillonbraelabs.invalid/api/version.php?p=Solvrin");
    EXPECT_EQ (UpdateService::versionQuery ("http://127.0.0.1:4000", "Solvrin").toString (true),
               "http://127.0.0.1:4000/api/version.php?p=Solvrin");
    // No address gives an empty URL, not a relative one.
    EXPECT_TRUE (UpdateService::versionQuery ("", "Solvrin").isEmpty());
}

TEST (WebAddress, ReadsTheHostOfAPlainAddressOnly)
{
    // The host comes back in lower case without its port, while an IPv6 address keeps its
    // brackets. A colon with no digits after it is accepted, but "8x" as a port makes the whole
    // address unreadable.
    const std::pair<const char*, const char*> cases[] = {
        {"https://Updates.Example.invalid/api", "updates.example.invalid"},
        {"http://127.0.0.1:8080/x", "127.0.0.1"},
        {"http://[::1]:80/", "[::1]"},
        {"https://a.invalid?x=1", "a.invalid"},
        {"https://a.invalid:/", "a.invalid"},
        // Each of these would name one host to one reader and another to the next.
        {"http://127.0.0.1@evil.invalid/", ""},
        {"http://evil.invalid\\@127.0.0.1/", ""},
        {"https://a.invalid:8x/", ""},
        {"https://[::1/", ""},
        {"https://a.invalid /", ""},
        {"https://b\xc3\xbc" "cher.invalid/", ""},
        {"https:/a.invalid/", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const auto& [address, host] : cases)
        EXPECT_EQ (WebAddress::hostOf (juce::String::fromUTF8 (address)), host) << address;
}

TEST (WebAddress, ResolvesWhereARedirectLeadsAsABrowserDoes)
{
    const juce::String base = "http://127.0.0.1:4000/api/version.php?p=Solvrin";
    // A relative location replaces what follows the last slash, so "final?x=1" lands under /api/.
    // One that starts with a slash replaces the whole path, and one that starts with a question
    // mark only the query. Fragments are dropped. The file address passes through unchanged
    // because resolve() only computes the target; mayRedirect() is what refuses it.
    const std::pair<const char*, const char*> cases[] = {
        {"https://b.invalid/x#part", "https://b.invalid/x"},
        {"FILE:///etc/passwd", "FILE:///etc/passwd"},
        {"//c.invalid/y", "http://c.invalid/y"},
        {"/final", "http://127.0.0.1:4000/final"},
        {"final?x=1", "http://127.0.0.1:4000/api/final?x=1"},
        {"?p=Other", "http://127.0.0.1:4000/api/version.php?p=Other"},
        {"#top", "http://127.0.0.1:4000/api/version.php?p=Solvrin"},
        {"", ""},
        {"/a b", ""},
        {"/a\\b", ""},
    };
    for (const auto& [location, target] : cases)
        EXPECT_EQ (WebAddress::resolve (base, location), target) << location;

    // A base without a path still gets a slash between host and location.
    EXPECT_EQ (WebAddress::resolve ("https://a.invalid", "x"), "https://a.invalid/x");
    EXPECT_EQ (WebAddress::resolve ("not an address", "/x"), "");
}

TEST (WebAddress, ARedirectNeverLeadsSomewhereLessSafe)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"https://a.invalid/", "https://cdn.b.invalid/v", true},
        {"https://a.invalid/", "http://a.invalid/v", false},
        {"https://a.invalid/", "http://127.0.0.1/v", false},
        {"http://127.0.0.1:4000/", "https://a.invalid/v", true},
        {"http://127.0.0.1:4000/", "http://localhost:5000/v", true},
        {"http://[::1]/", "HTTP://127.0.0.1/v", true},
        {"http://127.0.0.1:4000/", "http://127.0.0.2/v", false},
        {"http://127.0.0.1:4000/", "http://example.invalid/v", false},
        {"http://example.invalid/", "http://example.invalid/v", false},
        {"http://127.0.0.1:4000/", "file:///etc/passwd", false},
        {"http://127.0.0.1:4000/", "ftp://127.0.0.1/v", false},
        {"https://a.invalid/", "ftps://a.invalid/v", false},
        {"https://a.invalid/", "https://user@a.invalid/v", false},
        {"https://a.invalid/", "javascript:alert(1)", false},
        {"https://a.invalid/", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (WebAddress::mayRedirect (c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST (UpdateService, AnEnvironmentValueThatIsNotUtf8IsIgnored)
{
    const char* previous = std::getenv (UpdateService::VARIABLE);
    // The text is copied because setenv may invalidate the pointer. The optional keeps an unset
    // variable apart from an empty one, so the end of the test can restore either state.
    const std::optional<std::string> kept = previous != nullptr ? std::optional<std::string> (previous) : std::nullopt;
    const juce::String build = "https://updates.quillonbraelabs.invalid/";

    for (const auto& row : BadUtf8::rows())
    {
        // c_str() would end the value at the zero byte, so such a row could not reach the variable
        // whole.
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        ::setenv (UpdateService::VARIABLE, ("http://127.0.0.1:4000/" + row.bytes).c_str(), 1);
        // The part before the added bytes is acceptable by itself, as the check after the loop
        // shows, so falling back to the build address is due to those bytes.
        EXPECT_EQ (UpdateService::resolve (UpdateService::getEnvironmentAddress(), build), build);
    }

    ::setenv (UpdateService::VARIABLE, "http://127.0.0.1:4000/", 1);
    EXPECT_EQ (UpdateService::resolve (UpdateService::getEnvironmentAddress(), build), "http://127.0.0.1:4000/");

    if (kept)
        ::setenv (UpdateService::VARIABLE, kept->c_str(), 1);
    else
        ::unsetenv (UpdateService::VARIABLE);
}
