#include "BD_Geometry.h"

#include <cmath>

void BD_Geometry::setScale (float newScale)
{
    scale = newScale;

    if (coreBounds.getWidth() > 0.0f && coreBounds.getHeight() > 0.0f)
        updateBounds();
}

void BD_Geometry::setCoreBounds (juce::Rectangle<float> bounds)
{
    coreBounds = bounds;
    updateBounds();
}

juce::Rectangle<float> BD_Geometry::designToPixelsUnrounded (juce::Rectangle<float> design, float scale) noexcept
{
    const float s = scale > 0.0f ? scale : 1.0f;
    // Times the scale, then times one half, each in float: that order fixes
    // which values land exactly on a half.
    auto convert = [s] (float v) { return (v * s) * 0.5f; };
    return {convert (design.getX()), convert (design.getY()), convert (design.getWidth()),
            convert (design.getHeight())};
}

juce::Rectangle<int> BD_Geometry::designToPixels (juce::Rectangle<float> design, float scale) noexcept
{
    const auto r = designToPixelsUnrounded (design, scale);
    // nearbyint rounds halves to even in the default rounding mode.
    auto round = [] (float v) { return (int)std::nearbyint (v); };
    return {round (r.getX()), round (r.getY()), round (r.getWidth()), round (r.getHeight())};
}
