/*
 * Draws the toggle through the inherited drawStateLetters, passing true where LookAndFeelToolbarBA
 * passes false.
 */
#include "LookAndFeelToolbarAB.h"

void LookAndFeelToolbarAB::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawStateLetters (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, true);
}
