#pragma once

#include "AssetLayerDef.h"
#include "BD_Asset.h"
#include "ButtonLayerDef.h"

#include <memory>
#include <string>
#include <unordered_map>

/**
    The process-wide factory and cache of drawable assets, keyed by name.

    A caller describes an asset as stacks of layer definitions (or uses one of
    the fixed recipes: slider, five-layer knob, toolbar buttons); the manager
    builds it, names stack i "<name>_stack_<i>" and layer j of it
    "<name>_stack_<i>_layer_<j>", caches it under its name (replacing and
    releasing any earlier asset of that name, which lives on for whoever still
    holds it) and hands it back shared. The cache is touched only once the asset
    is complete.

    Created by the first getInstance() and deleted by deleteInstance() (the
    product's asset table does that when an editor closes) or by JUCE at
    shutdown; creation and deletion are serialised by the singleton holder's
    lock. The cache itself is used on the message thread only. Building parses
    SVG and allocates.
*/
class BD_AssetManager : public juce::DeletedAtShutdown
{
public:
    BD_AssetManager() = default;
    ~BD_AssetManager() override;

    JUCE_DECLARE_SINGLETON (BD_AssetManager, false)

    //==============================================================================
    /** The cached asset of that name, or a new empty one, now cached. */
    std::shared_ptr<BD_Asset> getAsset (const juce::String& name);

    /** A new asset with no stacks, cached. */
    std::shared_ptr<BD_Asset> createAsset (const juce::String& name);

    /** A new asset with one stack per inner list, cached. */
    std::shared_ptr<BD_Asset> createAsset (const juce::String& name,
                                           const std::vector<std::vector<AssetLayerDef>>& stacks);

    /** One stack with one non-rotating layer, theme-coloured by the theme rule. */
    std::shared_ptr<BD_Asset> createSliderAsset (const juce::String& name, const void* svg, int svgSize,
                                                 const char* layerName, const std::vector<juce::Colour>& svgColors,
                                                 const std::vector<const juce::Colour*>& themeColors,
                                                 float bypassAlpha);

    /** One stack of five layers in paint order; layers 1, 2 and 4 turn with the
        asset's angle. Layers 0, 1, 2 and 4 are theme-coloured by the theme rule,
        layer 3 is always plain. The layer names are not used. */
    std::shared_ptr<BD_Asset>
    createKnobAsset (const juce::String& name, const void* svg0, int size0, const juce::String& name0,
                     const std::vector<juce::Colour>& svgColors0, const std::vector<const juce::Colour*>& themeColors0,
                     float bypassAlpha0, const void* svg1, int size1, const juce::String& name1,
                     const std::vector<juce::Colour>& svgColors1, const std::vector<const juce::Colour*>& themeColors1,
                     float bypassAlpha1, const void* svg2, int size2, const juce::String& name2,
                     const std::vector<juce::Colour>& svgColors2, const std::vector<const juce::Colour*>& themeColors2,
                     float bypassAlpha2, const void* svg3, int size3, const juce::String& name3, float bypassAlpha3,
                     const void* svg4, int size4, const juce::String& name4,
                     const std::vector<juce::Colour>& svgColors4, const std::vector<const juce::Colour*>& themeColors4,
                     float bypassAlpha4);

    /** One stack per inner list (stack i is state i), none of the layers rotating. */
    std::shared_ptr<BD_Asset> createButtonAsset (const juce::String& name,
                                                 const std::vector<std::vector<ButtonLayerDef>>& stacks);

    /** One stack with one plain layer, bypass alpha 1. */
    std::shared_ptr<BD_Asset> createToolbarButtonAsset_1 (const juce::String& name, const void* svg, int svgSize,
                                                          const char* layerName);

    /** Stack 0 (off) and stack 1 (on), one layer each, both with the same colour
        lists and bypass alpha; each state is theme-coloured by the theme rule
        with its own size. */
    std::shared_ptr<BD_Asset> createToolbarButtonAsset_2 (const juce::String& name, const void* offSvg, int offSize,
                                                          const char* offName, const void* onSvg, int onSize,
                                                          const char* onName,
                                                          const std::vector<juce::Colour>& svgColors,
                                                          const std::vector<const juce::Colour*>& themeColors,
                                                          float bypassAlpha);

    /** Releases the cache's reference to that name, if any. */
    void removeAsset (const juce::String& name);

    /** Releases every cached reference. */
    void clearCache();

    //==============================================================================
    int getNumCachedAssets() const noexcept { return (int)assets.size(); }
    bool isCached (const juce::String& name) const { return assets.count (name.toStdString()) != 0; }

    /** The theme rule of the recipes: both lists non-empty and at least one byte of SVG. */
    static bool isThemed (const std::vector<juce::Colour>& svgColors,
                          const std::vector<const juce::Colour*>& themeColors, int svgSize) noexcept
    {
        return !svgColors.empty() && !themeColors.empty() && svgSize >= 1;
    }

private:
    static juce::String stackName (const juce::String& name, size_t stack);
    static juce::String layerName (const juce::String& name, size_t stack, size_t layer);
    std::shared_ptr<BD_Asset> cache (const juce::String& name, std::shared_ptr<BD_Asset> asset);

    /** Builds an asset of one stack per inner list and caches it: `load (layer,
        def)` fills each new layer from its definition and returns the layer's
        own name, or an empty string for the standard one. */
    template <typename Def, typename Load>
    std::shared_ptr<BD_Asset> assemble (const juce::String& name, const std::vector<std::vector<Def>>& stacks,
                                        Load&& load);

    std::unordered_map<std::string, std::shared_ptr<BD_Asset>> assets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_AssetManager)
};
