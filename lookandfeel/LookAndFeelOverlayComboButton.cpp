/*
 * Gives a text button the look of a combo box by replacing only its caption drawing, so the face
 * stays with the base class. Text and arrow share one colour, and their offsets follow scale.
 */
#include "LookAndFeelOverlayComboButton.h"

#include "FontManager.h"

void LookAndFeelOverlayComboButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float s = scale;
    const int w = button.getWidth(), h = button.getHeight();
    const auto colour = button.findColour (juce::ComboBox::textColourId, false);

    g.setFont (FontManager::getInstance()->getRegularFont (14.0f * s, false));
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), (int) (8.5f * s), (int) (2.5f * s), w - (int) (26.5f * s),
                      h - (int) (6.5f * s), juce::Justification::centredLeft, 1, 1.0f);

    // The arrow's top stays at the same distance from the button's top, whatever its height.
    const float top = (float) (int) ((float) (int) (2.5f * s) + 8.0f * s);
    const float right = (float) w;

    juce::Path arrow;
    // At scale 1 in a button 100 wide the corners are (88, 10), (94, 10) and (91, 15). The text
    // box ends at 8 + 74 = 82, six pixels before the arrow.
    arrow.addTriangle (right - 12.0f * s, top, right - 6.0f * s, top, right - 9.0f * s, top + 5.0f * s);

    g.setColour (colour);
    g.fillPath (arrow);
}
