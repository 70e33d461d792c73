// The brand look-and-feel's menu painters, pixel by pixel at scale 1 (and a
// host factor of 1): the menu's fill with its frame and light edges, the
// separator's two rows, an item's highlight inside its one-pixel margin, its
// tick in the icon column, its text after that column and its submenu arrow at
// the right, and a section header's text over its line.

#include "BD_LookAndFeel.h"
#include "FontManager.h"

#include "support/PixelProbes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PixelProbes;

namespace
{
/** Where text or a glyph must lie: the pixels of `search` that stand out from
    `ground` must all fall inside `inside`, begin within two columns of its left
    edge, and include one in `brightest` (a stem the ink covers whole). */
struct Ink
{
    juce::Rectangle<int> search, inside;
    juce::Colour ground, brightest;
    std::string what;
};

struct Row
{
    const char* painter;
    int width, height;
    juce::Colour backdrop;
    std::function<void (BD_LookAndFeel&, juce::Graphics&)> paint;
    std::vector<Probe> probes;
    std::vector<Ink> inks;
};

bool standsOut (juce::Colour c, juce::Colour ground)
{
    return std::abs (c.getRed() - ground.getRed()) > 16 || std::abs (c.getGreen() - ground.getGreen()) > 16 ||
           std::abs (c.getBlue() - ground.getBlue()) > 16;
}

void checkInk (const juce::Image& image, const Ink& ink)
{
    juce::Rectangle<int> box;
    bool found = false, brightestSeen = false;
    for (int y = ink.search.getY(); y < ink.search.getBottom(); ++y)
        for (int x = ink.search.getX(); x < ink.search.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (!standsOut (c, ink.ground))
                continue;
            box = found ? box.getUnion ({x, y, 1, 1}) : juce::Rectangle<int> (x, y, 1, 1);
            found = true;
            brightestSeen = brightestSeen || near (c, ink.brightest, 2);
        }

    ASSERT_TRUE (found) << ink.what << ": nothing drawn in " << ink.search.toString();
    EXPECT_TRUE (ink.inside.contains (box))
        << ink.what << " lies at " << box.toString() << ", outside " << ink.inside.toString();
    EXPECT_LE (box.getX() - ink.inside.getX(), 2) << ink.what << " begins at " << box.getX();
    EXPECT_TRUE (brightestSeen) << ink.what << ": no pixel in " << ink.brightest.toDisplayString (true);
}

/** The pixels that `shape` covers whole. */
std::vector<juce::Point<int>> coveredWhole (const juce::Path& shape)
{
    std::vector<juce::Point<int>> pixels;
    const auto area = shape.getBounds().getSmallestIntegerContainer();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            bool whole = true;
            for (auto corner : {juce::Point<float> (0.05f, 0.05f), {0.95f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}})
                whole = whole && shape.contains (juce::Point<float> ((float)x, (float)y) + corner);
            if (whole)
                pixels.push_back ({x, y});
        }
    return pixels;
}
} // namespace

TEST (BD_LookAndFeel, MenuPaintersLayTheirPaintWhereTheirGeometrySays)
{
    const juce::Colour bg = BD::BG, text = BD::TEXT_LABEL, line = BD::FFT_LINES;
    const auto highlight = over (bg, BD::WHITE_DARK.withAlpha (0.3f));
    const auto frame = over (bg, juce::Colours::black.withAlpha (0.2f));
    // The light edges are 1-pixel lines along x = 0 and y = 0: they cover half of the first column and row.
    const auto lightEdge = over (frame, juce::Colours::white.withAlpha (0.1f * 0.5f));

    // An item (0, 0, 200, 22): r = (1, 1, 198, 20), icon column 16 wide, icon
    // area (5, 5, 8, 12), the tick in it shrunk by 1.2 on every side.
    BD_LookAndFeel shapes;
    const auto tickArea = juce::Rectangle<float> (5, 5, 8, 12).reduced (0.15f * 8);
    auto tick = shapes.getTickShape (1.0f);
    tick.applyTransform (tick.getTransformToScaleToFit (tickArea, true));

    // The submenu arrow: a = 0.6 x the ascent of the regular 14-pixel font, its
    // strip int(a) wide at r's right edge, pointing right from there at the middle row.
    const float a = 0.6f * FontManager::getInstance()->getRegularFont (14.0f, false).getAscent();
    const float arrowLeft = (float)(199 - (int)a), cy = 11.0f;
    juce::Path arrow;
    arrow.addTriangle (arrowLeft, cy - 0.5f * a, arrowLeft, cy + 0.5f * a, arrowLeft + 0.6f * a, cy);

    std::vector<Probe> itemProbes = {
        {{100, 0}, bg, {}, 1, "above the item's margin"},
        {{100, 21}, bg, {}, 1, "below the item's margin"},
        {{0, 11}, bg, {}, 1, "left of the item's margin"},
        {{199, 11}, bg, {}, 1, "right of the item's margin"},
        {{120, 1}, highlight, {}, 2, "highlight, top row"},
        {{120, 20}, highlight, {}, 2, "highlight, bottom row"},
        {{2, 11}, highlight, {}, 2, "icon column beside the icon area"},
        {{15, 11}, highlight, {}, 2, "icon column right of the tick"},
        {{(int)arrowLeft - 2, 11}, highlight, {}, 2, "before the arrow"},
        {{(int)std::ceil (arrowLeft + 0.6f * a) + 1, 11}, highlight, {}, 2, "beyond the arrow's tip"},
    };
    const auto arrowPixels = coveredWhole (arrow);
    ASSERT_FALSE (arrowPixels.empty());
    for (auto p : arrowPixels)
        itemProbes.push_back ({p, text, {}, 2, "inside the arrow"});

    const std::vector<Ink> itemInks = {
        {{1, 1, 16, 20}, tickArea.getSmallestIntegerContainer(), highlight, text, "the tick"},
        {{16, 1, (int)arrowLeft - 16, 20}, {17, 1, (int)arrowLeft - 3 - 17, 20}, highlight, text, "the text"},
    };

    const Row rows[] = {
        {"drawPopupMenuBackground",
         120,
         60,
         juce::Colour (0xFF808080),
         [] (BD_LookAndFeel& lf, juce::Graphics& g) { lf.drawPopupMenuBackground (g, 120, 60); },
         {
             {{60, 30}, bg, {}, 1, "inside"},
             {{1, 30}, bg, {}, 1, "second column"},
             {{60, 1}, bg, {}, 1, "second row"},
             {{60, 59}, frame, {}, 2, "frame, bottom"},
             {{119, 30}, frame, {}, 2, "frame, right"},
             {{60, 0}, lightEdge, {}, 2, "frame and light edge, top"},
             {{0, 30}, lightEdge, {}, 2, "frame and light edge, left"},
         },
         {}},
        {"drawPopupMenuItem separator",
         200,
         10,
         bg,
         [] (BD_LookAndFeel& lf, juce::Graphics& g) {
             lf.drawPopupMenuItem (g, {0, 0, 200, 10}, true, true, false, false, false, {}, {}, nullptr, nullptr);
         },
         {
             {{100, 3}, bg, {}, 1, "above the dark row"},
             {{100, 4}, over (bg, juce::Colour (0x22000000)), {}, 1, "dark row"},
             {{100, 5}, over (bg, juce::Colour (0x10ffffff)), {}, 1, "light row"},
             {{100, 6}, bg, {}, 1, "below the light row"},
             {{5, 4}, over (bg, juce::Colour (0x22000000)), {}, 1, "dark row's first pixel"},
             {{194, 5}, over (bg, juce::Colour (0x10ffffff)), {}, 1, "light row's last pixel"},
             {{4, 4}, bg, {}, 1, "left inset"},
             {{195, 5}, bg, {}, 1, "right inset"},
         },
         {}},
        {"drawPopupMenuItem highlighted, ticked, with submenu", 200, 22, bg,
         [] (BD_LookAndFeel& lf, juce::Graphics& g) {
             lf.drawPopupMenuItem (g, {0, 0, 200, 22}, false, true, true, true, true, "Linked", {}, nullptr, nullptr);
         },
         itemProbes, itemInks},
        {"drawPopupMenuItem inactive, highlighted, ticked",
         200,
         22,
         bg,
         [] (BD_LookAndFeel& lf, juce::Graphics& g) {
             lf.drawPopupMenuItem (g, {0, 0, 200, 22}, false, false, true, true, false, "Linked", {}, nullptr, nullptr);
         },
         {
             {{120, 1}, highlight, {}, 2, "the highlight at full strength"},
             {{100, 0}, bg, {}, 1, "above the item's margin"},
         },
         {
             {{1, 1, 16, 20},
              tickArea.getSmallestIntegerContainer(),
              highlight,
              over (highlight, text.withAlpha (0.3f)),
              "the tick at 0.3"},
             {{16, 1, 182, 20},
              {17, 1, 179, 20},
              highlight,
              over (highlight, text.withAlpha (0.3f)),
              "the text at 0.3"},
         }},
        {"drawPopupMenuSectionHeader",
         200,
         24,
         bg,
         [] (BD_LookAndFeel& lf, juce::Graphics& g) {
             lf.drawPopupMenuSectionHeader (g, {0, 0, 200, 24}, "Color Themes");
         },
         {
             {{5, 23}, line, {}, 1, "line's first pixel"},
             {{100, 23}, line, {}, 1, "line"},
             {{194, 23}, line, {}, 1, "line's last pixel"},
             {{4, 23}, bg, {}, 1, "left of the line"},
             {{195, 23}, bg, {}, 1, "right of the line"},
             {{150, 22}, bg, {}, 1, "above the line, right of the text"},
         },
         {
             {{0, 0, 200, 23}, {5, 0, 190, 23}, bg, text, "the header text"},
         }},
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.painter);
        BD_LookAndFeel lf; // scale unset and no host factor: everything at 1
        juce::Image image (juce::Image::ARGB, row.width, row.height, true);
        {
            juce::Graphics g (image);
            g.fillAll (row.backdrop); // items and headers lie on the menu's background
            row.paint (lf, g);
        }
        writeEnlarged (image, juce::File (SOLVRIN_KIT_RENDER_DIR), juce::String ("BD_LookAndFeel ") + row.painter);

        EXPECT_EQ (countMisses (image, row.backdrop, row.probes), 0) << "of " << row.probes.size() << " probes";
        for (auto& ink : row.inks)
            checkInk (image, ink);
    }
}
