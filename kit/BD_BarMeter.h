#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A plain level bar: a filled rectangle whose length follows a level from 0 to
    1, and a thin peak mark that holds the highest recent level for ten updates
    and then sinks by at most 0.01 per update. The bar itself falls by at most
    0.1 per update and rises at once.

    The owner pushes levels with setValue(); when the pushes stop, the meter's
    own 60 Hz timer lets the level decay (x0.85 per tick from the third tick on),
    so a meter fed at the timer's rate never decays on its own. Fills in one of
    four directions (0 bottom-up, 1 left-to-right, 2 top-down, 3 right-to-left)
    in one colour; the mark is that colour darkened. Ignores the mouse.
    Message thread only; painting is one rectangle and one line.
*/
class BD_BarMeter : public juce::Component, public juce::Timer
{
public:
    BD_BarMeter();
    ~BD_BarMeter() override;

    /** Pushes a level: clamped to 0..1 (NaN counts as 0), one update, repaint. */
    void setValue (float level);

    /** One update of bar and peak toward the last input level, then repaint. */
    void updateValuesHold();

    /** Input, bar and peak back to 0, hold restarted; repaint. */
    void resetValuesHold();

    void setOrientation (int newOrientation) noexcept { orientation = newOrientation; }
    void setColor (juce::Colour newColour) noexcept { colour = newColour; }

    /** Fills the bar for a level in the meter's colour (nothing below 0.000001). */
    void drawBar (juce::Graphics& g, float level);

    /** Draws the peak mark for a level (nothing below 0.000001). */
    void drawMark (juce::Graphics& g, float level);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One tick of the 60 Hz decay timer. */
    void timerCallback() override;

    float getInputLevel() const noexcept { return inputLevel; }
    float getBarLevel() const noexcept { return barLevel; }
    float getPeakLevel() const noexcept { return peakLevel; }
    int getHoldCount() const noexcept { return holdCount; }

private:
    void updateStep (float target) noexcept;

    juce::Rectangle<float> paintBounds;
    juce::Colour colour { 0xFFFF0000u };
    int orientation = 0;
    float inputLevel = 0.0f;
    float barLevel = 0.0f;
    float peakLevel = 0.0f;
    int holdCount = 0;
    int idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_BarMeter)
};
