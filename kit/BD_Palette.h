#pragma once

#include <juce_graphics/juce_graphics.h>

/** The brand kit's fixed palette: every brand colour is taken from here by name
    (`BD::RED`, `BD::TR::TEAL_DARK`).

    juce::Colour has no constexpr constructor, so a namespace-scope juce::Colour
    would be built by each translation unit's load-time initialisation, and a
    load-time caller in another unit (the live theme is built at load from these
    values) could read it still zero. Each constant is therefore a
    BD::PaletteColour: a literal ARGB value, fixed at compile time, that turns
    into a juce::Colour wherever one is expected (`g.setColour (BD::BG)`,
    `std::vector<juce::Colour> { BD::RED }`) and forwards the few juce::Colour
    queries the kit uses (`BD::BG.brighter (0.25f)`). Read-only; any thread.
*/
namespace BD
{
struct PaletteColour
{
    juce::uint32 argb;

    /** The juce::Colour of this value. */
    juce::Colour colour() const noexcept { return juce::Colour (argb); }
    operator juce::Colour() const noexcept { return colour(); }

    constexpr juce::uint32 getARGB() const noexcept { return argb; }
    constexpr juce::uint8 getAlpha() const noexcept { return (juce::uint8) (argb >> 24); }
    constexpr juce::uint8 getRed() const noexcept { return (juce::uint8) (argb >> 16); }
    constexpr juce::uint8 getGreen() const noexcept { return (juce::uint8) (argb >> 8); }
    constexpr juce::uint8 getBlue() const noexcept { return (juce::uint8)argb; }
    constexpr bool isOpaque() const noexcept { return getAlpha() == 0xff; }

    float getFloatAlpha() const noexcept { return colour().getFloatAlpha(); }
    juce::Colour brighter (float amount = 0.4f) const noexcept { return colour().brighter (amount); }
    juce::Colour darker (float amount = 0.4f) const noexcept { return colour().darker (amount); }
    juce::Colour withAlpha (float alpha) const noexcept { return colour().withAlpha (alpha); }
    juce::Colour withMultipliedAlpha (float multiplier) const noexcept
    {
        return colour().withMultipliedAlpha (multiplier);
    }
    juce::Colour contrasting (float amount = 1.0f) const noexcept { return colour().contrasting (amount); }
    juce::Colour interpolatedWith (juce::Colour other, float proportion) const noexcept
    {
        return colour().interpolatedWith (other, proportion);
    }
    juce::String toString() const { return colour().toString(); }
};

constexpr bool operator== (PaletteColour a, PaletteColour b) noexcept
{
    return a.argb == b.argb;
}
constexpr bool operator!= (PaletteColour a, PaletteColour b) noexcept
{
    return a.argb != b.argb;
}
inline bool operator== (PaletteColour a, const juce::Colour& b) noexcept
{
    return a.argb == b.getARGB();
}
inline bool operator== (const juce::Colour& a, PaletteColour b) noexcept
{
    return a.getARGB() == b.argb;
}
inline bool operator!= (PaletteColour a, const juce::Colour& b) noexcept
{
    return !(a == b);
}
inline bool operator!= (const juce::Colour& a, PaletteColour b) noexcept
{
    return !(a == b);
}

//==============================================================================
// Marker colours: the parts of the knob artwork that a theme recolours.
constexpr PaletteColour REPLACE1{0xFFFF00FF}; // written "#f0f" in the artwork
constexpr PaletteColour REPLACE2{0xFFFF00FE};
constexpr PaletteColour REPLACE3{0xFFFE00FE};
constexpr PaletteColour REPLACE4{0xFFFE01FE};

// Interface greys.
constexpr PaletteColour BG{0xFF1F1F1F};
constexpr PaletteColour FFT_LINES{0xFF2E2E2E};
constexpr PaletteColour TEXT_LABEL{0xFFBBBABB};
constexpr PaletteColour TOOLBAR_OFF = TEXT_LABEL;

// Base colours: the button and toolbar artwork is drawn in these.
constexpr PaletteColour BLACK{0xFF000000};
constexpr PaletteColour WHITE{0xFFF3E2D4};
constexpr PaletteColour WHITE_DARK{0xFF6F6D6A};
constexpr PaletteColour PURPLE{0xFFA027C6};
constexpr PaletteColour PURPLE_DARK{0xFF54116A};
constexpr PaletteColour BLUE{0xFF4887C6};
constexpr PaletteColour BLUE_DARK{0xFF1E3E5C};
constexpr PaletteColour GREEN{0xFF5A951E};
constexpr PaletteColour GREEN_DARK{0xFF32540D};
constexpr PaletteColour GREEN_BRIGHT{0xFF99FF32};
constexpr PaletteColour RED{0xFFBE2F14};
constexpr PaletteColour RED_DARK{0xFF731A08};
constexpr PaletteColour YELLOW{0xFFB6811F};
constexpr PaletteColour YELLOW_DARK{0xFF6D4C0E};

//==============================================================================
/** Nordic. */
namespace NO
{
    constexpr PaletteColour YELLOW{0xFFF5EA5A};
    constexpr PaletteColour YELLOW_DARK{0xFF6F6A31};
    constexpr PaletteColour BLUE{0xFF39B5E0};
    constexpr PaletteColour BLUE_DARK{0xFF235566};
    constexpr PaletteColour PURPLE{0xFFB61DE2};
    constexpr PaletteColour PURPLE_DARK{0xFF6D2083};
} // namespace NO

/** Trevic. */
namespace TR
{
    constexpr PaletteColour BEIGE{0xFFF2DCC2};
    constexpr PaletteColour BEIGE_DARK{0xFF766656};
    constexpr PaletteColour RED{0xFFC45445};
    constexpr PaletteColour RED_DARK{0xFF7A2F25};
    constexpr PaletteColour BROWN{0xFFC48D78};
    constexpr PaletteColour BROWN_DARK{0xFF654336};
    constexpr PaletteColour TEAL{0xFF2F8A98};
    constexpr PaletteColour TEAL_DARK{0xFF0B4E57};
} // namespace TR

/** A sub-palette that no theme uses. */
namespace ME
{
    constexpr PaletteColour RED{0xFFCD4245};
    constexpr PaletteColour RED_DARK{0xFF751F21};
    constexpr PaletteColour MAUVE{0xFF9D777B};
    constexpr PaletteColour MAUVE_DARK{0xFF533C3F};
    constexpr PaletteColour TERRACOTTA{0xFFC3734B};
    constexpr PaletteColour TERRACOTTA_DARK{0xFF603520};
} // namespace ME

/** Retro. */
namespace MP
{
    constexpr PaletteColour ORANGE{0xFFBA5900};
    constexpr PaletteColour ORANGE_DARK{0xFF6B3300};
    constexpr PaletteColour GOLD{0xFFB88608};
    constexpr PaletteColour GOLD_DARK{0xFF5C4306};
    constexpr PaletteColour TEAL{0xFF008C79};
    constexpr PaletteColour TEAL_DARK{0xFF00493C};
} // namespace MP

/** Midnight. */
namespace MN
{
    constexpr PaletteColour PINK{0xFFE00086};
    constexpr PaletteColour PINK_DARK{0xFF84004F};
    constexpr PaletteColour CYAN{0xFF0088A0};
    constexpr PaletteColour CYAN_DARK{0xFF00474F};
    constexpr PaletteColour VIOLET{0xFFD714FF};
    constexpr PaletteColour VIOLET_DARK{0xFF6B0099};
} // namespace MN

/** Forest. */
namespace FO
{
    constexpr PaletteColour MOSS{0xFF2B8900};
    constexpr PaletteColour MOSS_DARK{0xFF214900};
    constexpr PaletteColour BROWN{0xFFCC5B00};
    constexpr PaletteColour BROWN_DARK{0xFF6D3100};
    constexpr PaletteColour SAGE{0xFF009664};
    constexpr PaletteColour SAGE_DARK{0xFF004C32};
} // namespace FO

/** Copper. */
namespace CO
{
    constexpr PaletteColour COPPER{0xFFD84100};
    constexpr PaletteColour COPPER_DARK{0xFF7C2300};
    constexpr PaletteColour PATINA{0xFF008C79};
    constexpr PaletteColour PATINA_DARK{0xFF00493C};
    constexpr PaletteColour BRASS{0xFFB27C00};
    constexpr PaletteColour BRASS_DARK{0xFF564200};
} // namespace CO
} // namespace BD
