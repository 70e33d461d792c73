/*
 * Paints theme menu rows into transparent images and inspects single pixels or small areas. Each
 * row is first given its own ideal size, so the expected coordinates follow from the scale alone.
 * Together the tests cover the swatches, the tick, the name and the highlight behind them.
 */
#include "BD_Palette.h"
#include "ThemeMenuItem.h"
#include "lookandfeel/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image paintItem (ThemeMenuItem& item)
{
    int w = 0, h = 0;
    item.getIdealSize (w, h);
    item.setSize (w, h);
    // The image starts out transparent, so any pixel with alpha was drawn by the item.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    item.paint (g);
    return image;
}

bool anyPixelIn (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (!image.getPixelAt (x, y).isTransparent())
                return true;
    return false;
}
} // namespace

TEST (ThemeMenuItem, IdealSizeAndSwatchesFollowTheScale)
{
    struct Case
    {
        float scale;
        int w, h, side, x, y;
    };
    // At scale 1.25 the height 22 * 1.25 = 27.5 is expected as 27, and a swatch side of 20 is
    // centred at (27 - 20) / 2 = 3 in whole pixels.
    for (auto c : {Case{1.0f, 220, 22, 16, 120, 3}, Case{1.25f, 275, 27, 20, 150, 3}, Case{2.0f, 440, 44, 32, 240, 6}})
    {
        SCOPED_TRACE (c.scale);
        juce::LookAndFeel_V4 lf;
        ThemeMenuItem item ("Retro", {BD::MP::GOLD, BD::MP::TEAL, BD::MP::ORANGE}, true, c.scale, &lf);
        const auto image = paintItem (item);
        EXPECT_EQ (image.getWidth(), c.w);
        EXPECT_EQ (image.getHeight(), c.h);

        // Touching squares, no gap, no border; nothing above or beyond them.
        EXPECT_EQ (image.getPixelAt (c.x, c.y), BD::MP::GOLD.colour());
        EXPECT_EQ (image.getPixelAt (c.x + c.side - 1, c.y + c.side - 1), BD::MP::GOLD.colour());
        EXPECT_EQ (image.getPixelAt (c.x + c.side, c.y), BD::MP::TEAL.colour());
        // With side 16 the three swatches cover x = 120 to 167, so 167 is the last orange pixel
        // and 168 must be untouched.
        EXPECT_EQ (image.getPixelAt (c.x + 3 * c.side - 1, c.y), BD::MP::ORANGE.colour());
        EXPECT_TRUE (image.getPixelAt (c.x + 3 * c.side, c.y).isTransparent());
        EXPECT_TRUE (image.getPixelAt (c.x + 1, c.y - 1).isTransparent());
    }
}

TEST (ThemeMenuItem, TickOnlyWhenSelectedWithALookAndFeel)
{
    juce::LookAndFeel_V4 lf;
    const juce::Rectangle<int> tickBox (10, 7, 8, 8); // at scale 1, height 22
    struct Case
    {
        bool selected;
        juce::LookAndFeel* lf;
        bool tick;
    };
    // The null case shows that a selected item without a look-and-feel leaves out the tick but
    // still draws its name.
    for (auto c : {Case{true, &lf, true}, Case{false, &lf, false}, Case{true, nullptr, false}})
    {
        ThemeMenuItem item ("Classic", {}, c.selected, 1.0f, c.lf);
        const auto image = paintItem (item);
        EXPECT_EQ (anyPixelIn (image, tickBox), c.tick);
        EXPECT_TRUE (anyPixelIn (image, {25, 0, 100, 22})); // the name
        EXPECT_FALSE (anyPixelIn (image, {120, 0, 100, 22})); // no swatches
    }
}

TEST (ThemeMenuItem, HighlightFillsTheWholeRowUnderTheRest)
{
    ThemeMenuItem item ("Nordic", {BD::NO::BLUE}, false, 1.0f, nullptr);
    item.setHighlighted (true);
    const auto image = paintItem (item);
    const auto highlight = BD::WHITE_DARK.withAlpha (0.3f);
    // Stored premultiplied: a channel may come back one or two steps off.
    EXPECT_TRUE (pixels::near (image.getPixelAt (0, 0), highlight, 3));
    EXPECT_TRUE (pixels::near (image.getPixelAt (219, 21), highlight, 3));
    // The pixel lies inside the first swatch (x 120 to 135, y 3 to 18), whose opaque colour hides
    // the highlight, so the comparison is exact.
    EXPECT_EQ (image.getPixelAt (125, 10), BD::NO::BLUE.colour()); // swatches cover it
}
