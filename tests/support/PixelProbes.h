#pragma once

// Pixel probes for painter tests: a painter draws into an image over a known
// backdrop, and chosen pixels must show what its geometry lays there, over
// what lies below (the backdrop, or another pixel of the same picture).

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include "support/ScreenFile.h"

namespace PixelProbes
{
/** One pixel and what must lie on it. */
struct Probe
{
    juce::Point<int> at;
    juce::Colour paint;                    // what the drawing lays on this pixel; transparent: nothing
    std::optional<juce::Point<int>> below; // where to read what lies below it; none: the backdrop
    int tolerance;
    std::string what;
    int darker = 0; // how much darker still it may come out (a soft shadow over it, truncated blending)
};

/** `paint` laid over `below`; nothing at all when `paint` is transparent. */
inline juce::Colour over (juce::Colour below, juce::Colour paint)
{
    return paint.isTransparent() ? below : below.overlaidWith (paint);
}

/** `paint` laid `n` times on the same spot. */
inline juce::Colour layered (juce::Colour paint, int n)
{
    auto c = juce::Colours::transparentBlack;
    for (int i = 0; i < n; ++i)
        c = over (c, paint);
    return c;
}

/** Each channel of `seen` within `tolerance` of `expected`, or up to `darker` further below it. */
inline bool near (juce::Colour seen, juce::Colour expected, int tolerance, int darker = 0)
{
    const auto within = [&] (int s, int e) { return s - e <= tolerance && e - s <= tolerance + darker; };
    return within (seen.getRed(), expected.getRed()) && within (seen.getGreen(), expected.getGreen()) &&
           within (seen.getBlue(), expected.getBlue()) && within (seen.getAlpha(), expected.getAlpha());
}

/** Checks every probe on `image`, reports the first few that miss and returns how many missed. */
inline int countMisses (const juce::Image& image, juce::Colour backdrop, const std::vector<Probe>& probes)
{
    int misses = 0;
    for (auto& probe : probes)
    {
        const auto below = probe.below ? image.getPixelAt (probe.below->x, probe.below->y) : backdrop;
        const auto expected = over (below, probe.paint);
        const auto seen = image.getPixelAt (probe.at.x, probe.at.y);
        if (!near (seen, expected, probe.tolerance, probe.darker) && ++misses <= 6)
            ADD_FAILURE() << probe.what << " at " << probe.at.toString() << ": expected "
                          << expected.toDisplayString (true) << ", seen " << seen.toDisplayString (true);
    }
    return misses;
}

/** Writes `image` four times enlarged, each pixel a sharp square so that one-pixel
    rims can be seen, as folder/name.png. */
inline void writeEnlarged (const juce::Image& image, const juce::File& folder, const juce::String& name)
{
    constexpr int zoom = 4;
    juce::Image big (juce::Image::ARGB, image.getWidth() * zoom, image.getHeight() * zoom, true);
    for (int y = 0; y < big.getHeight(); ++y)
        for (int x = 0; x < big.getWidth(); ++x)
            big.setPixelAt (x, y, image.getPixelAt (x / zoom, y / zoom));

    folder.createDirectory();
    const auto file = screenFile (folder, name.replaceCharacters (" :", "__"), ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (big, out);
}
} // namespace PixelProbes
