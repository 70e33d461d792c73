/*
 * Stores the colours of all themes in one constant table, a row per slot and a column per theme,
 * and builds a theme object from one column on request. The named creators and the lookups by name
 * or index all end in build(), which returns a new object by value, so changing a result never
 * touches the table. Separate from these, bd_liveTheme() hands out one shared, modifiable theme
 * that starts as Classic and is created while the module loads.
 */
#include "Themes.h"

#include "BD_Palette.h"

namespace
{
// Compared by value in build(), so a table entry with this exact colour counts as not set. Only
// the Metal column uses it, in slots 2, 9 and 14, which no layer reads.
constexpr BD::PaletteColour UNSET{0x00000000}; // the builder leaves the slot transparent
// Used both for the last table row and directly in build(), so the background is the same in every
// theme.
constexpr BD::PaletteColour BACKGROUND_TONE{0xFF242423};

// The values count up from 0 and serve as column numbers in themeTable and positions in
// themeNames. Adding or moving a theme means changing all three in the same order, along with
// Themes::numThemes when the count changes.
enum ThemeIndex
{
    classic,
    fireAndIce,
    clean,
    nordic,
    trevic,
    metal,
    retro,
    midnight,
    forest,
    copper
};

// These strings are both the displayed names and the lookup keys of createByName(). Renaming one
// makes a request for the old name fall back to Classic. Too few entries still compile and leave
// null pointers at the end, so keep the list as long as numThemes.
const char* const themeNames[Themes::numThemes] = {"Classic", "Fire & Ice", "Clean",    "Nordic", "Trevic",
                                                   "Metal",   "Retro",      "Midnight", "Forest", "Copper"};

/** Slot x theme, columns in menu order. */
// clang-format off
constexpr BD::PaletteColour themeTable[BD_ThemeSlots<SolvrinColor>::count][Themes::numThemes] = {
    //         Classic, Fire & Ice, Clean, Nordic, Trevic, Metal, Retro, Midnight, Forest, Copper
    /*  0 */ { BD::RED, BD::WHITE, BD::RED, BD::WHITE, BD::TR::BEIGE, BD::RED, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /*  1 */ { BD::RED_DARK, BD::WHITE_DARK, BD::RED_DARK, BD::WHITE_DARK, BD::TR::BEIGE_DARK, BD::RED_DARK, BD::MP::ORANGE_DARK, BD::MN::PINK_DARK, BD::FO::BROWN_DARK, BD::CO::COPPER_DARK },
    /*  2 */ { BD::RED, BD::BLUE, BD::PURPLE, BD::NO::YELLOW, BD::TR::RED, UNSET, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /*  3 */ { BD::RED_DARK, BD::BLUE_DARK, BD::PURPLE_DARK, BD::NO::YELLOW_DARK, BD::TR::RED_DARK, BD::BLACK, BD::MP::ORANGE_DARK, BD::MN::PINK_DARK, BD::FO::BROWN_DARK, BD::CO::COPPER_DARK },
    /*  4 */ { BD::TEXT_LABEL, BD::BLUE_DARK, BD::PURPLE_DARK, BD::NO::YELLOW_DARK, BD::TR::RED_DARK, BD::BLACK, BD::MP::ORANGE_DARK, BD::MN::PINK_DARK, BD::FO::BROWN_DARK, BD::CO::COPPER_DARK },
    /*  5 */ { BD::TEXT_LABEL, BD::BLUE_DARK, BD::PURPLE_DARK, BD::NO::YELLOW_DARK, BD::TR::RED_DARK, BD::BLACK, BD::MP::ORANGE_DARK, BD::MN::PINK_DARK, BD::FO::BROWN_DARK, BD::CO::COPPER_DARK },
    /*  6 */ { BD::TEXT_LABEL, BD::BLUE_DARK, BD::PURPLE_DARK, BD::NO::YELLOW_DARK, BD::TR::RED_DARK, BD::BLACK, BD::MP::ORANGE_DARK, BD::MN::PINK_DARK, BD::FO::BROWN_DARK, BD::CO::COPPER_DARK },
    /*  7 */ { BD::RED, BD::BLUE, BD::PURPLE, BD::NO::YELLOW, BD::TR::RED, BD::BLACK, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /*  8 */ { BD::RED, BD::BLUE, BD::PURPLE, BD::NO::YELLOW, BD::TR::RED, BD::TEXT_LABEL, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /*  9 */ { BD::GREEN, BD::PURPLE, BD::BLUE, BD::NO::BLUE, BD::TR::BROWN, UNSET, BD::MP::TEAL, BD::MN::CYAN, BD::FO::SAGE, BD::CO::PATINA },
    /* 10 */ { BD::GREEN_DARK, BD::PURPLE_DARK, BD::BLUE_DARK, BD::NO::BLUE_DARK, BD::TR::BROWN_DARK, BD::BLACK, BD::MP::TEAL_DARK, BD::MN::CYAN_DARK, BD::FO::SAGE_DARK, BD::CO::PATINA_DARK },
    /* 11 */ { BD::TEXT_LABEL, BD::PURPLE_DARK, BD::BLUE_DARK, BD::NO::BLUE_DARK, BD::TR::BROWN_DARK, BD::BLACK, BD::MP::TEAL_DARK, BD::MN::CYAN_DARK, BD::FO::SAGE_DARK, BD::CO::PATINA_DARK },
    /* 12 */ { BD::GREEN, BD::PURPLE, BD::BLUE, BD::NO::BLUE, BD::TR::BROWN, BD::BLACK, BD::MP::TEAL, BD::MN::CYAN, BD::FO::SAGE, BD::CO::PATINA },
    /* 13 */ { BD::GREEN, BD::PURPLE, BD::BLUE, BD::NO::BLUE, BD::TR::BROWN, BD::TEXT_LABEL, BD::MP::TEAL, BD::MN::CYAN, BD::FO::SAGE, BD::CO::PATINA },
    /* 14 */ { BD::BLUE, BD::YELLOW, BD::YELLOW, BD::NO::PURPLE, BD::TR::TEAL, UNSET, BD::MP::GOLD, BD::MN::VIOLET, BD::FO::MOSS, BD::CO::BRASS },
    /* 15 */ { BD::BLUE_DARK, BD::YELLOW_DARK, BD::YELLOW_DARK, BD::NO::PURPLE_DARK, BD::TR::TEAL_DARK, BD::BLACK, BD::MP::GOLD_DARK, BD::MN::VIOLET_DARK, BD::FO::MOSS_DARK, BD::CO::BRASS_DARK },
    /* 16 */ { BD::GREEN, BD::YELLOW_DARK, BD::YELLOW_DARK, BD::NO::PURPLE_DARK, BD::TR::TEAL_DARK, BD::BLACK, BD::MP::GOLD_DARK, BD::MN::VIOLET_DARK, BD::FO::MOSS_DARK, BD::CO::BRASS_DARK },
    /* 17 */ { BD::YELLOW, BD::YELLOW_DARK, BD::YELLOW_DARK, BD::NO::PURPLE_DARK, BD::TR::TEAL_DARK, BD::BLACK, BD::MP::GOLD_DARK, BD::MN::VIOLET_DARK, BD::FO::MOSS_DARK, BD::CO::BRASS_DARK },
    /* 18 */ { BD::RED, BD::YELLOW_DARK, BD::YELLOW_DARK, BD::NO::PURPLE_DARK, BD::TR::TEAL_DARK, BD::BLACK, BD::MP::GOLD_DARK, BD::MN::VIOLET_DARK, BD::FO::MOSS_DARK, BD::CO::BRASS_DARK },
    /* 19 */ { BD::BLUE, BD::YELLOW, BD::YELLOW, BD::NO::PURPLE, BD::TR::TEAL, BD::BLACK, BD::MP::GOLD, BD::MN::VIOLET, BD::FO::MOSS, BD::CO::BRASS },
    /* 20 */ { BD::BLUE, BD::YELLOW, BD::YELLOW, BD::NO::PURPLE, BD::TR::TEAL, BD::TEXT_LABEL, BD::MP::GOLD, BD::MN::VIOLET, BD::FO::MOSS, BD::CO::BRASS },
    /* 21 */ { BD::BLUE, BD::WHITE, BD::WHITE, BD::WHITE, BD::TR::BEIGE, BD::WHITE, BD::WHITE, BD::WHITE, BD::WHITE, BD::WHITE },
    /* 22 */ { BD::BLUE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::TR::BEIGE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK },
    /* 23 */ { BD::YELLOW, BD::YELLOW, BD::WHITE, BD::WHITE, BD::TR::BEIGE, BD::WHITE, BD::WHITE, BD::WHITE, BD::WHITE, BD::WHITE },
    /* 24 */ { BD::YELLOW_DARK, BD::YELLOW_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::TR::BEIGE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK },
    /* 25 */ { BD::GREEN, BD::BLUE, BD::WHITE, BD::WHITE, BD::TR::BEIGE, BD::RED, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /* 26 */ { BD::GREEN_DARK, BD::BLUE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::TR::BEIGE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK },
    /* 27 */ { BD::RED, BD::RED, BD::TEXT_LABEL, BD::TEXT_LABEL, BD::WHITE, BD::RED, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /* 28 */ { BD::RED_DARK, BD::RED_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK },
    /* 29 */ { BD::BLUE, BD::BLUE, BD::WHITE, BD::WHITE, BD::TR::BEIGE, BD::RED, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /* 30 */ { BD::BLUE_DARK, BD::BLUE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::TR::BEIGE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK },
    /* 31 */ { BD::PURPLE, BD::RED, BD::TEXT_LABEL, BD::TEXT_LABEL, BD::WHITE, BD::RED, BD::MP::ORANGE, BD::MN::PINK, BD::FO::BROWN, BD::CO::COPPER },
    /* 32 */ { BD::PURPLE_DARK, BD::RED_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK },
    /* 33 */ { BD::YELLOW, BD::WHITE, BD::WHITE, BD::WHITE, BD::TR::BEIGE, BD::WHITE, BD::WHITE, BD::WHITE, BD::WHITE, BD::WHITE },
    /* 34 */ { BD::YELLOW_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::TR::BEIGE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK, BD::WHITE_DARK },
    /* 35 */ { BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE, BACKGROUND_TONE },
};
// clang-format on

BD_Theme<SolvrinColor> build (int theme)
{
    // The index is not checked here. Callers must pass 0 to numThemes - 1, which the enumerators,
    // the name search and the range test in createByIndex() ensure.
    BD_Theme<SolvrinColor> result (themeNames[theme]);

    // The loop counter doubles as the enum value, which works because the slots are numbered 0 to
    // 35 without gaps. For Metal, slot 2 is skipped as UNSET while slot 3 is set to BD::BLACK.
    for (int slot = 0; slot < BD_ThemeSlots<SolvrinColor>::count; ++slot)
        if (themeTable[slot][theme] != UNSET)
            result.setColor ((SolvrinColor)slot, themeTable[slot][theme]);

    // Runs after the table and overrides its last row, so a theme with its own background needs a
    // change here as well as in the table.
    result.setColor (COL_BACKGROUND, BACKGROUND_TONE);
    return result;
}

// The live theme exists before any editor: build it with the module's load.
const BD_Theme<SolvrinColor>& liveThemeAtLoad = bd_liveTheme();
} // namespace

namespace Themes
{
// Also the starting content of the live theme and the fallback of both lookups.
BD_Theme<SolvrinColor> createClassic()
{
    return build (classic);
}
// The lookup key is "Fire & Ice"; createByName() given the function-style spelling "FireAndIce"
// returns Classic.
BD_Theme<SolvrinColor> createFireAndIce()
{
    return build (fireAndIce);
}
BD_Theme<SolvrinColor> createClean()
{
    return build (clean);
}
BD_Theme<SolvrinColor> createNordic()
{
    return build (nordic);
}
// Takes its colours from BD::TR except in the unlinked and side slots 27, 28, 31 and 32, which use
// the common whites, and the background.
BD_Theme<SolvrinColor> createTrevic()
{
    return build (trevic);
}
// The one theme with slots left unset.
BD_Theme<SolvrinColor> createMetal()
{
    return build (metal);
}
// From Metal to Copper, slots 25, 27, 29 and 31 share one colour within each theme, so the left
// and right meter bars look alike.
BD_Theme<SolvrinColor> createRetro()
{
    return build (retro);
}
BD_Theme<SolvrinColor> createMidnight()
{
    return build (midnight);
}
BD_Theme<SolvrinColor> createForest()
{
    return build (forest);
}
// The last column, index 9; a theme appended after it leaves the existing indices unchanged.
BD_Theme<SolvrinColor> createCopper()
{
    return build (copper);
}

juce::StringArray getNames()
{
    // The order matches createByIndex(), so a position in this list can be passed straight to it.
    return juce::StringArray (themeNames, numThemes);
}

BD_Theme<SolvrinColor> createByName (const juce::String& name)
{
    // "Retro" matches at i = 6 and builds column 6; "retro" matches nothing.
    for (int i = 0; i < numThemes; ++i)
        if (name == themeNames[i]) // exact and case-sensitive
            return build (i);

    // An unknown or empty name still gives a complete theme. The caller cannot tell this from a
    // real match except by comparing names itself.
    return build (classic);
}

BD_Theme<SolvrinColor> createByIndex (int index)
{
    // Both -1 and 10 give Classic, which keeps build() inside its table.
    return build (index >= 0 && index < numThemes ? index : (int)classic);
}
} // namespace Themes

// Returns the shared object itself, not a copy: a change made through the reference is seen by
// every other user in the module.
BD_Theme<SolvrinColor>& bd_liveTheme()
{
    // Being a local static, it is built on the first call, so code running during static
    // initialisation can use it regardless of the order in which files are initialised. The name
    // and colour tables it reads are constants, ready before that.
    static BD_Theme<SolvrinColor> live = Themes::createClassic();
    return live;
}
