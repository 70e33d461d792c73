#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <utility>
#include <vector>

/**
    One layer of a general asset (knob, slider) as the asset manager builds it:
    SVG text (zero-terminated, normally an embedded resource, never copied) or
    serialised path data, the colours written in the SVG with the live theme
    slots that replace them index by index, and fixed colour substitutions.

    The constructor does not store the layer name: `name` stays empty (layers are
    then named after their asset) unless a caller fills it. A value type.
*/
struct AssetLayerDef
{
    using ColourPair = std::pair<juce::Colour, juce::Colour>;

    AssetLayerDef() = default;
    AssetLayerDef (const void* svgData, int svgDataSize, const char* layerName, bool shouldRotate,
                   const std::vector<juce::Colour>& svgColorList,
                   const std::vector<const juce::Colour*>& themeColorList, float layerBypassAlpha)
        : svg (svgData), svgSize (svgDataSize), rotate (shouldRotate), bypassAlpha (layerBypassAlpha),
          svgColors (svgColorList), themeColors (themeColorList)
    {
        juce::ignoreUnused (layerName);
    }

    const void* svg = nullptr;
    int svgSize = 0;
    bool rotate = true;
    float bypassAlpha = 1.0f;
    juce::String name;
    std::optional<std::vector<ColourPair>> colorReplacements;
    const unsigned char* pathData = nullptr;
    juce::uint64 pathDataSize = 0;
    juce::Colour pathColor{0xFFFFFFFF};
    float pathLineWidth = 1.0f;
    std::vector<juce::Colour> svgColors;
    std::vector<const juce::Colour*> themeColors;
};
