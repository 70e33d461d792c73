#pragma once

// Pixel comparisons shared by the toolbar and context-menu tests.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace pixels
{
/** True when two colours differ by at most `tolerance` in every channel
    (JUCE's blending may round a channel either way). */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace pixels
