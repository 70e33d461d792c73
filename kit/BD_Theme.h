#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The number of slots of a theme's slot enum; specialised once per enum. */
template <typename Slot> struct BD_ThemeSlots;

/**
    A named table of colours, one per slot of the enum `Slot` (a knob's pointer,
    a button's on state, ...).

    A new theme has every slot transparent black (0x00000000); builders set the
    slots they use. Out-of-range slots are ignored on write, read as transparent
    black and have no address. The colour storage is sized once by the
    constructor; copyFrom() writes into it in place, so slot addresses taken with
    getColorPtr() stay valid for the life of the theme (the live theme relies on
    this). Copyable. Message thread only; no lock.
*/
template <typename Slot> class BD_Theme
{
public:
    explicit BD_Theme (const juce::String& themeName = {})
        : name (themeName), colors ((size_t)BD_ThemeSlots<Slot>::count), numColors ((size_t)BD_ThemeSlots<Slot>::count)
    {
    }

    /** Writes one slot; does nothing for a slot at or beyond numColors. */
    void setColor (Slot slot, juce::Colour colour)
    {
        if (isValid (slot))
            colors[(size_t)slot] = colour;
    }

    /** The slot's colour, or transparent black for a slot at or beyond numColors. */
    juce::Colour getColor (Slot slot) const { return isValid (slot) ? colors[(size_t)slot] : juce::Colour(); }

    /** The address of the slot, or null for a slot at or beyond numColors. */
    const juce::Colour* getColorPtr (Slot slot) const { return isValid (slot) ? &colors[(size_t)slot] : nullptr; }

    /** Copies another theme's colours element by element into this theme's
        existing storage, then its name; no reallocation, so every slot address
        stays valid. A theme with another slot count is not copied (nothing
        changes, the name included) and false is returned. Copying a theme into
        itself changes nothing.
    */
    bool copyFrom (const BD_Theme& other)
    {
        if (other.numColors != numColors || other.colors.size() != colors.size())
            return false;

        if (&other != this)
        {
            for (size_t i = 0; i < colors.size(); ++i)
                colors[i] = other.colors[i];
            name = other.name;
        }
        return true;
    }

    juce::String name;
    std::vector<juce::Colour> colors;
    size_t numColors;

private:
    bool isValid (Slot slot) const noexcept
    {
        return (long long)slot >= 0 && (size_t)slot < numColors && (size_t)slot < colors.size();
    }
};
