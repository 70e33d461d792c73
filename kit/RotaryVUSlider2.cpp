#include "RotaryVUSlider2.h"

RotaryVUSlider2::RotaryVUSlider2() = default;

RotaryVUSlider2::~RotaryVUSlider2() = default;

void RotaryVUSlider2::paint (juce::Graphics& g)
{
    paintVU (g, false, true, getHeight());
}

void RotaryVUSlider2::resized()
{
    RotaryVUSlider::resized();
    ruler.setBounds (getLocalBounds());
    preparePathsAndDraw();
}

void RotaryVUSlider2::preparePathsAndDraw()
{
    const float w = (float) getWidth();
    const juce::Rectangle<float> square (0.0f, 0.0f, w, w);
    const int n = (int) (vuThickness * scale + 0.5f);
    const float p = 1.0f - (float) n * 0.06f;

    prepareFirstArc (square, p, 280.0f);

    if (vu2Visible)
    {
        vu2Path.clear();
        const int o = (int) (scale * 4.0f + 0.5f);
        const float q = w - (float) (int) (8.0f * scale + 0.5f);
        // The inset ring's thickness is relative to the width over the inset
        // size: with no room left for the inset there is no second arc to build
        // (and nothing to divide by).
        if (q > 0.0f)
        {
            const float angleStart = (280.0f * vu2Start - 140.0f) * 0.017453292f;
            const float angleEnd = (280.0f * vu2End - 140.0f) * 0.017453292f;
            vu2Path.addPieSegment ((float) o, (float) o, q, q, angleStart, angleEnd, 1.0f - (w / q) * 0.13f);
        }
        repaint (juce::Rectangle<int> (0, 0, (int) w, (int) w));
    }
}
