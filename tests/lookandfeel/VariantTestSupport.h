#pragma once

// Small checks shared by the tests of the overlay look-and-feel variants.

#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace variants
{
using Kind = RecordingGraphicsContext::Kind;
using Rec = RecordingGraphicsContext;

inline const float scales[] = { 1.0f, 1.25f, 1.5f, 2.0f };

/** A design size times the scale, truncated toward zero. */
inline int trunc (float design, float s) { return (int) (design * s); }

/** The baseline at which drawFittedText puts one line of `font`, centred vertically in a box. */
inline float centredBaseline (const juce::Font& font, float boxTop, float boxHeight)
{
    return boxTop + (boxHeight - font.getHeight()) * 0.5f + font.getAscent();
}

/** The x at which one centred line of `text` in `font` starts in a box. */
inline float centredStartX (const juce::Font& font, const juce::String& text, float boxLeft, float boxWidth)
{
    return boxLeft + (boxWidth - font.getStringWidthFloat (text)) * 0.5f;
}

/** Records what `paint` draws into a context clipped to (0, 0, w, h). */
inline Rec record (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    Rec rec ({ 0, 0, w, h });
    juce::Graphics g (rec);
    paint (g);
    return rec;
}

/** Renders `paint` onto an opaque white image of w by h. */
inline juce::Image renderOnWhite (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    paint (g);
    return image;
}

/** The bounds of the pixels darker than `brightness` (empty when there are none). */
inline juce::Rectangle<int> darkPixelBounds (const juce::Image& image, float brightness = 0.35f)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < brightness)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

/** Text entries only, as "text@colour" strings with their fonts' heights, so
    two drawings can be compared in one expectation. */
inline std::vector<juce::String> describeTexts (const Rec& rec)
{
    std::vector<juce::String> result;

    for (auto& op : rec.opsOfKind (Kind::text))
        result.push_back (op.text + "@" + op.colour().toDisplayString (true) + " h" + juce::String (op.font.getHeight())
                          + " (" + juce::String (op.start.x) + ", " + juce::String (op.start.y) + ")");

    return result;
}
} // namespace variants
