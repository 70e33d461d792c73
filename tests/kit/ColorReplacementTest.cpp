/*
 * Checks how BD_AssetLayer::replaceSvgColor swaps one colour for another in SVG text. It works on
 * plain text and knows three spellings: lower-case # with six digits, lower-case # with three, and
 * eight upper-case digits without #. Each table row gives a text, two ARGB colours and the exact
 * result.
 */
#include "BD_AssetLayer.h"
#include "BD_Palette.h"

#include <gtest/gtest.h>

namespace
{
struct ReplacementCase
{
    const char* what;
    const char* text;
    juce::uint32 from;
    juce::uint32 to;
    const char* expected;
};

constexpr juce::uint32 blue = 0xFF2A6BC4;
constexpr juce::uint32 halfBlue = 0x802A6BC4;

// The short form exists only if both digits of each channel are equal: ff00ff can be #f0f, ff00fe
// cannot. Matching ignores where a colour ends, so #f0f0f0 has its first four characters replaced
// and keeps 0f0. Only the eight-digit form carries alpha, as the rows with halfBlue show.
const ReplacementCase replacementCases[] = {
    {"six digits, every occurrence", "a #ff00ff b #ff00ff", 0xFFFF00FF, blue, "a #2a6bc4 b #2a6bc4"},
    {"short form", "fill=\"#f0f\" stroke=\"#f0f\"", 0xFFFF00FF, blue, "fill=\"#2a6bc4\" stroke=\"#2a6bc4\""},
    {"eight digits wherever they stand", "FFFF00FF;xFFFF00FFy", 0xFFFF00FF, blue, "FF2A6BC4;xFF2A6BC4y"},
    {"eight digits carry the new alpha", "c=FFFF00FE", 0xFFFF00FE, halfBlue, "c=802A6BC4"},
    {"six digits drop the alpha", "#ff00fe", 0xFFFF00FE, halfBlue, "#2a6bc4"},
    {"upper-case six digits untouched", "#FF00FF", 0xFFFF00FF, blue, "#FF00FF"},
    {"lower-case eight digits untouched", "ffff00ff", 0xFFFF00FF, blue, "ffff00ff"},
    {"no short form without pairs", "#f0f #ff00fe", 0xFFFF00FE, blue, "#f0f #2a6bc4"},
    {"third marker has no short form", "#fe00fe #f0f", 0xFFFE00FE, blue, "#2a6bc4 #f0f"},
    {"short form matched as plain text", "#f0f0f0", 0xFFFF00FF, blue, "#2a6bc40f0"},
    {"from equal to to", "#ff00ff #f0f FFFF00FF", 0xFFFF00FF, 0xFFFF00FF, "#ff00ff #f0f FFFF00FF"},
    {"leading zeros kept", "#000000 FF000000 #000", 0xFF000000, 0xFF0A0B0C, "#0a0b0c FF0A0B0C #0a0b0c"},
    {"new short-form colour is written long", "#f0f", 0xFFFF00FF, 0xFFAABBCC, "#aabbcc"},
    {"nothing to find", "<svg/>", 0xFFFF00FF, blue, "<svg/>"},
};
} // namespace

TEST (BD_AssetLayer, ReplaceSvgColorFollowsItsThreeForms)
{
    for (auto& c : replacementCases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (BD_AssetLayer::replaceSvgColor (c.text, juce::Colour (c.from), juce::Colour (c.to)),
                   juce::String (c.expected));
    }
}

TEST (BD_AssetLayer, AColourWrittenByOneReplacementIsFoundByALaterOne)
{
    // #ff00ff -> #ff00fe, then #ff00fe -> blue: both occurrences end blue.
    auto text = BD_AssetLayer::replaceSvgColor ("#ff00ff #ff00fe", BD::REPLACE1, BD::REPLACE2);
    // From here on the two colours cannot be told apart, so the order of replacements decides the
    // result.
    EXPECT_EQ (text, "#ff00fe #ff00fe");
    text = BD_AssetLayer::replaceSvgColor (text, BD::REPLACE2, juce::Colour (blue));
    EXPECT_EQ (text, "#2a6bc4 #2a6bc4");
}
