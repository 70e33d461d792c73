/*
 * Feeds ill-formed and well-formed UTF-8 to OutsideText as byte ranges, C strings, juce Strings
 * and environment values. The strict calls must refuse ill-formed input outright, while the
 * display calls must return valid text with U+FFFD in place of the bad parts. For well-formed
 * input both kinds must give back the same bytes. The cases sit in tables, and SCOPED_TRACE names
 * the failing row.
 */
#include "OutsideText.h"

#include "support/BadUtf8.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
std::string bytesOf (const juce::String& text)
{
    return text.toStdString();
}

/** Sets an environment variable for the scope and unsets it afterwards. */
struct ScopedVariable
{
    // The 1 makes setenv replace a value that is already set. setenv copies the value, so a
    // temporary string will do here.
    ScopedVariable (const char* n, const std::string& value) : name (n) { ::setenv (name, value.c_str(), 1); }
    ~ScopedVariable() { ::unsetenv (name); }
    // Only the pointer is kept and the destructor reads it again, so the characters must outlive
    // this object; string literals do.
    const char* name;
};
} // namespace

TEST (OutsideText, RefusesEveryRowOfTheBadByteTable)
{
    for (const auto& row : BadUtf8::rows())
    {
        SCOPED_TRACE (row.what);
        // Passing the length lets a row with a zero byte be checked whole.
        EXPECT_FALSE (OutsideText::isValid (row.bytes.data(), row.bytes.size()));
        EXPECT_FALSE (OutsideText::decode (row.bytes.data(), row.bytes.size()).has_value());

        // The same bytes inside a juce::String that holds them as they came
        // (a zero byte ends such a String, so that row has nothing left to refuse).
        if (!row.holdsZero)
        {
            EXPECT_FALSE (OutsideText::isValid (BadUtf8::asString (row.bytes)));
            EXPECT_FALSE (OutsideText::check (BadUtf8::asString (row.bytes)).has_value());
            // c_str() carries no length, so a zero byte would cut the row short; this call needs
            // the holdsZero guard as well.
            EXPECT_FALSE (OutsideText::decode (row.bytes.c_str()).has_value());
        }
    }
}

TEST (OutsideText, AcceptsWellFormedSequencesAtTheEdgesOfEveryRange)
{
    // The rows sit where the encoded length changes: C2 80 is (2 << 6) + 0 = 0x80, the first
    // two-byte value, and DF BF is (31 << 6) + 63 = 0x7FF, the last. The mixed literal is split
    // before "e" because e is a hex digit and would otherwise extend the \x9f escape.
    const std::pair<const char*, std::string> good[] = {
        {"nothing", ""},
        {"ASCII", "1.4.0 <Solvrin/>"},
        {"U+0080", "\xc2\x80"},
        {"U+07FF", "\xdf\xbf"},
        {"U+0800", "\xe0\xa0\x80"},
        {"U+D7FF, below the surrogates", "\xed\x9f\xbf"},
        {"U+E000, above the surrogates", "\xee\x80\x80"},
        {"U+FFFF", "\xef\xbf\xbf"},
        {"U+10000", "\xf0\x90\x80\x80"},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf"},
        {"mixed", "Gr\xc3\xb6\xc3\x9f"
                  "e \xe2\x82\xac \xf0\x9d\x84\x9e"},
    };

    for (const auto& [what, bytes] : good)
    {
        SCOPED_TRACE (what);
        EXPECT_TRUE (OutsideText::isValid (bytes.data(), bytes.size()));
        const auto text = OutsideText::decode (bytes.data(), bytes.size());
        ASSERT_TRUE (text.has_value());
        EXPECT_EQ (bytesOf (*text), bytes);
        EXPECT_EQ (bytesOf (OutsideText::decodeForDisplay (bytes.data(), bytes.size())), bytes);
        EXPECT_TRUE (OutsideText::check (*text).has_value());
    }

    // A null pointer is refused, unlike the empty row above, which has a real pointer and length
    // zero.
    EXPECT_FALSE (OutsideText::decode (nullptr).has_value());
    EXPECT_FALSE (OutsideText::isValid (nullptr, 1));
}

TEST (OutsideText, DisplayFormReplacesEachMaximalIllFormedSubpartWithOneReplacementCharacter)
{
    const std::string r ("\xef\xbf\xbd");
    // In the last row F1 80 80 is cut off by E1, E1 80 by C2, and C2 by "b", giving three marks;
    // each stray continuation byte after that gets its own. The row with \0 needs its explicit
    // length of 3, or the string would end at "x".
    const std::pair<std::string, std::string> cases[] = {
        {"x\xc3y", "x" + r + "y"},
        {"\xf0\x80\x89", r + r + r},    // F0 wants 90..BF next: three parts
        {"1.4.0\xe2\x82", "1.4.0" + r}, // a cut sequence is one part
        {"xy\xf0\x9f\x98", "xy" + r},
        {"x\xc0\xafy", "x" + r + r + "y"},         // C0 never leads
        {"x\xed\xa0\x80y", "x" + r + r + r + "y"}, // ED wants 80..9F next
        {"x\xf4\x90\x80\x80y", "x" + r + r + r + r + "y"},
        {"x\xffy", "x" + r + "y"},
        {std::string ("x\0y", 3), "x" + r + "y"},
        // Unicode's own example of the practice.
        {"a\xf1\x80\x80\xe1\x80\xc2"
         "b\x80"
         "c\x80\xbf"
         "d",
         "a" + r + r + r + "b" + r + "c" + r + r + "d"},
    };

    for (const auto& [bytes, shown] : cases)
    {
        // The bytes are traced in hex because they are not printable as text.
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int)bytes.size()));
        const auto text = OutsideText::decodeForDisplay (bytes.data(), bytes.size());
        EXPECT_EQ (bytesOf (text), shown);
        EXPECT_TRUE (OutsideText::isValid (text));
    }

    // A String that JUCE made of such bytes is shown the same way.
    EXPECT_EQ (bytesOf (OutsideText::forDisplay (BadUtf8::asString ("1.4.0\xe2\x82"))), "1.4.0" + r);
    EXPECT_EQ (OutsideText::forDisplay ("Track 1"), "Track 1");
}

TEST (OutsideText, EnvironmentValuesPassTheGate)
{
    // Cleared first so that a value inherited from the calling shell cannot upset the two
    // expectations for an unset variable.
    const char* name = "SOLVRIN_OUTSIDE_TEXT_TEST";
    ::unsetenv (name);
    EXPECT_FALSE (OutsideText::environment (name).has_value());
    EXPECT_FALSE (OutsideText::environmentForDisplay (name).has_value());

    // Refused as text; shown with U+FFFD in each ill-formed part.
    for (const auto& row : BadUtf8::rows())
    {
        // An environment value ends at its first zero byte, so such a row could not arrive
        // complete.
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        // Lives for one pass of the loop, so the variable is unset again before the next row.
        const ScopedVariable variable (name, row.bytes);
        EXPECT_FALSE (OutsideText::environment (name).has_value());
        ASSERT_TRUE (OutsideText::environmentForDisplay (name).has_value());
        EXPECT_EQ (bytesOf (*OutsideText::environmentForDisplay (name)),
                   bytesOf (OutsideText::decodeForDisplay (row.bytes.data(), row.bytes.size())));
        EXPECT_TRUE (OutsideText::isValid (*OutsideText::environmentForDisplay (name)));
    }

    const ScopedVariable variable (name, "/home/Gr\xc3\xb6\xc3\x9f"
                                         "e");
    ASSERT_TRUE (OutsideText::environment (name).has_value());
    EXPECT_EQ (bytesOf (*OutsideText::environment (name)), "/home/Gr\xc3\xb6\xc3\x9f"
                                                           "e");
    EXPECT_EQ (OutsideText::environmentForDisplay (name), OutsideText::environment (name));
}
