#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The sign that a picture is on its way: four 8 x 8 squares in a row, 10
    pixels apart and centred in the component, whose opacities pulse along a
    sine, each a quarter of a cycle behind its left neighbour, so that the
    pulse runs from left to right. While the spinner is visible, a 50 ms timer
    steps it through the 30 steps of a cycle (1.5 s).

    Owned by the component that shows it (CachedUrlImage). Message thread.
*/
class LoaderSpinner : public juce::Component,
                      private juce::Timer
{
public:
    static constexpr int numSteps = 30;
    static constexpr int stepMs = 50;
    static constexpr int numSquares = 4;
    static constexpr int squareSize = 8;
    static constexpr int squarePitch = 10;
    /** The size it is shown at. */
    static constexpr int size = 40;

    LoaderSpinner() = default;
    ~LoaderSpinner() override = default;

    /** The step of the cycle shown, 0 to numSteps - 1. */
    int getStep() const { return step; }

    /** Opacity of square `square` (0 leftmost) at `step`, 0 to 1. */
    static float opacityOf (int step, int square);

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void timerCallback() override;

    int step = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoaderSpinner)
};
