/*
 * Checks the shared asset cache and the recipes that fill it with knobs, sliders, toolbar buttons
 * and layered buttons. A recipe returns a shared pointer while the cache keeps another under the
 * asset's name, so reference counts show when the cache has let go of an entry. The recipe tests
 * then look inside the result, at stacks, layers, names, bypass alphas and theme slots, and some
 * paint into an image to see which colours survived. The cache is a process-wide singleton, so the
 * fixture deletes it around each test to keep the entry counts predictable.
 */
#include "KitFixtures.h"

#include <gtest/gtest.h>

using namespace KitFixtures;

namespace
{
/** Every test starts from an empty cache. */
class BD_AssetManagerTest : public ::testing::Test
{
protected:
    // Deleting before as well as after the test also protects the counts from assets cached by
    // other suites in the same process.
    void SetUp() override { BD_AssetManager::deleteInstance(); }
    void TearDown() override { BD_AssetManager::deleteInstance(); }

    // Looks the instance up on every call instead of holding a reference, so a test may delete the
    // instance and then reach a fresh one through the same helper.
    BD_AssetManager& manager() { return *BD_AssetManager::getInstance(); }
};

// Only tells layers apart once a non-zero angle is set: a rotation by zero degrees is the identity
// and would look like a fixed layer. A layer without a drawable counts as not turning.
bool turnsWithAngle (BD_AssetLayer& layer)
{
    return layer.drawable != nullptr && !layer.drawable->getTransform().isIdentity();
}
} // namespace

TEST_F (BD_AssetManagerTest, GetAssetCreatesAnEmptyAssetOnceAndCreateReplacesTheEntry)
{
    auto first = manager().getAsset ("x");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getNumStacks(), 0);
    EXPECT_EQ (manager().getAsset ("x"), first);
    EXPECT_EQ (manager().getNumCachedAssets(), 1);

    auto knob = makeKnob ("x");
    // Getting "x" returned the existing entry, but creating under that name builds a new asset and
    // overwrites the entry, so the count stays at 1.
    EXPECT_NE (knob, first);
    EXPECT_EQ (manager().getAsset ("x"), knob);
    EXPECT_EQ (manager().getNumCachedAssets(), 1);

    // The replaced asset lives on for whoever holds it, and still paints.
    auto second = makeKnob ("k");
    auto third = makeKnob ("k");
    EXPECT_NE (second, third);
    EXPECT_EQ (manager().getAsset ("k"), third);
    // A count of 1 means that only the local pointer is left; the cache dropped its own reference
    // when the third asset took the name.
    EXPECT_EQ (second.use_count(), 1);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    second->paint (g);
    EXPECT_TRUE (image.getPixelAt (50, 50).isOpaque());

    manager().removeAsset ("k");
    // Removing a name that was never cached must pass quietly and leave the other entries alone.
    manager().removeAsset ("absent");
    EXPECT_FALSE (manager().isCached ("k"));
    EXPECT_EQ (third.use_count(), 1);

    manager().clearCache();
    EXPECT_EQ (manager().getNumCachedAssets(), 0);
}

TEST_F (BD_AssetManagerTest, DeleteInstanceLeavesHeldAssetsWorkingAndTheNextCacheEmpty)
{
    auto knob = makeKnob();
    auto* before = BD_AssetManager::getInstance();
    BD_AssetManager::deleteInstance();
    // The plain getInstance would create a new manager here and hide whether the old one was gone.
    EXPECT_EQ (BD_AssetManager::getInstanceWithoutCreating(), nullptr);

    EXPECT_EQ (knob.use_count(), 1);
    knob->setScale (2.0f);
    knob->setAngle (45.0f);
    // At scale 2 the 200 design units give 200 * 2 * 0.5 = 200 pixels, so scaling still works
    // without the manager that built the asset.
    EXPECT_EQ (knob->getWidth(), 200);

    EXPECT_EQ (manager().getNumCachedAssets(), 0);
    EXPECT_FALSE (manager().isCached ("knob"));
    juce::ignoreUnused (before);
}

TEST_F (BD_AssetManagerTest, KnobRecipeNamesItsPartsAndTurnsLayersOneTwoAndFour)
{
    auto knob = makeKnob ("Freq");
    ASSERT_EQ (knob->getNumStacks(), 1);
    EXPECT_EQ (knob->stacks[0]->getName(), "Freq_stack_0");
    ASSERT_EQ (knob->getNumLayers (0), 5);

    // Only layer 2 has a bypass alpha of 0, so it is the one layer that vanishes when the knob is
    // bypassed.
    const float bypassAlphas[] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    for (int j = 0; j < 5; ++j)
    {
        auto& layer = *knob->stacks[0]->layers[(size_t)j];
        EXPECT_EQ (layer.getName(), "Freq_stack_0_layer_" + juce::String (j));
        EXPECT_EQ (layer.fade.getName(), ("Freq_stack_0_layer_" + juce::String (j)).toStdString());
        EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::svg);
        EXPECT_EQ (layer.bypassAlpha, bypassAlphas[j]);
    }

    // Themed: face and both rings keep their bytes and slots; body and marker are plain.
    EXPECT_EQ (knob->stacks[0]->layers[0]->themeColors.size(), 3u);
    EXPECT_EQ (knob->stacks[0]->layers[1]->themeColors.size(), 2u);
    // Compares addresses, not colours: the layer points at the palette entry itself, which is how
    // a theme copied into COLORS later reaches it on updateTheme.
    EXPECT_EQ (knob->stacks[0]->layers[2]->themeColors[0], COLORS.getColorPtr (COL_FREQ_POINTER_FILL));
    EXPECT_EQ (knob->stacks[0]->layers[3]->svg, nullptr);
    EXPECT_EQ (knob->stacks[0]->layers[4]->svg, nullptr);

    knob->setAngle (120.0f);
    const bool turns[] = {false, true, true, false, true};
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ (turnsWithAngle (*knob->stacks[0]->layers[(size_t)j]), turns[j]) << "layer " << j;

    EXPECT_EQ (knob->getCoreBounds(), juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 200.0f));
}

TEST_F (BD_AssetManagerTest, ThemeRuleWantsBothListsAndAtLeastOneByte)
{
    using namespace KitFixtureData;
    const std::vector<juce::Colour> colours{BD::REPLACE1};
    const std::vector<const juce::Colour*> slots{slot (COL_Q_ARC)};

    struct Case
    {
        const char* what;
        std::vector<juce::Colour> colours;
        std::vector<const juce::Colour*> slots;
        int size;
        // The expected outcome, seen from outside as a layer whose svg pointer is set. An unthemed
        // layer is still of kind svg, it just keeps no source text for recolouring.
        bool themed;
    };
    const Case cases[] = {
        {"both lists", colours, slots, swatch_svgSize, true},
        {"no slots", colours, {}, swatch_svgSize, false},
        {"no colours", {}, slots, swatch_svgSize, false},
        {"size 0", colours, slots, 0, false},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The layer name passed here has no effect; the layer is named after the asset and its
        // position, as the last check of the loop shows.
        auto slider = manager().createSliderAsset ("slider", swatch_svg, c.size, "ignored", c.colours, c.slots, 0.3f);
        ASSERT_EQ (slider->getNumLayers (0), 1);
        auto& layer = *slider->stacks[0]->layers[0];
        EXPECT_EQ (layer.kind, BD_AssetLayer::Kind::svg);
        EXPECT_FALSE (layer.rotate);
        EXPECT_EQ (layer.bypassAlpha, 0.3f);
        EXPECT_EQ (layer.svg != nullptr, c.themed);
        EXPECT_EQ (layer.getName(), "slider_stack_0_layer_0");
    }
}

TEST_F (BD_AssetManagerTest, ToolbarRecipesThemeEachStateBySize)
{
    using namespace KitFixtureData;
    // The two states share one colour list and one slot list, but each is judged by its own byte
    // count. The off state has its real size and becomes themed, the on state has size 0 and stays
    // plain.
    auto two = manager().createToolbarButtonAsset_2 ("tb", toolbar_off_svg, toolbar_off_svgSize, "off", toolbar_on_svg,
                                                     0, "on", {BD::YELLOW}, {slot (COL_TOOLBAR_ON)}, 0.5f);
    ASSERT_EQ (two->getNumStacks(), 2);
    EXPECT_EQ (two->stacks[1]->getName(), "tb_stack_1");
    auto& off = *two->stacks[0]->layers[0];
    auto& on = *two->stacks[1]->layers[0];
    EXPECT_NE (off.svg, nullptr);
    EXPECT_EQ (on.svg, nullptr);
    EXPECT_EQ (on.kind, BD_AssetLayer::Kind::svg); // plain, from the zero-terminated text
    EXPECT_EQ (off.bypassAlpha, 0.5f);
    EXPECT_EQ (on.bypassAlpha, 0.5f);
    EXPECT_FALSE (off.rotate);
    EXPECT_EQ (two->getCoreBounds(), juce::Rectangle<float> (0.0f, 0.0f, 48.0f, 44.0f));

    // Leaving out the colour lists and the bypass alpha gives a plain layer that stays fully
    // visible in bypass.
    auto one = manager().createToolbarButtonAsset_1 ("tb1", toolbar_on_svg, toolbar_on_svgSize, "x");
    ASSERT_EQ (one->getNumStacks(), 1);
    EXPECT_EQ (one->stacks[0]->layers[0]->bypassAlpha, 1.0f);
    EXPECT_EQ (one->stacks[0]->layers[0]->svg, nullptr);
}

TEST_F (BD_AssetManagerTest, ButtonRecipeHandlesEmptyListsAndFixedSubstitutions)
{
    using namespace KitFixtureData;
    // No stacks at all still makes an asset and a cache entry, whereas the next call passes one
    // stack that has no layers and therefore no size.
    auto none = manager().createButtonAsset ("none", {});
    EXPECT_EQ (none->getNumStacks(), 0);
    EXPECT_TRUE (manager().isCached ("none"));

    auto hollow = manager().createButtonAsset ("hollow", {{}});
    EXPECT_EQ (hollow->getNumStacks(), 1);
    EXPECT_EQ (hollow->getNumLayers (0), 0);
    EXPECT_TRUE (hollow->getCoreBounds().isEmpty());

    // A fixed pair, then a list of pairs: the swatch's first square turns blue, then green.
    ButtonLayerDef pair (swatch_svg, swatch_svgSize, 1.0f);
    pair.hasColorPair = true;
    pair.fromColor = BD::REPLACE1;
    pair.toColor = BD::BLUE;
    ButtonLayerDef list (swatch_svg, swatch_svgSize, 1.0f);
    // The pairs run in order, each on the result of the one before: REPLACE1 becomes blue, then
    // the second pair turns that blue into green. Swapping them would leave the square blue.
    list.colorReplacements = {{BD::REPLACE1, BD::BLUE}, {BD::BLUE, BD::GREEN}};

    auto button = manager().createButtonAsset ("subst", {{pair}, {list}});
    // Stack 1 starts out at alpha 0. Passing false raises it without hiding stack 0, so both can
    // be painted below.
    button->setStack (1, false);
    button->setScale (2.0f);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        button->stacks[0]->paint (g, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (10, 10), BD::BLUE.colour());
    {
        juce::Graphics g (image);
        button->stacks[1]->paint (g, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (10, 10), BD::GREEN.colour());
    EXPECT_EQ (button->stacks[1]->layers[0]->getName(), "subst_stack_1_layer_0");
}

TEST_F (BD_AssetManagerTest, GeneralDefinitionsHonourNamesReplacementsAndPaths)
{
    using namespace KitFixtureData;
    // The third argument is accepted but not kept, so this layer ends up with the generated name,
    // unlike the next one, whose name field is set directly.
    AssetLayerDef emptyList (swatch_svg, swatch_svgSize, "not stored", false, {}, {}, 1.0f);
    EXPECT_TRUE (emptyList.name.isEmpty());
    emptyList.colorReplacements = std::vector<AssetLayerDef::ColourPair>(); // present, empty: text unchanged

    AssetLayerDef named (swatch_svg, swatch_svgSize, nullptr, false, {}, {}, 1.0f);
    named.name = "my layer";
    named.colorReplacements = std::vector<AssetLayerDef::ColourPair>{{BD::REPLACE2, BD::RED}};

    juce::Path line;
    line.addRectangle (0.0f, 0.0f, 10.0f, 4.0f);
    juce::MemoryOutputStream data;
    line.writePathToStream (data);
    AssetLayerDef path;
    // Points into the stream's own buffer, so the stream must stay alive and unwritten until
    // createAsset has read the bytes.
    path.pathData = static_cast<const unsigned char*> (data.getData());
    path.pathDataSize = data.getDataSize();
    path.pathColor = BD::GREEN;
    path.pathLineWidth = 3.0f;

    // With neither artwork nor a path the definition still yields a layer, of kind empty, which
    // keeps its place at index 3.
    AssetLayerDef nothing;
    EXPECT_TRUE (nothing.rotate);
    EXPECT_EQ (nothing.bypassAlpha, 1.0f);
    EXPECT_EQ (nothing.pathLineWidth, 1.0f);

    auto asset = manager().createAsset ("general", {{emptyList, named, path, nothing}});
    auto& layers = asset->stacks[0]->layers;
    ASSERT_EQ (layers.size(), 4u);
    EXPECT_EQ (layers[0]->getName(), "general_stack_0_layer_0");
    EXPECT_EQ (layers[1]->getName(), "my layer");
    EXPECT_EQ (layers[2]->kind, BD_AssetLayer::Kind::path);
    EXPECT_EQ (layers[2]->pathColor, BD::GREEN.colour());
    EXPECT_EQ (layers[2]->pathLineWidth, 3.0f);
    EXPECT_EQ (layers[3]->kind, BD_AssetLayer::Kind::empty);

    // At scale 2 one design unit covers one pixel, so the probes below can be read as artwork
    // coordinates.
    asset->setScale (2.0f);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);
    layers[0]->paint (g, 1.0f);
    EXPECT_EQ (image.getPixelAt (30, 10), BD::REPLACE2.colour());
    // Paints over layer 0 in the same image. Only the second square changes, since this layer
    // replaces REPLACE2 and leaves REPLACE1 as drawn.
    layers[1]->paint (g, 1.0f);
    EXPECT_EQ (image.getPixelAt (30, 10), BD::RED.colour());
    EXPECT_EQ (image.getPixelAt (10, 10), BD::REPLACE1.colour());
}
