#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/**
    Byte sequences that are not UTF-8, as they reach the plug-in from outside
    (the clipboard, a network reply, the environment, a file or file name, the
    host). Each entry through the outside-text gate takes the whole table.

    A juce::String made of them with fromUTF8 (bytes, size) keeps them as they
    are, as JUCE's clipboard and MemoryBlock::toString do; JUCE's walks then
    read past the end of a cut sequence.
*/
namespace BadUtf8
{
struct Row
{
    const char* what;
    std::string bytes;
    /** A zero byte cannot stand in a file name or an environment value. */
    bool holdsZero = false;
};

inline const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"2-byte sequence cut short", "x\xc3y"},
        {"3-byte sequence cut short", "x\xe2\x82y"},
        {"4-byte sequence cut short", "x\xf0\x9f\x98y"},
        {"4-byte lead before a non-shortest second byte", "\xf0\x80\x89"},
        {"overlong 2-byte '/'", "x\xc0\xafy"},
        {"overlong 3-byte '/'", "x\xe0\x80\xafy"},
        {"overlong 4-byte '/'", "x\xf0\x80\x80\xafy"},
        {"surrogate U+D800", "x\xed\xa0\x80y"},
        {"surrogate U+DFFF", "x\xed\xbf\xbfy"},
        {"beyond U+10FFFF", "x\xf4\x90\x80\x80y"},
        {"byte F5", "x\xf5\x80\x80\x80y"},
        {"byte F8", "x\xf8\x88\x80\x80\x80y"},
        {"byte FE", "x\xfey"},
        {"byte FF", "x\xffy"},
        {"byte C1", "x\xc1\xbfy"},
        {"lone continuation byte", "x\x80y"},
        {"2-byte sequence cut at the very end", "xy\xc3"},
        {"3-byte sequence cut at the very end", "1.4.0\xe2\x82"},
        {"4-byte sequence cut at the very end", "xy\xf0\x9f\x98"},
        {"zero byte", std::string ("x\0y", 3), true},
    };
    return table;
}

/** The bytes as a juce::String that holds them unchanged. */
inline juce::String asString (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}
} // namespace BadUtf8
