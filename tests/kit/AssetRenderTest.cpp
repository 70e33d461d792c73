/*
 * Paints the fixture assets under every theme at two scales, once to probe single pixels and once
 * to write PNG sheets for viewing. Themes are switched by copying them into the shared COLORS
 * palette, after which each asset needs updateTheme before it is painted, or it keeps the colours
 * of the theme before. Assets are built once per test and reused, so angle, stack and scale are
 * set again for each theme.
 */
#include "FontManager.h"
#include "KitFixtures.h"

#include <gtest/gtest.h>

using namespace KitFixtures;

namespace
{
/** The fixture assets of one sheet, built once and recoloured per theme. */
struct SheetAssets
{
    std::shared_ptr<BD_Asset> knob = makeKnob ("sheet_knob");
    std::shared_ptr<BD_Asset> knobBypassed = makeKnob ("sheet_knob_bypassed");
    std::shared_ptr<BD_Asset> button = makeButton ("sheet_button");
    std::shared_ptr<BD_Asset> buttonBypassed = makeButton ("sheet_button_bypassed");
    std::shared_ptr<BD_Asset> toolbar = makeToolbarButton ("sheet_toolbar");
    std::shared_ptr<BD_Asset> toolbarBypassed = makeToolbarButton ("sheet_toolbar_bypassed");

    // The pointers are borrowed and stay valid only as long as this object, which holds the shared
    // pointers.
    std::vector<BD_Asset*> all() const
    {
        return {knob.get(),           knobBypassed.get(), button.get(),
                buttonBypassed.get(), toolbar.get(),      toolbarBypassed.get()};
    }

    // Runs the bypass fades to their end by hand, so that the sheets show the settled bypass look
    // and not a moment inside the 200 ms fade.
    SheetAssets()
    {
        for (auto* asset : {knobBypassed.get(), buttonBypassed.get(), toolbarBypassed.get()})
        {
            asset->setBypass (true, 200);
            for (auto& stack : asset->stacks)
                for (auto& layer : stack->layers)
                    stepUntilStopped (layer->fade);
        }
    }
};

void paintAt (juce::Graphics& g, BD_Asset& asset, int x, int y)
{
    // Restores the origin afterwards; otherwise the offsets of successive assets would add up.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (x, y);
    asset.paint (g);
}

/** One row per theme: the knob at three angles and bypassed, the button off,
    on and on while bypassed, the toolbar button off, on and on while bypassed. */
juce::Image renderSheet (SheetAssets& assets, float scale)
{
    // The knob is 100 * scale pixels wide, so a cell leaves 5 * scale on either side. The ten
    // columns are four knobs, three buttons and three toolbar buttons.
    const int cell = juce::roundToInt (110.0f * scale);
    const int label = juce::roundToInt (90.0f * scale);
    juce::Image sheet (juce::Image::ARGB, label + 10 * cell, Themes::numThemes * cell, true);
    juce::Graphics g (sheet);

    for (int t = 0; t < Themes::numThemes; ++t)
    {
        const auto theme = Themes::createByIndex (t);
        // The palette must change before updateTheme, because the layers read their new colours
        // from it.
        COLORS.copyFrom (theme);
        for (auto* asset : assets.all())
        {
            asset->updateTheme();
            asset->setScale (scale);
        }

        const int y = t * cell;
        g.setColour (COLORS.getColor (COL_BACKGROUND));
        g.fillRect (0, y, sheet.getWidth(), cell);
        g.setColour (BD::TEXT_LABEL);
        g.setFont (FontManager::getInstance()->getRegularFont (13.0f * scale, false));
        g.drawText (theme.name, juce::roundToInt (6 * scale), y, label, cell, juce::Justification::centredLeft);

        int x = label;
        // Centres the asset in the current cell and moves one cell to the right, so the order of
        // the calls below is the order of the columns.
        auto place = [&] (BD_Asset& asset)
        {
            paintAt (g, asset, x + (cell - asset.getWidth()) / 2, y + (cell - asset.getHeight()) / 2);
            x += cell;
        };

        for (float angle : {-132.0f, 0.0f, 90.0f})
        {
            assets.knob->setAngle (angle);
            place (*assets.knob);
        }
        assets.knobBypassed->setAngle (45.0f);
        place (*assets.knobBypassed);

        // The row before left the button on, so the off state has to be chosen again.
        assets.button->setStack (0, true);
        place (*assets.button);
        assets.button->setStack (1, true);
        place (*assets.button);
        assets.buttonBypassed->setStack (1, true);
        place (*assets.buttonBypassed);

        assets.toolbar->setStack (0, true);
        place (*assets.toolbar);
        assets.toolbar->setStack (1, true);
        place (*assets.toolbar);
        assets.toolbarBypassed->setStack (1, true);
        place (*assets.toolbarBypassed);
    }
    return sheet;
}

juce::Colour pixelOf (BD_Asset& asset, float scale, float designX, float designY)
{
    // One design unit is half a pixel at scale 1. For the 72-unit button the point (36, 36) lands
    // on pixel 18 of 36 at scale 1 and on pixel 36 of 72 at scale 2, its centre both times.
    asset.setScale (scale);
    juce::Image image (juce::Image::ARGB, asset.getWidth(), asset.getHeight(), true);
    juce::Graphics g (image);
    asset.paint (g);
    return image.getPixelAt ((int)(designX * scale * 0.5f), (int)(designY * scale * 0.5f));
}
} // namespace

TEST (AssetRendering, EveryThemeRecoloursTheArtworkAtBothScales)
{
    // Declared before the assets, so it is destroyed after them.
    RestoreClassic restore;
    auto button = makeButton ("probe_button");
    auto toolbar = makeToolbarButton ("probe_toolbar");
    auto knob = makeKnob ("probe_knob");

    for (int t = 0; t < Themes::numThemes; ++t)
    {
        const auto theme = Themes::createByIndex (t);
        COLORS.copyFrom (theme);
        for (auto* asset : {button.get(), toolbar.get(), knob.get()})
            asset->updateTheme();

        for (float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE (theme.name + " at " + juce::String (scale));
            button->setStack (0, true);
            EXPECT_EQ (pixelOf (*button, scale, 36, 36), theme.getColor (COL_COMPENSATE_OFF));
            button->setStack (1, true);
            EXPECT_EQ (pixelOf (*button, scale, 36, 36), theme.getColor (COL_COMPENSATE_ON));
            toolbar->setStack (1, true);
            EXPECT_EQ (pixelOf (*toolbar, scale, 24, 8), theme.getColor (COL_TOOLBAR_ON));
            toolbar->setStack (0, true);
            EXPECT_EQ (pixelOf (*toolbar, scale, 24, 8), BD::TEXT_LABEL.colour()); // not recoloured

            // The pointer sits at the top of the knob and turns about its centre.
            knob->setAngle (0.0f);
            EXPECT_EQ (pixelOf (*knob, scale, 100, 20), theme.getColor (COL_FREQ_POINTER_FILL));
            knob->setAngle (90.0f);
            // A quarter turn clockwise about the centre (100, 100) carries the point 80 units
            // above it, (100, 20), to 80 units right of it, (180, 100).
            EXPECT_EQ (pixelOf (*knob, scale, 180, 100), theme.getColor (COL_FREQ_POINTER_FILL));
        }
    }
}

TEST (AssetRendering, WritesASheetPerScaleForAPersonToLookAt)
{
    RestoreClassic restore;
    SheetAssets assets;
    const juce::File folder (SOLVRIN_KIT_RENDER_DIR);
    ASSERT_TRUE (folder.createDirectory());

    for (float scale : {1.0f, 2.0f})
    {
        const auto sheet = renderSheet (assets, scale);
        const auto file = folder.getChildFile ("kit_assets_scale" + juce::String ((int)scale) + ".png");
        // A JUCE file stream opens an existing file at its end, so without the deletion a second
        // run would append a new image to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }
}
