#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A passive ring of tick marks around a rotary control: numTicks + 1 short
    radial ticks over angleRange degrees from startAngle (clockwise from 12
    o'clock), a longer marker at each end, an optional value marker and an
    optional dark track arc inside the ring, each with a shadow one scaled pixel
    down and right.

    Held by value by every BetterSlider, which sizes it to the knob area; the
    owner writes the members directly (scale, padding and maxDiameter take effect
    at the next resized(), the rest at the next repaint). Ignores the mouse and
    caches its painting in an image. Message thread only.
*/
class RotaryRuler : public juce::Component
{
public:
    RotaryRuler();
    ~RotaryRuler() override;

    void paint (juce::Graphics& g) override;

    /** Places the ring square at the top edge, centred horizontally when the
        component is wider than tall, no larger than maxDiameter (when above 0). */
    void resized() override;

    /** Tick half-width and end-marker width (radians) for an unscaled ring diameter. */
    static std::pair<float, float> tickWidthsFor (float unscaledDiameter) noexcept;

    /** Angle (degrees) of tick j; with no intervals every tick sits at startAngle. */
    float tickAngle (int j) const noexcept;

    float startAngle = -132.0f;
    float angleRange = 264.0f;
    float padding = 0.0f;
    float value = -1.0f;
    float valueMin = 0.0f;
    float valueMax = 1.0f;
    bool showTrack = false;
    int numTicks = 48;
    float scale = 1.0f;
    juce::Colour tickColour { 0xDDFFFFFFu };
    juce::Colour shadowColour { 0x55000000u };
    int gradientMode = 0;
    float maxDiameter = 0.0f;
    juce::Rectangle<float> rulerBounds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryRuler)
};
