#pragma once

#include "AssetPose.h"
#include "BD_Solvrin_Assets.h"

#include <cmath>

/** Paints product assets offscreen and reads pixels back in the artwork's own
    units, the way a person would check a drawing: "what colour is the pointer
    tab at 12 o'clock?". */
namespace ProductAssetProbe
{
using AssetPose::finishFades;
using AssetPose::pose;

/** The asset painted alone on a transparent image at the scale. */
inline juce::Image render (BD_Asset& asset, float scale)
{
    asset.setScale (scale);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, asset.getWidth()), juce::jmax (1, asset.getHeight()), true);
    juce::Graphics g (image);
    asset.paint (g);
    return image;
}

/** The pixel under a point given in the units of the asset's SVG canvas. */
inline juce::Colour at (const juce::Image& image, const BD_Asset& asset, float x, float y)
{
    const auto& layer = *asset.stacks.front()->layers.front();
    const auto k = (float)image.getWidth() / layer.naturalWidth;
    return image.getPixelAt ((int)std::floor (x * k), (int)std::floor (y * k));
}

/** The pixel at radius r (canvas units) from the canvas centre, at an angle
    in degrees clockwise from 12 o'clock. */
inline juce::Colour atPolar (const juce::Image& image, const BD_Asset& asset, float r, float degrees)
{
    const auto& layer = *asset.stacks.front()->layers.front();
    const auto c = layer.naturalWidth * 0.5f;
    const auto a = juce::degreesToRadians (degrees);
    return at (image, asset, c + r * std::sin (a), c - r * std::cos (a));
}

/** The pixel at a point of a turning layer: `across` canvas units clockwise
    of the pointer's axis at radius r, with the layer turned by `degrees`. */
inline juce::Colour atTurned (const juce::Image& image, const BD_Asset& asset, float across, float r, float degrees)
{
    const auto& layer = *asset.stacks.front()->layers.front();
    const auto c = layer.naturalWidth * 0.5f;
    const auto p = juce::Point<float> (c + across, c - r)
                       .transformedBy (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), c, c));
    return at (image, asset, p.x, p.y);
}

/** Opaque and within `tolerance` of the colour in each channel. */
inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 24)
{
    return actual.getAlpha() == 255 && std::abs (actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs (actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

inline std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

/** Puts Classic back into the live theme when a test that changes it ends. */
struct RestoreClassic
{
    ~RestoreClassic() { COLORS.copyFrom (Themes::createClassic()); }
};
} // namespace ProductAssetProbe
