/*
 * Checks the palette constants against a separate name and value table, then pins how they relate
 * and convert. The constants are compared at run time through juce::Colour, and one value is also
 * read at compile time.
 */
#include "BD_Palette.h"
#include "PaletteTable.h"

#include <gtest/gtest.h>

#include <set>

TEST (BD_Palette, EveryConstantHoldsItsValueAndIsOpaque)
{
    // Pins the table length, so an entry dropped from the table fails here instead of silently
    // going untested.
    EXPECT_EQ (std::size (paletteTable), 66u);

    for (auto& entry : paletteTable)
    {
        SCOPED_TRACE (entry.name);
        EXPECT_EQ (entry.constant.getARGB(), entry.argb) << std::hex << entry.constant.getARGB();
        EXPECT_EQ (entry.constant.getAlpha(), 0xff);
        EXPECT_TRUE (entry.constant.colour().isOpaque());
    }
}

TEST (BD_Palette, MarkersAreFourDistinctValues)
{
    // A set drops duplicates, so a size of 4 proves that no two markers share a value.
    const std::set<juce::uint32> markers{BD::REPLACE1.getARGB(), BD::REPLACE2.getARGB(), BD::REPLACE3.getARGB(),
                                         BD::REPLACE4.getARGB()};
    EXPECT_EQ (markers.size(), 4u);
}

TEST (BD_Palette, AliasesCompareEqualButTheToolbarGreyIsTheLabelGrey)
{
    EXPECT_TRUE (BD::TOOLBAR_OFF == BD::TEXT_LABEL);
    EXPECT_EQ (BD::TOOLBAR_OFF.getARGB(), 0xFFBBBABBu);
    EXPECT_TRUE (BD::MP::TEAL == BD::CO::PATINA);
    EXPECT_TRUE (BD::MP::TEAL_DARK == BD::CO::PATINA_DARK);
    EXPECT_TRUE (BD::RED != BD::ME::RED);
}

TEST (BD_Palette, ConstantsActAsJuceColours)
{
    const juce::Colour red = BD::RED;
    EXPECT_EQ (red, juce::Colour (0xFFBE2F14));
    EXPECT_TRUE (red == BD::RED);
    EXPECT_TRUE (BD::RED == red);
    EXPECT_TRUE (BD::BLUE != red);

    // Both constants must convert implicitly to juce::Colour for this list to compile.
    const std::vector<juce::Colour> list{BD::RED, BD::RED_DARK};
    EXPECT_EQ (list[1].getARGB(), 0xFF731A08u);

    EXPECT_EQ (BD::BG.brighter (0.25f), juce::Colour (0xFF1F1F1F).brighter (0.25f));
    EXPECT_EQ (BD::WHITE_DARK.withAlpha (0.3f), juce::Colour (0xFF6F6D6A).withAlpha (0.3f));

    // Fixed at compile time: nothing to initialise at load.
    static_assert (BD::YELLOW.getARGB() == 0xFFB6811F, "palette value");
}
