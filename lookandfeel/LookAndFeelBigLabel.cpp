/*
 * Draws labels by passing a bold font and a fixed dark colour to LookAndFeelOverlayButton's shared
 * label painter, reading `scale` at each paint.
 */
#include "LookAndFeelBigLabel.h"

#include "FontManager.h"
#include "LookAndFeelOverlayButton.h"

void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LookAndFeelOverlayButton::drawLabelWithWhiteCopy (g, label,
                                                      FontManager::getInstance()->getBoldFont (24.0f * scale, false),
                                                      juce::Colour (0xFF111111));
}
