#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded icon font (a CFF OpenType font with the Font Awesome 4 glyph
    set, code points U+F000 and up) and a painter for one glyph.

    The typeface is made once per process on first use (thread-safe static
    initialisation) and lives until the module's statics are destroyed; it does
    not depend on the FontManager instance. Drawing runs on the message thread.
*/
class FontAwesomeIcons
{
public:
    /** Code points used by the look-and-feels. */
    enum Icon
    {
        check      = 0xF00C,
        arrowLeft  = 0xF060,
        arrowRight = 0xF061,
        arrowUp    = 0xF062,
        arrowDown  = 0xF063,
        caretDown  = 0xF0D7,
        caretUp    = 0xF0D8
    };

    /** A new reference to the shared icon typeface; never null. */
    static juce::Typeface::Ptr getTypeface();

    /** Draws the glyph of `icon` at font height `size`, centred in `area`, in the
        context's current colour. Leaves the icon font selected in `g`. */
    static void drawIcon (juce::Graphics& g, int icon, float size, juce::Rectangle<float> area);

private:
    FontAwesomeIcons() = delete;
};
