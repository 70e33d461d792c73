#include "EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool EmbeddedTypeface::isUsableFontData (const void* data, size_t numBytes)
{
    // sfnt needs at least its offset table (12 bytes) plus one table record.
    if (data == nullptr || numBytes < 28 || numBytes > (size_t) std::numeric_limits<FT_Long>::max())
        return false;

    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    bool usable = false;
    FT_Face face = nullptr;

    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0)
    {
        usable = FT_IS_SCALABLE (face)
                 && face->num_charmaps > 0
                 && face->charmaps != nullptr
                 && face->ascender - face->descender != 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
}

juce::Typeface::Ptr EmbeddedTypeface::create (const void* data, size_t numBytes)
{
    if (isUsableFontData (data, numBytes))
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes))
            return typeface;

    return createFallback (juce::Font::plain);
}

juce::Typeface::Ptr EmbeddedTypeface::createFallback (int styleFlags)
{
    // Resolved directly (not through a look-and-feel), so this may run inside
    // the font manager's constructor.
    juce::Font font (juce::Font::getDefaultSansSerifFontName(), 14.0f, styleFlags);
    return juce::Font::getDefaultTypefaceForFont (font);
}
