/*
 * Moves a bar and a peak mark toward the pushed level and draws both. Pushes, timer ticks and
 * updateValuesHold() all pass inputLevel to updateStep(), where bar, peak and hold count change
 * together. Painting reads the results and scales them to the size that resized() stored last.
 */
#include "BD_BarMeter.h"

BD_BarMeter::BD_BarMeter()
{
    setInterceptsMouseClicks (false, false);
    colour = juce::Colour (255, 0, 0);
    startTimerHz (60);
}

BD_BarMeter::~BD_BarMeter()
{
    stopTimer();
}

// A target at or above the peak lifts both values and restarts the hold. With the peak at 0.8 and
// a target of 0, ten updates leave the peak alone and the eleventh gives 0.79. A target between
// bar and peak makes the bar's difference negative, so the bar jumps up to it.
void BD_BarMeter::updateStep (float target) noexcept
{
    if (target >= peakLevel)
    {
        holdCount = 0;
        barLevel = peakLevel = target;
    }
    else if (peakLevel > 0.0f)
    {
        if (++holdCount > 10)
            peakLevel -= juce::jmin (peakLevel - target, 0.01f);
        barLevel -= juce::jmin (barLevel - target, 0.1f);
    }
}

void BD_BarMeter::setValue (float level)
{
    // NaN (a silent channel divided by zero upstream) reads as no level: it would
    // otherwise stick in every comparison and end up truncated to an int.
    if (!(level >= 0.0f))
        level = 0.0f;
    level = juce::jmin (level, 1.0f);

    idleTicks = 0;
    inputLevel = level;
    updateStep (level);
    repaint();
}

void BD_BarMeter::updateValuesHold()
{
    updateStep (inputLevel);
    repaint();
}

void BD_BarMeter::resetValuesHold()
{
    inputLevel = barLevel = peakLevel = 0.0f;
    holdCount = 0;
    repaint();
}

void BD_BarMeter::timerCallback()
{
    if (++idleTicks <= 2)
        return;

    // The input itself decays, so the bar chases a moving target: the input goes from 1.0 to 0.85
    // and 0.7225 while the bar goes to 0.9 and 0.8.
    inputLevel *= 0.85f;
    updateStep (inputLevel);
    repaint();
}

void BD_BarMeter::paint (juce::Graphics& g)
{
    drawBar (g, barLevel);
    drawMark (g, peakLevel);
}

void BD_BarMeter::resized()
{
    paintBounds = getBounds().toFloat();
}

void BD_BarMeter::drawBar (juce::Graphics& g, float v)
{
    // Written so that NaN also draws nothing.
    if (!(v >= 0.0f))
        return;
    v = juce::jmin (v, 1.0f);
    if (v < 0.000001f)
        return;

    const float w = paintBounds.getWidth(), h = paintBounds.getHeight();
    juce::Rectangle<int> r;
    switch (orientation)
    {
        // The height is what the truncated top leaves over, so the bar ends at the bottom edge:
        // 101 high at level 0.5 gives top 50 and height 51.
        case 0: r = {0, (int) ((1.0f - v) * h), (int) w, (int) h - (int) ((1.0f - v) * h)}; break;
        case 1: r = {0, 0, (int) (v * w), (int) h}; break;
        case 2: r = {0, 0, (int) w, (int) (v * h)}; break;
        case 3: r = {(int) ((1.0f - v) * w), 0, (int) w - (int) ((1.0f - v) * w), (int) h}; break;
        default: break;
    }

    g.setColour (colour);
    g.fillRect (r);
}

void BD_BarMeter::drawMark (juce::Graphics& g, float p)
{
    if (!(p >= 0.0f))
        return;
    p = juce::jmin (p, 1.0f);
    if (p < 0.000001f)
        return;

    const float w = paintBounds.getWidth(), h = paintBounds.getHeight();
    const float across = 0.3f * (float) getWidth();
    const float along = 0.3f * (float) getHeight();
    juce::Line<float> line;
    float thickness = across;
    switch (orientation)
    {
        case 0: line = {0.0f, (float) (int) ((1.0f - p) * h), (float) (int) w, (float) (int) ((1.0f - p) * h)}; break;
        case 1: line = {(float) (int) (p * w), 0.0f, (float) (int) (p * w), (float) (int) h}; thickness = along; break;
        case 2: line = {0.0f, (float) (int) (p * h), (float) (int) w, (float) (int) (p * h)}; break;
        case 3:
            line = {(float) (int) ((1.0f - p) * w), 0.0f, (float) (int) ((1.0f - p) * w), (float) (int) h};
            thickness = along;
            break;
        default: break;
    }

    g.setColour (colour.darker (0.3f));
    g.drawLine (line, thickness);
}
