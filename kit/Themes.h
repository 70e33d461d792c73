#pragma once

#include "SolvrinColor.h"

/**
    Solvrin's ten colour themes and the live theme of the process.

    Each builder returns a new theme by value, named as the theme menu shows it
    and as the configuration stores it. The builders read one table (slot x
    theme) of palette colours, fixed at compile time, so they are safe to call
    from any load-time initialisation. Message thread apart from that.
*/
namespace Themes
{
BD_Theme<SolvrinColor> createClassic();
BD_Theme<SolvrinColor> createFireAndIce();
BD_Theme<SolvrinColor> createClean();
BD_Theme<SolvrinColor> createNordic();
BD_Theme<SolvrinColor> createTrevic();
BD_Theme<SolvrinColor> createMetal();
BD_Theme<SolvrinColor> createRetro();
BD_Theme<SolvrinColor> createMidnight();
BD_Theme<SolvrinColor> createForest();
BD_Theme<SolvrinColor> createCopper();

/** Number of themes, and the theme menu's item id of the first one: item id
    minus firstMenuItemId indexes getNames(). */
constexpr int numThemes = 10;
constexpr int firstMenuItemId = 1001;

/** The ten names in menu order: "Classic", "Fire & Ice", "Clean", "Nordic",
    "Trevic", "Metal", "Retro", "Midnight", "Forest", "Copper". */
juce::StringArray getNames();

/** The theme of that exact (case-sensitive) name; any other name, the empty
    one included, gives Classic. */
BD_Theme<SolvrinColor> createByName (const juce::String& name);

/** The theme at a menu index 0-9; any other index gives Classic. */
BD_Theme<SolvrinColor> createByIndex (int index);
} // namespace Themes

/** The live theme of the process, behind the name COLORS.

    Built as Classic on first use (and at the latest by the kit's load-time
    initialisation); one object for the whole module whose colour storage is
    never reallocated: layers keep slot addresses from COLORS.getColorPtr(), and
    a theme change copies the chosen theme in with COLORS.copyFrom (theme).
    Reached through a function so that no load-time caller can find it unbuilt.
    Message thread only.
*/
BD_Theme<SolvrinColor>& bd_liveTheme();

#define COLORS (bd_liveTheme())
