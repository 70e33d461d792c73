/*
 * Draws the toggle through the inherited drawStateLetters, passing false where
 * LookAndFeelToolbarAB passes true.
 */
#include "LookAndFeelToolbarBA.h"

void LookAndFeelToolbarBA::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawStateLetters (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, false);
}
