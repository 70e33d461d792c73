/*
 * Paints buttons whose text is one icon-font glyph, in two ways. A toggle gets the inherited face
 * first and then its glyph, at a design height looked up from the text; a text button gets the
 * glyph alone, sized from the button's height. Both read scale at each call, so a new value shows
 * at the next repaint.
 */
#include "LookAndFeelToolbarSymbol.h"

#include "FontManager.h"

namespace
{
bool isGlyph (const juce::String& text, juce::juce_wchar code)
{
    // The whole text must equal the one glyph, so an empty or longer text matches no code and gets
    // the default height.
    return text == juce::String::charToString (code);
}
} // namespace

float LookAndFeelToolbarSymbol::glyphHeight (const juce::String& text)
{
    for (juce::juce_wchar code : { 0xF060, 0xF061, 0xF062, 0xF063, 0xF0D8, 0xF004 })
        if (isGlyph (text, code))
            return 10.0f;

    if (isGlyph (text, 0xF27E))
        return 13.0f;

    return 12.4f;
}

void LookAndFeelToolbarSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, button.isEnabled(),
                                 button.findColour (juce::TextButton::buttonColourId));

    const auto text = button.getButtonText();
    g.setFont (FontManager::getIconFont (glyphHeight (text) * scale));
    drawTextWithDarkCopy (g, button, text, juce::Colour (0x99000000));
}

void LookAndFeelToolbarSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const int width = button.getWidth(), height = button.getHeight();
    // Half the button's height, capped: at scale 1 a 30 px button gives 15, and from 36 px up the
    // glyph stays at 18.
    g.setFont (FontManager::getIconFont (juce::jmin (0.5f * (float) height, 18.0f * scale)));

    // The casts drop fractions: at scale 1 the text area starts at (1, 1), 2 px narrower than the
    // button and just as high.
    const int x0 = (int) (1.5f * scale), y0 = (int) (1.5f * scale);
    const int w0 = width - (int) (2.5f * scale), h0 = height - (int) (0.5f * scale);
    const auto text = button.getButtonText();

    auto draw = [&] (juce::Colour colour, int x, int y)
    {
        g.setColour (colour);
        g.drawFittedText (text, x, y, w0, h0, juce::Justification::centred, 2, 0.0f);
    };

    const auto onColour = button.findColour (juce::TextButton::textColourOnId).withAlpha (1.0f);

    if (shouldDrawButtonAsDown)
    {
        // Pressed: the glyph sinks by half a design pixel and loses its shadow.
        draw (onColour, x0, y0 + (int) (0.5f * scale));
        return;
    }

    const bool lit = button.getToggleState() || (shouldDrawButtonAsHighlighted && button.isEnabled());

    // The dark copy goes first so that the glyph covers all but its offset edge.
    if (! lit)
        draw (juce::Colours::black.withAlpha (0.15f), x0 + 1, y0 + 1);

    if (lit || shouldDrawButtonAsHighlighted)
        draw (onColour, x0, y0);
    else
        draw (button.findColour (juce::TextButton::textColourOffId).withAlpha (0.65f), x0, y0);
}
