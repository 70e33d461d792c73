/*
 * Hands the embedded icon font to EmbeddedTypeface, keeps the resulting typeface in a
 * function-local static, and paints single glyphs by turning a code point into a one-character
 * string drawn in that face.
 */
#include "FontAwesomeIcons.h"

#include "EmbeddedTypeface.h"

#include <FontAwesomeData.h>

juce::Typeface::Ptr FontAwesomeIcons::getTypeface()
{
    static const juce::Typeface::Ptr typeface = EmbeddedTypeface::create (FontAwesomeData::FontAwesome_otf,
                                                                          FontAwesomeData::FontAwesome_otfSize);
    return typeface;
}

void FontAwesomeIcons::drawIcon (juce::Graphics& g, int icon, float size, juce::Rectangle<float> area)
{
    g.setFont (juce::Font (getTypeface()).withHeight (size));
    g.drawText (juce::String::charToString ((juce::juce_wchar) icon), area, juce::Justification::centred, false);
}
