#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

/**
    One layer of a button asset: zero-terminated SVG text (never copied), the
    colours written in it with the live theme slots that replace them, or fixed
    substitutions. Button layers never rotate and are named after their asset;
    the layer name given to the theme form is not stored. A value type.
*/
struct ButtonLayerDef
{
    using ColourPair = std::pair<juce::Colour, juce::Colour>;

    /** Theme form: the layer is recoloured from the slots whenever the theme is applied. */
    ButtonLayerDef (const void* svgData, int svgDataSize, const char* layerName,
                    const std::vector<juce::Colour>& svgColorList,
                    const std::vector<const juce::Colour*>& themeColorList, float layerBypassAlpha)
        : svg (svgData), svgSize (svgDataSize), svgColors (svgColorList), themeColors (themeColorList),
          bypassAlpha (layerBypassAlpha)
    {
        juce::ignoreUnused (layerName);
    }

    /** Plain form: the SVG as it is. */
    ButtonLayerDef (const void* svgData, int svgDataSize, float layerBypassAlpha)
        : svg (svgData), svgSize (svgDataSize), bypassAlpha (layerBypassAlpha)
    {
    }

    const void* svg = nullptr;
    int svgSize = 0;
    juce::Colour fromColor;
    juce::Colour toColor;
    bool hasColorPair = false;
    std::vector<ColourPair> colorReplacements;
    std::vector<juce::Colour> svgColors;
    std::vector<const juce::Colour*> themeColors;
    float bypassAlpha = 1.0f;
};
