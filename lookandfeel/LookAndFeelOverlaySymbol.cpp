/*
 * Draws a button's text with the icon font, so the text itself selects the picture. Text buttons
 * go through the inherited caption helper and change only the font; toggle buttons are painted
 * here completely, at a size that depends on the glyph.
 */
#include "LookAndFeelOverlaySymbol.h"

#include "FontAwesomeIcons.h"
#include "FontManager.h"

namespace
{
/** The glyphs that a toggle button draws a size smaller: the four arrows and the up caret. */
bool isSmallToggleGlyph (const juce::String& text)
{
    // Each code becomes a one-character string and the whole text must equal it, so an arrow
    // followed by another character gets the larger size.
    for (int code : { FontAwesomeIcons::arrowLeft, FontAwesomeIcons::arrowRight, FontAwesomeIcons::arrowUp,
                      FontAwesomeIcons::arrowDown, FontAwesomeIcons::caretUp })
        if (text == juce::String::charToString ((juce::juce_wchar) code))
            return true;

    return false;
}
} // namespace

void LookAndFeelOverlaySymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawCaptionWithWhiteCopy (g, button, FontManager::getIconFont (14.0f * scale));
}

void LookAndFeelOverlaySymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto text = button.getButtonText();
    g.setFont (FontManager::getIconFont ((isSmallToggleGlyph (text) ? 10.0f : 11.0f) * scale));

    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));

    g.setColour (captionColour (button));
    g.drawFittedText (text, 1, yIndent, button.getWidth() - 2, button.getHeight() - 2 * yIndent,
                      juce::Justification::centred, 2);
}
