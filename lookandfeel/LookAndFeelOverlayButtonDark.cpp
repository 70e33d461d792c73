/*
 * Draws a text button's caption alone, in a colour that follows its toggle state. The constructor
 * walks the other class's table and swaps two values on the way, so a change to that table reaches
 * this class too, except for those two captions. Painting reads the colours back through
 * findColour.
 */
#include "LookAndFeelOverlayButtonDark.h"

#include "FontManager.h"
#include "LookAndFeelOverlayButton.h"

LookAndFeelOverlayButtonDark::LookAndFeelOverlayButtonDark()
{
    // LookAndFeelOverlayButton's table in its order, with dark captions.
    for (auto& row : LookAndFeelOverlayButton::standardColours)
    {
        auto argb = row[1];

        // Matches by id, not by position, so reordering the table keeps the captions dark.
        if (row[0] == (juce::uint32) juce::TextButton::textColourOnId)
            argb = 0xFF000000;
        else if (row[0] == (juce::uint32) juce::TextButton::textColourOffId)
            argb = 0xAA000000;

        setColour ((int) row[0], juce::Colour (argb));
    }
}

LookAndFeelOverlayButtonDark::~LookAndFeelOverlayButtonDark() = default;

juce::Font LookAndFeelOverlayButtonDark::getTextButtonFont (juce::TextButton&)
{
    return FontManager::getInstance()->getBoldFont (14.0f * scale, false);
}

void LookAndFeelOverlayButtonDark::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelOverlayButtonDark::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (FontManager::getInstance()->getBoldFont (14.0f * scale, false));

    // Unlike LookAndFeelOverlayButton, the cap on the inset follows the scale.
    const int inset = juce::jmin (button.proportionOfHeight (0.3f), (int) (4.5f * scale));

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId
                                                  : juce::TextButton::textColourOffId;
    // A colour set on the button itself wins over the table. Dimming scales the existing alpha:
    // 0xAA (170) becomes about 119 when disabled.
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.7f));

    // The box starts one pixel in from the left whatever edges are connected.
    g.drawFittedText (button.getButtonText(), 1, inset, button.getWidth() - 2, button.getHeight() - 2 * inset,
                      juce::Justification::centred, 2, 0.0f);
}
