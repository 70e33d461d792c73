/*
 * Checks the built-in themes, the live theme that COLORS refers to, and the theme name shared
 * between holders. The design table is parsed into one list of ARGB values per theme name, and
 * each builder's colours are compared with its list slot by slot. Further tests cover lookup by
 * name and index, slots outside the valid range, and copying into the live theme without moving
 * its storage. The live theme is global to the test process, so tests that change it hold a guard
 * that restores Classic when they end.
 */
#include "Themes.h"
#include "PaletteTable.h"
#include "SolvrinSharedTheme.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** The theme table as the design writes it: palette names without "BD::",
    literal ARGB values where no palette constant is used. A second copy, kept
    apart from the builders' own table so that a slip in either shows. */
const char* const designTable = R"(
| Slot | Classic | Fire & Ice | Clean | Nordic | Trevic | Metal | Retro | Midnight | Forest | Copper |
|---|---|---|---|---|---|---|---|---|---|---|
| 0 | RED | WHITE | RED | WHITE | TR::BEIGE | RED | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 1 | RED_DARK | WHITE_DARK | RED_DARK | WHITE_DARK | TR::BEIGE_DARK | RED_DARK | MP::ORANGE_DARK | MN::PINK_DARK | FO::BROWN_DARK | CO::COPPER_DARK |
| 2 | RED | BLUE | PURPLE | NO::YELLOW | TR::RED | 0x00000000 | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 3 | RED_DARK | BLUE_DARK | PURPLE_DARK | NO::YELLOW_DARK | TR::RED_DARK | BLACK | MP::ORANGE_DARK | MN::PINK_DARK | FO::BROWN_DARK | CO::COPPER_DARK |
| 4 | TEXT_LABEL | BLUE_DARK | PURPLE_DARK | NO::YELLOW_DARK | TR::RED_DARK | BLACK | MP::ORANGE_DARK | MN::PINK_DARK | FO::BROWN_DARK | CO::COPPER_DARK |
| 5 | TEXT_LABEL | BLUE_DARK | PURPLE_DARK | NO::YELLOW_DARK | TR::RED_DARK | BLACK | MP::ORANGE_DARK | MN::PINK_DARK | FO::BROWN_DARK | CO::COPPER_DARK |
| 6 | TEXT_LABEL | BLUE_DARK | PURPLE_DARK | NO::YELLOW_DARK | TR::RED_DARK | BLACK | MP::ORANGE_DARK | MN::PINK_DARK | FO::BROWN_DARK | CO::COPPER_DARK |
| 7 | RED | BLUE | PURPLE | NO::YELLOW | TR::RED | BLACK | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 8 | RED | BLUE | PURPLE | NO::YELLOW | TR::RED | TEXT_LABEL | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 9 | GREEN | PURPLE | BLUE | NO::BLUE | TR::BROWN | 0x00000000 | MP::TEAL | MN::CYAN | FO::SAGE | CO::PATINA |
| 10 | GREEN_DARK | PURPLE_DARK | BLUE_DARK | NO::BLUE_DARK | TR::BROWN_DARK | BLACK | MP::TEAL_DARK | MN::CYAN_DARK | FO::SAGE_DARK | CO::PATINA_DARK |
| 11 | TEXT_LABEL | PURPLE_DARK | BLUE_DARK | NO::BLUE_DARK | TR::BROWN_DARK | BLACK | MP::TEAL_DARK | MN::CYAN_DARK | FO::SAGE_DARK | CO::PATINA_DARK |
| 12 | GREEN | PURPLE | BLUE | NO::BLUE | TR::BROWN | BLACK | MP::TEAL | MN::CYAN | FO::SAGE | CO::PATINA |
| 13 | GREEN | PURPLE | BLUE | NO::BLUE | TR::BROWN | TEXT_LABEL | MP::TEAL | MN::CYAN | FO::SAGE | CO::PATINA |
| 14 | BLUE | YELLOW | YELLOW | NO::PURPLE | TR::TEAL | 0x00000000 | MP::GOLD | MN::VIOLET | FO::MOSS | CO::BRASS |
| 15 | BLUE_DARK | YELLOW_DARK | YELLOW_DARK | NO::PURPLE_DARK | TR::TEAL_DARK | BLACK | MP::GOLD_DARK | MN::VIOLET_DARK | FO::MOSS_DARK | CO::BRASS_DARK |
| 16 | GREEN | YELLOW_DARK | YELLOW_DARK | NO::PURPLE_DARK | TR::TEAL_DARK | BLACK | MP::GOLD_DARK | MN::VIOLET_DARK | FO::MOSS_DARK | CO::BRASS_DARK |
| 17 | YELLOW | YELLOW_DARK | YELLOW_DARK | NO::PURPLE_DARK | TR::TEAL_DARK | BLACK | MP::GOLD_DARK | MN::VIOLET_DARK | FO::MOSS_DARK | CO::BRASS_DARK |
| 18 | RED | YELLOW_DARK | YELLOW_DARK | NO::PURPLE_DARK | TR::TEAL_DARK | BLACK | MP::GOLD_DARK | MN::VIOLET_DARK | FO::MOSS_DARK | CO::BRASS_DARK |
| 19 | BLUE | YELLOW | YELLOW | NO::PURPLE | TR::TEAL | BLACK | MP::GOLD | MN::VIOLET | FO::MOSS | CO::BRASS |
| 20 | BLUE | YELLOW | YELLOW | NO::PURPLE | TR::TEAL | TEXT_LABEL | MP::GOLD | MN::VIOLET | FO::MOSS | CO::BRASS |
| 21 | BLUE | WHITE | WHITE | WHITE | TR::BEIGE | WHITE | WHITE | WHITE | WHITE | WHITE |
| 22 | BLUE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | TR::BEIGE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK |
| 23 | YELLOW | YELLOW | WHITE | WHITE | TR::BEIGE | WHITE | WHITE | WHITE | WHITE | WHITE |
| 24 | YELLOW_DARK | YELLOW_DARK | WHITE_DARK | WHITE_DARK | TR::BEIGE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK |
| 25 | GREEN | BLUE | WHITE | WHITE | TR::BEIGE | RED | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 26 | GREEN_DARK | BLUE_DARK | WHITE_DARK | WHITE_DARK | TR::BEIGE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK |
| 27 | RED | RED | TEXT_LABEL | TEXT_LABEL | WHITE | RED | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 28 | RED_DARK | RED_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK |
| 29 | BLUE | BLUE | WHITE | WHITE | TR::BEIGE | RED | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 30 | BLUE_DARK | BLUE_DARK | WHITE_DARK | WHITE_DARK | TR::BEIGE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK |
| 31 | PURPLE | RED | TEXT_LABEL | TEXT_LABEL | WHITE | RED | MP::ORANGE | MN::PINK | FO::BROWN | CO::COPPER |
| 32 | PURPLE_DARK | RED_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK |
| 33 | YELLOW | WHITE | WHITE | WHITE | TR::BEIGE | WHITE | WHITE | WHITE | WHITE | WHITE |
| 34 | YELLOW_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | TR::BEIGE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK | WHITE_DARK |
| 35 | 0xFF242423 | 0xFF242423 | 0xFF242423 | 0xFF242423 | 0xFF242423 | 0xFF242423 | 0xFF242423 | 0xFF242423 | 0xFF242423 | 0xFF242423 |
)";

using Theme = BD_Theme<SolvrinColor>;

// Turns one table cell into an ARGB value. A literal such as 0xFF242423 does not fit a signed
// 32-bit integer, so it is read through 64 bits and then narrowed; everything else is looked up by
// its exact name in paletteTable.
juce::uint32 valueOf (const juce::String& cell)
{
    if (cell.startsWith ("0x"))
        return (juce::uint32)cell.substring (2).getHexValue64();

    for (auto& entry : paletteTable)
        if (cell == entry.name)
            return entry.argb;

    // The 0 returned below is also the value of a deliberately transparent slot, so the failure
    // has to be reported here. Returning a value anyway keeps the columns at equal length, and
    // later slots still line up.
    ADD_FAILURE() << "unknown palette name " << cell;
    return 0;
}

/** designTable parsed: column name -> 36 ARGB values. */
std::map<juce::String, std::vector<juce::uint32>> parseDesignTable()
{
    std::map<juce::String, std::vector<juce::uint32>> columns;
    juce::StringArray header;

    for (auto line : juce::StringArray::fromLines (designTable))
    {
        line = line.trim();
        // Skips the blank lines at both ends of the raw string and the separator row under the
        // header.
        if (!line.startsWith ("|") || line.startsWith ("|---"))
            continue;

        // Cutting the outer bars first avoids an empty cell at either end. Only the bar separates
        // cells, so a name with spaces such as "Fire & Ice" stays whole.
        auto cells = juce::StringArray::fromTokens (line.substring (1, line.length() - 1), "|", "");
        cells.trim();

        if (cells[0] == "Slot")
        {
            header = cells;
            continue;
        }

        // The slot number must equal the count of values already stored, so row 0 meets an empty
        // column and row 7 meets seven values. A missing, repeated or misplaced row therefore
        // shows up here instead of as shifted colours.
        EXPECT_EQ (cells[0].getIntValue(), (int)columns[header[1]].size());
        // Cell 0 is the slot number, so the theme columns start at 1 and share their index with
        // the header.
        for (int c = 1; c < cells.size(); ++c)
            columns[header[c]].push_back (valueOf (cells[c]));
    }
    return columns;
}

struct Builder
{
    int menuId;
    const char* name;
    Theme (*build)();
};

// In menu order, because the tests subtract Themes::firstMenuItemId from the id to get the theme's
// index. The names must also match the column heads of designTable exactly, since they are the
// keys for the lookup.
const Builder builders[] = {
    {1001, "Classic", Themes::createClassic}, {1002, "Fire & Ice", Themes::createFireAndIce},
    {1003, "Clean", Themes::createClean},     {1004, "Nordic", Themes::createNordic},
    {1005, "Trevic", Themes::createTrevic},   {1006, "Metal", Themes::createMetal},
    {1007, "Retro", Themes::createRetro},     {1008, "Midnight", Themes::createMidnight},
    {1009, "Forest", Themes::createForest},   {1010, "Copper", Themes::createCopper},
};

std::vector<juce::uint32> argbOf (const Theme& theme)
{
    std::vector<juce::uint32> result;
    for (auto& c : theme.colors)
        result.push_back (c.getARGB());
    return result;
}

/** Puts Classic back into the live theme when a test that changes it ends. */
struct RestoreClassicLocal
{
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so later
    // tests still find Classic.
    ~RestoreClassicLocal() { COLORS.copyFrom (Themes::createClassic()); }
};
} // namespace

TEST (Themes, EveryBuilderMatchesTheDesignTable)
{
    const auto design = parseDesignTable();
    ASSERT_EQ (design.size(), 10u);

    for (auto& b : builders)
    {
        SCOPED_TRACE (b.name);
        const auto theme = b.build();
        EXPECT_EQ (theme.name, b.name);
        EXPECT_EQ (theme.numColors, 36u);
        ASSERT_EQ (theme.colors.size(), 36u);

        // at() throws for a name without a column, where operator[] could not be used on a const
        // map. The size checks before the loop keep both lists safe to index up to slot 35.
        const auto& expected = design.at (b.name);
        ASSERT_EQ (expected.size(), 36u);
        const auto actual = argbOf (theme);
        for (size_t slot = 0; slot < 36; ++slot)
            EXPECT_EQ (actual[slot], expected[slot]) << "slot " << slot << std::hex << " got " << actual[slot];
    }
}

TEST (Themes, OnlyMetalLeavesSlotsTransparentAndTheBackgroundToneIsShared)
{
    for (auto& b : builders)
    {
        SCOPED_TRACE (b.name);
        const auto theme = b.build();
        EXPECT_EQ (theme.getColor (COL_BACKGROUND).getARGB(), 0xFF242423u);

        for (int slot = 0; slot < 36; ++slot)
        {
            // These are the three 0x00000000 cells in the Metal column. The two checks below
            // together also rule out partly transparent colours: a slot is either exactly 0 or
            // fully opaque.
            const bool unset = juce::String (b.name) == "Metal" && (slot == 2 || slot == 9 || slot == 14);
            EXPECT_EQ (theme.getColor ((SolvrinColor)slot).getARGB() == 0u, unset) << "slot " << slot;
            EXPECT_EQ (theme.getColor ((SolvrinColor)slot).isOpaque(), !unset) << "slot " << slot;
        }
    }
}

TEST (Themes, NamesFollowTheMenuIdsAndUnknownNamesGiveClassic)
{
    const auto names = Themes::getNames();
    ASSERT_EQ (names.size(), Themes::numThemes);

    for (auto& b : builders)
    {
        SCOPED_TRACE (b.name);
        EXPECT_EQ (names[b.menuId - Themes::firstMenuItemId], b.name);
        // Compares the colours as well as the name, so a name wired to the wrong builder is
        // caught.
        EXPECT_EQ (argbOf (Themes::createByName (b.name)), argbOf (b.build()));
        EXPECT_EQ (Themes::createByName (b.name).name, b.name);
        EXPECT_EQ (Themes::createByIndex (b.menuId - Themes::firstMenuItemId).name, b.name);
    }

    const auto classic = argbOf (Themes::createClassic());
    // Lookup is by exact match: a change of case, a missing or doubled space or a trailing one is
    // enough to fall back to Classic, and the returned theme then carries the name Classic, not
    // the one asked for.
    for (auto* name : {"classic", "Fire&Ice", "", "Metal ", "METAL", "Fire  & Ice"})
    {
        SCOPED_TRACE (name);
        const auto theme = Themes::createByName (name);
        EXPECT_EQ (theme.name, "Classic");
        EXPECT_EQ (argbOf (theme), classic);
    }
    // -1 and 10 are the nearest indices outside the valid range 0 to 9.
    EXPECT_EQ (Themes::createByIndex (-1).name, "Classic");
    EXPECT_EQ (Themes::createByIndex (10).name, "Classic");
}

TEST (BD_Theme, SlotsBeyondTheCountAreIgnored)
{
    Theme theme ("t");
    EXPECT_EQ (theme.numColors, 36u);
    // A newly made theme starts with transparent slots, so the 0 returned for an invalid slot
    // below looks the same as an unset one; only the null pointer tells them apart.
    EXPECT_EQ (theme.getColor (COL_ACTIVE_ON).getARGB(), 0u);

    // 36 is the first slot past the end, and -1 checks the lower side. Writes must change nothing.
    for (int slot : {36, 37, 1000, -1})
    {
        SCOPED_TRACE (slot);
        const auto before = argbOf (theme);
        theme.setColor ((SolvrinColor)slot, juce::Colours::red);
        EXPECT_EQ (argbOf (theme), before);
        EXPECT_EQ (theme.getColor ((SolvrinColor)slot).getARGB(), 0u);
        EXPECT_EQ (theme.getColorPtr ((SolvrinColor)slot), nullptr);
    }

    theme.setColor (COL_BACKGROUND, juce::Colours::red);
    EXPECT_EQ (theme.getColor (COL_BACKGROUND), juce::Colours::red);
    // Slot 35 is the last valid one, so this checks the upper limit from the inside, and that the
    // pointer leads into the theme's own storage rather than to a copy.
    EXPECT_EQ (theme.getColorPtr (COL_BACKGROUND), &theme.colors[35]);
}

TEST (LiveTheme, IsClassicAtStartAndKeepsItsSlotAddressesThroughThemeChanges)
{
    RestoreClassicLocal restore;
    ASSERT_EQ (COLORS.name, "Classic");
    EXPECT_EQ (argbOf (COLORS), argbOf (Themes::createClassic()));
    EXPECT_EQ (&COLORS, &bd_liveTheme());

    // Code that keeps such a pointer, as the fixtures do when they hand slot addresses to assets,
    // relies on it staying valid across theme changes. A copy that reallocated the colour storage
    // would leave it dangling.
    const juce::Colour* pointer = COLORS.getColorPtr (COL_FREQ_RING);
    const auto* storage = COLORS.colors.data();

    for (int i = 0; i < 10; ++i)
    {
        // Since 3 and 10 have no common factor, the ten steps reach each theme once, in the order
        // 5, 8, 1, 4, 7, 0, 3, 6, 9, 2. The theme changes at each step, so the pointer has to show
        // new contents.
        const auto theme = Themes::createByIndex ((i * 3 + 5) % Themes::numThemes);
        SCOPED_TRACE (theme.name);
        EXPECT_TRUE (COLORS.copyFrom (theme));
        EXPECT_EQ (COLORS.name, theme.name);
        EXPECT_EQ (COLORS.colors.data(), storage);
        EXPECT_EQ (COLORS.getColorPtr (COL_FREQ_RING), pointer);
        EXPECT_EQ (*pointer, theme.getColor (COL_FREQ_RING));
    }

    EXPECT_TRUE (COLORS.copyFrom (COLORS)); // itself: nothing changes
    EXPECT_EQ (COLORS.colors.data(), storage);
}

TEST (LiveTheme, AThemeWithAnotherSlotCountIsNotCopied)
{
    RestoreClassicLocal restore;
    auto odd = Themes::createMetal();
    // The list and the count are reduced together, so the theme is consistent in itself and
    // differs from the live one only by having 30 slots instead of 36. A refused copy must leave
    // both name and colours as they were.
    odd.colors.resize (30);
    odd.numColors = 30;

    const auto before = argbOf (COLORS);
    EXPECT_FALSE (COLORS.copyFrom (odd));
    EXPECT_EQ (COLORS.name, "Classic");
    EXPECT_EQ (argbOf (COLORS), before);
}

TEST (SolvrinSharedTheme, OneValueWhileAnyHolderLivesThenClassicAgain)
{
    {
        // The shared object is created for the first holder and destroyed with the last one. The
        // inner block therefore ends its life before the final check.
        juce::SharedResourcePointer<SolvrinSharedTheme> first;
        EXPECT_EQ (first->selectedTheme.toString(), "Classic");
        first->selectedTheme = "Metal";

        juce::SharedResourcePointer<SolvrinSharedTheme> second;
        EXPECT_EQ (&first->selectedTheme, &second->selectedTheme);
        EXPECT_EQ (second->selectedTheme.toString(), "Metal");

        // An editor's own value referring to the shared one hears the change.
        juce::Value editorValue;
        // referTo makes both values use the same underlying source, so a change made through the
        // first holder is readable here without copying.
        editorValue.referTo (second->selectedTheme);
        first->selectedTheme = "Copper";
        EXPECT_EQ (editorValue.toString(), "Copper");
    }

    // No holder was left after the block, so this creates a new object, and the earlier choice of
    // Copper is gone.
    juce::SharedResourcePointer<SolvrinSharedTheme> later;
    EXPECT_EQ (later->selectedTheme.toString(), "Classic");
}
