/*
 * Hands out three embedded typefaces as JUCE fonts. Each getter keeps its face in a function-local
 * static, so only the first call pays for building it, and a shared helper then makes a new font
 * value at the height asked for.
 */
#include "BD_Fonts.h"

#include "EmbeddedTypeface.h"

#include <BinaryData.h>

namespace
{
juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
{
    return juce::Font (face).withHeight (height);
}
} // namespace

juce::Font BD_Fonts::getRegular (float height)
{
    static const juce::Typeface::Ptr face =
        EmbeddedTypeface::create (BinaryData::opensansregularwebfont_ttf, BinaryData::opensansregularwebfont_ttfSize);
    return fontOf (face, height);
}

juce::Font BD_Fonts::getBold (float height)
{
    static const juce::Typeface::Ptr face =
        EmbeddedTypeface::create (BinaryData::opensanssemiboldwebfont_ttf, BinaryData::opensanssemiboldwebfont_ttfSize);
    return fontOf (face, height);
}

juce::Font BD_Fonts::getItalic (float height)
{
    static const juce::Typeface::Ptr face =
        EmbeddedTypeface::create (BinaryData::opensansitalicwebfont_ttf, BinaryData::opensansitalicwebfont_ttfSize);
    return fontOf (face, height);
}
