/*
 * Builds assets from layer definitions and keeps them in a map by name. The slider, knob and
 * toolbar recipes only turn their arguments into definitions and pass them to createAsset() or
 * createButtonAsset(). Those two supply a loader that picks how a layer gets its content, and
 * assemble() runs it for each definition, putting layers into stacks and stacks into the asset
 * before cache() stores it. The map shares ownership with the callers, so dropping an entry does
 * not destroy an asset that is still held elsewhere.
 */
#include "BD_AssetManager.h"

// Defines the static holder that JUCE_DECLARE_SINGLETON only declares in the class; it must stand
// in one source file only.
JUCE_IMPLEMENT_SINGLETON (BD_AssetManager)

namespace
{
// Takes no size, so the text must end with a zero byte. Pairs apply in order, each to the result
// of the one before: with red to blue followed by blue to green, both red and blue end up green.
juce::String replaceAll (const void* svg, const std::vector<std::pair<juce::Colour, juce::Colour>>& pairs)
{
    auto text = juce::String::fromUTF8 (static_cast<const char*> (svg));
    for (auto& [from, to] : pairs)
        text = BD_AssetLayer::replaceSvgColor (text, from, to);
    return text;
}

/** A definition without colour lists, so that it loads as plain SVG. */
AssetLayerDef plainDef (const void* svg, int size, bool rotate, float bypassAlpha)
{
    return AssetLayerDef (svg, size, nullptr, rotate, {}, {}, bypassAlpha);
}
} // namespace

BD_AssetManager::~BD_AssetManager()
{
    // Makes the holder forget this object. Without it, deletion by JUCE at shutdown would leave
    // the holder with a dangling pointer.
    clearSingletonInstance();
    assets.clear();
}

juce::String BD_AssetManager::stackName (const juce::String& name, size_t stack)
{
    return name + "_stack_" + juce::String ((int)stack);
}

// The stack index is part of the name because layer indices restart at 0 in each stack: "knob", 0,
// 3 gives "knob_stack_0_layer_3".
juce::String BD_AssetManager::layerName (const juce::String& name, size_t stack, size_t layer)
{
    return stackName (name, stack) + "_layer_" + juce::String ((int)layer);
}

// All creation ends here, so a name stands for the asset built last under it. The key is converted
// to std::string to match the map.
std::shared_ptr<BD_Asset> BD_AssetManager::cache (const juce::String& name, std::shared_ptr<BD_Asset> asset)
{
    assets[name.toStdString()] = asset;
    return asset;
}

//==============================================================================
std::shared_ptr<BD_Asset> BD_AssetManager::getAsset (const juce::String& name)
{
    auto found = assets.find (name.toStdString());
    if (found != assets.end())
        return found->second;
    // An unknown name is no error: the caller gets an asset without stacks, never null, and
    // isCached() is true for that name from then on.
    return createAsset (name);
}

// Does not look for an existing entry, unlike getAsset(); calling it for a name in use puts an
// empty asset in its place.
std::shared_ptr<BD_Asset> BD_AssetManager::createAsset (const juce::String& name)
{
    return cache (name, std::make_shared<BD_Asset> (name));
}

// The body is in this source file, so only code here can instantiate it. An empty outer list still
// gives a cached asset, without stacks, and an empty inner list gives a stack without layers, so
// that later stacks keep their index.
template <typename Def, typename Load>
std::shared_ptr<BD_Asset> BD_AssetManager::assemble (const juce::String& name,
                                                     const std::vector<std::vector<Def>>& stacks, Load&& load)
{
    auto asset = std::make_shared<BD_Asset> (name);

    for (size_t i = 0; i < stacks.size(); ++i)
    {
        auto stack = std::make_unique<BD_AssetStack> (stackName (name, i));

        for (size_t j = 0; j < stacks[i].size(); ++j)
        {
            auto layer = std::make_unique<BD_AssetLayer>();
            const juce::String ownName = load (*layer, stacks[i][j]);
            // Naming has to come before the move below, which leaves `layer` null.
            layer->setName (ownName.isNotEmpty() ? ownName : layerName (name, i, j));
            stack->addAssetLayer (std::move (layer));
        }

        // Added only once complete: the first stack's first layer gives the asset its size.
        asset->addAssetStack (std::move (stack));
    }

    return cache (name, asset);
}

// The first matching case decides: no SVG, theme colours, fixed replacements, plain SVG. A
// definition with both theme lists and replacements is therefore themed. One with lists but a size
// of 0 is not themed and falls through to the later cases, which ignore the size and read up to
// the terminating zero.
std::shared_ptr<BD_Asset> BD_AssetManager::createAsset (const juce::String& name,
                                                        const std::vector<std::vector<AssetLayerDef>>& stacks)
{
    auto load = [] (BD_AssetLayer& layer, const AssetLayerDef& def)
    {
        if (def.svg == nullptr)
        {
            // With neither SVG nor path data the layer stays empty and paints nothing, but it
            // still takes its index in the stack.
            if (def.pathData != nullptr)
            {
                layer.setPath (def.pathData, (size_t)def.pathDataSize);
                layer.setPathColor (def.pathColor);
                layer.setPathLineWidth (def.pathLineWidth);
            }
        }
        else if (isThemed (def.svgColors, def.themeColors, def.svgSize))
        {
            layer.setSvgWithThemeColors (def.svg, def.svgSize, def.svgColors, def.themeColors, def.rotate,
                                         def.bypassAlpha);
        }
        else if (def.colorReplacements.has_value())
        {
            // These colours are fixed when the asset is built: the layer gets no stored SVG bytes,
            // so its updateTheme() returns without doing anything.
            const auto text = replaceAll (def.svg, *def.colorReplacements);
            layer.setSvg (text.toRawUTF8(), def.rotate, def.bypassAlpha);
        }
        else
        {
            layer.setSvg (static_cast<const char*> (def.svg), def.rotate, def.bypassAlpha);
        }

        return def.name;
    };

    return assemble (name, stacks, load);
}

// Unlike createAsset(), this looks only at the two lists to choose the themed case, not at the
// size. With filled lists and a size of 0, updateTheme() returns early and the layer stays empty.
// After that, a replacement list goes before a single colour pair.
std::shared_ptr<BD_Asset> BD_AssetManager::createButtonAsset (const juce::String& name,
                                                              const std::vector<std::vector<ButtonLayerDef>>& stacks)
{
    auto load = [] (BD_AssetLayer& layer, const ButtonLayerDef& def)
    {
        if (!def.svgColors.empty() && !def.themeColors.empty())
        {
            layer.setSvgWithThemeColors (def.svg, def.svgSize, def.svgColors, def.themeColors, false, def.bypassAlpha);
        }
        else if (!def.colorReplacements.empty())
        {
            const auto text = replaceAll (def.svg, def.colorReplacements);
            layer.setSvg (text.toRawUTF8(), false, def.bypassAlpha);
        }
        else if (def.hasColorPair)
        {
            // Wraps the single pair in a list of one, so that both kinds of replacement follow the
            // same rules.
            const auto text = replaceAll (def.svg, {{def.fromColor, def.toColor}});
            layer.setSvg (text.toRawUTF8(), false, def.bypassAlpha);
        }
        else
        {
            layer.setSvg (static_cast<const char*> (def.svg), false, def.bypassAlpha);
        }

        return juce::String(); // the standard name
    };

    return assemble (name, stacks, load);
}

//==============================================================================
std::shared_ptr<BD_Asset> BD_AssetManager::createSliderAsset (const juce::String& name, const void* svg, int svgSize,
                                                              const char*, const std::vector<juce::Colour>& svgColors,
                                                              const std::vector<const juce::Colour*>& themeColors,
                                                              float bypassAlpha)
{
    // When the theme rule fails, the lists are dropped here and the SVG is shown in the colours it
    // was drawn with.
    auto def = isThemed (svgColors, themeColors, svgSize)
                   ? AssetLayerDef (svg, svgSize, nullptr, false, svgColors, themeColors, bypassAlpha)
                   : plainDef (svg, svgSize, false, bypassAlpha);
    // The outer braces hold the stacks and the inner ones the layers of a stack: here one of each.
    return createAsset (name, {{def}});
}

std::shared_ptr<BD_Asset> BD_AssetManager::createKnobAsset (
    const juce::String& name, const void* svg0, int size0, const juce::String&,
    const std::vector<juce::Colour>& svgColors0, const std::vector<const juce::Colour*>& themeColors0,
    float bypassAlpha0, const void* svg1, int size1, const juce::String&, const std::vector<juce::Colour>& svgColors1,
    const std::vector<const juce::Colour*>& themeColors1, float bypassAlpha1, const void* svg2, int size2,
    const juce::String&, const std::vector<juce::Colour>& svgColors2,
    const std::vector<const juce::Colour*>& themeColors2, float bypassAlpha2, const void* svg3, int size3,
    const juce::String&, float bypassAlpha3, const void* svg4, int size4, const juce::String&,
    const std::vector<juce::Colour>& svgColors4, const std::vector<const juce::Colour*>& themeColors4,
    float bypassAlpha4)
{
    auto themedOrPlain = [] (const void* svg, int size, bool rotate, const std::vector<juce::Colour>& svgColors,
                             const std::vector<const juce::Colour*>& themeColors, float bypassAlpha)
    {
        return isThemed (svgColors, themeColors, size)
                   ? AssetLayerDef (svg, size, nullptr, rotate, svgColors, themeColors, bypassAlpha)
                   : plainDef (svg, size, rotate, bypassAlpha);
    };

    // The push order is the paint order, so the face lies at the bottom and the marker on top; the
    // face, as first layer, also gives the asset its size. With centred placement the centre of
    // each canvas falls on the centre of the shared bounds, so the turning layers keep one common
    // axis even if their canvases differ in size.
    std::vector<AssetLayerDef> layers;
    layers.push_back (themedOrPlain (svg0, size0, false, svgColors0, themeColors0, bypassAlpha0)); // face
    // The pointer rings pass their lists on; createAsset applies the same rule.
    layers.emplace_back (svg1, size1, nullptr, true, svgColors1, themeColors1, bypassAlpha1);
    layers.emplace_back (svg2, size2, nullptr, true, svgColors2, themeColors2, bypassAlpha2);
    layers.push_back (plainDef (svg3, size3, false, bypassAlpha3));                               // body
    layers.push_back (themedOrPlain (svg4, size4, true, svgColors4, themeColors4, bypassAlpha4)); // marker

    return createAsset (name, {layers});
}

std::shared_ptr<BD_Asset> BD_AssetManager::createToolbarButtonAsset_1 (const juce::String& name, const void* svg,
                                                                       int svgSize, const char*)
{
    return createButtonAsset (name, {{ButtonLayerDef (svg, svgSize, 1.0f)}});
}

std::shared_ptr<BD_Asset> BD_AssetManager::createToolbarButtonAsset_2 (
    const juce::String& name, const void* offSvg, int offSize, const char*, const void* onSvg, int onSize, const char*,
    const std::vector<juce::Colour>& svgColors, const std::vector<const juce::Colour*>& themeColors, float bypassAlpha)
{
    // The size has to be checked here because createButtonAsset() does not do it: a state of size
    // 0 is passed on without lists and takes the plain case.
    auto state = [&] (const void* svg, int size)
    {
        return isThemed (svgColors, themeColors, size)
                   ? ButtonLayerDef (svg, size, nullptr, svgColors, themeColors, bypassAlpha)
                   : ButtonLayerDef (svg, size, bypassAlpha);
    };

    return createButtonAsset (name, {{state (offSvg, offSize)}, {state (onSvg, onSize)}});
}

//==============================================================================
void BD_AssetManager::removeAsset (const juce::String& name)
{
    assets.erase (name.toStdString());
}

void BD_AssetManager::clearCache()
{
    // Nothing is rebuilt on demand: until the create methods run again, getAsset() returns new
    // empty assets for the old names.
    assets.clear();
}
