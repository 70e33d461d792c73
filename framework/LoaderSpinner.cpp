#include "LoaderSpinner.h"

namespace
{
/** Mid grey: seen on light and dark backgrounds alike. */
const juce::Colour squareColour (0xff808080);
} // namespace

float LoaderSpinner::opacityOf (int stepNumber, int square)
{
    const double cycles = (double) stepNumber / numSteps - (double) square / numSquares;
    return (float) (0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * cycles));
}

void LoaderSpinner::paint (juce::Graphics& g)
{
    // Whole pixels, so the squares stay sharp.
    const int rowWidth = (numSquares - 1) * squarePitch + squareSize;
    const int left = (getWidth() - rowWidth) / 2;
    const int top = (getHeight() - squareSize) / 2;
    for (int i = 0; i < numSquares; ++i)
    {
        g.setColour (squareColour.withMultipliedAlpha (opacityOf (step, i)));
        g.fillRect (left + i * squarePitch, top, squareSize, squareSize);
    }
}

void LoaderSpinner::visibilityChanged()
{
    // A hidden spinner costs nothing.
    if (isVisible())
        startTimer (stepMs);
    else
        stopTimer();
}

void LoaderSpinner::timerCallback()
{
    step = (step + 1) % numSteps;
    repaint();
}
