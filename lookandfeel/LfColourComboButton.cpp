#include "LfColourComboButton.h"

void LfColourComboButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto swatch = button.getLocalBounds().toFloat().reduced (6.0f * scale);

    // A button too small for the inset keeps only its face.
    if (swatch.isEmpty())
        return;

    g.setColour (button.findColour (juce::TextButton::textColourOnId, false));
    g.fillRoundedRectangle (swatch, 4.0f * scale);
}
