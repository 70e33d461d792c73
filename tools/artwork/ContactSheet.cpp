// Contact sheets of the product's artwork as the editor draws it: every asset of
// the product's asset table, built through the asset manager from the embedded
// resources and recoloured by the real theme builders, one sheet per theme and
// scale. Each sheet shows the knobs at minimum, middle and maximum, normal and
// bypassed; every panel button off, on and on while bypassed; the four M/S
// states; the toolbar glyphs off, on and on while bypassed over a toolbar face;
// and the whole panel with every asset on its rectangle.
//
// Usage: solvrin_contact_sheet [output folder]      (default ./contact-sheets)
//        solvrin_contact_sheet --one <identifier> <pixels> <out.png>
//        (one embedded SVG as it is, large, for a close look)
//
// The artwork is embedded: after running tools/artwork/generate_resources.py,
// rebuild this tool to see the new drawings.

#include "AssetPose.h"
#include "BD_Palette.h"
#include "BD_Solvrin_Assets.h"
#include "FontManager.h"

#include <BinaryData.h>

#include <iostream>

namespace
{
using AssetPose::pose;
using Bounds = BD_Solvrin_Assets::Bounds;

void paintAt (juce::Graphics& g, BD_Asset& asset, juce::Point<int> topLeft)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (topLeft);
    asset.paint (g);
}

juce::Font font (float height)
{
    return FontManager::getInstance()->getRegularFont (height, false);
}

juce::Rectangle<float> toPixels (juce::Rectangle<float> design, float scale)
{
    return BD_Geometry::designToPixelsUnrounded (design, scale);
}

/** The main panel as the editor paints it: the background drawing, the assets on
    their rectangles, the meter bars, the value labels and the frame. */
void drawPanel (juce::Graphics& g, BD_Solvrin_Assets& assets, juce::Point<int> origin, float scale)
{
    const auto area = toPixels (Bounds::main_frame, scale) + origin.toFloat();
    g.setColour (COLORS.getColor (COL_BACKGROUND));
    g.fillRect (area);

    if (auto background =
            juce::Drawable::createFromImageData (BinaryData::layer_1_bg_svg, BinaryData::layer_1_bg_svgSize))
        background->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);

    // A plausible moment: Active and Focus Listen on, linked channels.
    const std::pair<BD_Asset*, float> knobs[] = {
        {assets.knob_freq.get(), 40.0f}, {assets.knob_q.get(), -60.0f}, {assets.knob_depth.get(), 110.0f}};
    for (auto& [knob, angle] : knobs)
        pose (*knob, 0, false, angle);
    const std::pair<BD_Asset*, int> buttons[] = {
        {assets.button_active.get(), 1},    {assets.button_compensate.get(), 0},  {assets.button_focus_listen.get(), 1},
        {assets.button_lr_linked.get(), 1}, {assets.button_lr_unlinked.get(), 0}, {assets.button_ms.get(), 0}};
    for (auto& [button, state] : buttons)
        pose (*button, state, false);

    for (auto* member : assets.allAssets)
    {
        auto& asset = **member;
        if (asset.getCoreBounds().getX() <= 0.0f) // the toolbar glyphs are not on the panel
            continue;
        asset.setScale (scale);
        paintAt (g, asset, origin + asset.getPosition());
    }

    const std::tuple<juce::Rectangle<float>, float, SolvrinColor> meters[] = {
        {Bounds::meter_left, 6.5f, COL_LINKED_ON}, {Bounds::meter_right, 9.0f, COL_UNLINKED_ON}};
    for (auto& [rect, dB, slot] : meters)
    {
        const auto m = toPixels (rect, scale) + origin.toFloat();
        g.setColour (COLORS.getColor (slot));
        g.fillRect (m.withHeight (m.getHeight() * dB / 20.0f));
    }

    const std::pair<juce::Rectangle<float>, const char*> labels[] = {
        {{134, 463, 108, 28}, "2.48 kHz"}, {{450, 337, 76, 28}, "1.20"}, {{726, 462, 76, 28}, "6.0 dB"}};
    g.setFont (font (7.5f * scale));
    g.setColour (BD::TEXT_LABEL);
    for (auto& [rect, text] : labels)
        g.drawText (text, toPixels (rect, scale) + origin.toFloat(), juce::Justification::centred);

    g.setColour (juce::Colour (0xFF3A3A39));
    g.drawRect (area, 2.0f);
}

/** Lays cells out left to right, row by row, each with a caption below. */
struct Layout
{
    float scale;
    int width;
    int margin = juce::roundToInt (12 * scale);
    int x = margin, y = juce::roundToInt (26 * scale), rowHeight = 0;

    juce::Point<int> place (int w, int h)
    {
        if (x + w > width - margin)
            newRow();
        const juce::Point<int> p (x, y);
        x += juce::jmax (w, juce::roundToInt (44 * scale)) + juce::roundToInt (8 * scale);
        rowHeight = juce::jmax (rowHeight, h);
        return p;
    }

    void newRow()
    {
        if (rowHeight == 0)
            return;
        x = margin;
        y += rowHeight + juce::roundToInt (18 * scale);
        rowHeight = 0;
    }
};

void caption (juce::Graphics& g, const juce::String& text, juce::Point<int> topLeft, int width, int height, float scale)
{
    g.setColour (juce::Colour (0xFF8A8A8A));
    g.setFont (font (9.0f * scale));
    g.drawText (text, topLeft.x - 20, topLeft.y + height + 1, width + 40, juce::roundToInt (12 * scale),
                juce::Justification::centredTop);
}

juce::Image renderSheet (BD_Solvrin_Assets& assets, float scale)
{
    const auto panel = toPixels (Bounds::main_frame, scale).getSmallestIntegerContainer();
    // Wide enough for the panel and for a row of six big knobs.
    Layout layout{scale, juce::jmax (panel.getWidth(), juce::roundToInt (648 * scale)) + juce::roundToInt (24 * scale)};
    juce::Image image (juce::Image::ARGB, layout.width, panel.getHeight() + juce::roundToInt (760 * scale), true);
    juce::Graphics g (image);
    g.fillAll (COLORS.getColor (COL_BACKGROUND));

    g.setColour (juce::Colours::white);
    g.setFont (font (13.0f * scale));
    g.drawText (COLORS.name + "  (scale " + juce::String ((int)scale) + ")", layout.margin, 0, panel.getWidth(),
                juce::roundToInt (22 * scale), juce::Justification::centredLeft);

    auto cell = [&] (BD_Asset& asset, const juce::String& text)
    {
        asset.setScale (scale);
        const auto p = layout.place (asset.getWidth(), asset.getHeight());
        paintAt (g, asset, p);
        caption (g, text, p, asset.getWidth(), asset.getHeight(), scale);
    };

    // Knobs: one row each, minimum, middle and maximum, then the same bypassed.
    const std::pair<BD_Asset*, float> knobs[] = {
        {assets.knob_freq.get(), 150.0f}, {assets.knob_q.get(), 135.0f}, {assets.knob_depth.get(), 150.0f}};
    for (auto& [knob, range] : knobs)
    {
        for (bool bypassed : {false, true})
            for (float angle : {-range, 0.0f, range})
            {
                pose (*knob, 0, bypassed, angle);
                cell (*knob, knob->getName().fromFirstOccurrenceOf ("_", false, false) + " " +
                                 juce::String ((int)angle) + (bypassed ? " byp" : ""));
            }
        layout.newRow();
    }

    // Panel buttons: off, on, on while bypassed; M/S: its four states, then lit and bypassed.
    for (auto* button : {assets.button_active.get(), assets.button_compensate.get(), assets.button_focus_listen.get(),
                         assets.button_lr_linked.get(), assets.button_lr_unlinked.get(), assets.button_ms.get()})
    {
        const auto name = button->getName().fromFirstOccurrenceOf ("button_", false, false);
        for (int state = 0; state < button->getNumStacks(); ++state)
        {
            pose (*button, state, false);
            cell (*button, name + (state == 0 ? " off" : " " + juce::String (state)));
        }
        pose (*button, 1, true);
        cell (*button, "byp");
    }
    layout.newRow();

    // Toolbar glyphs over a toolbar face: off, on, on while bypassed.
    for (auto* glyph : {assets.button_delta.get(), assets.button_theme.get(), assets.button_oversampling.get()})
    {
        for (int s = 0; s < 3; ++s)
        {
            pose (*glyph, juce::jmin (s, 1), s == 2);
            glyph->setScale (scale);
            const auto p = layout.place (glyph->getWidth(), glyph->getHeight());
            const auto face = juce::Rectangle<int> (p.x, p.y, glyph->getWidth(), glyph->getHeight()).toFloat();
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4A4A4A), face.getTopLeft(),
                                                     juce::Colour (0xFF333333), face.getBottomLeft(), false));
            g.fillRoundedRectangle (face.expanded (2 * scale), 3 * scale);
            paintAt (g, *glyph, p);
            caption (g, s == 0 ? "off" : s == 1 ? "on" : "byp", p, glyph->getWidth(), glyph->getHeight(), scale);
        }
    }
    layout.newRow();

    drawPanel (g, assets, {layout.margin, layout.y}, scale);
    return image.getClippedImage ({0, 0, layout.width, layout.y + panel.getHeight() + layout.margin});
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** --one: an embedded SVG drawn as it is on the panel tone, `pixels` wide. */
int renderOne (const char* identifier, int pixels, const juce::File& out)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (identifier, size);
    auto drawable = data != nullptr ? juce::Drawable::createFromImageData (data, (size_t)size) : nullptr;
    if (drawable == nullptr)
    {
        std::cerr << "no SVG resource " << identifier << "\n";
        return 1;
    }
    const auto bounds = drawable->getDrawableBounds();
    const auto height = juce::roundToInt ((float)pixels * bounds.getHeight() / bounds.getWidth());
    juce::Image image (juce::Image::ARGB, pixels, juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF242423));
    drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return writePng (image, out) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (argc == 5 && juce::String (argv[1]) == "--one")
        return renderOne (argv[2], juce::String (argv[3]).getIntValue(), cwd.getChildFile (argv[4]));

    const auto out = cwd.getChildFile (argc > 1 ? argv[1] : "contact-sheets");
    if (!out.createDirectory())
        return 1;

    int result = 0;
    {
        BD_Solvrin_Assets assets;
        for (int t = 0; t < Themes::numThemes; ++t)
        {
            assets.applyTheme (Themes::createByIndex (t));
            for (float scale : {1.0f, 2.0f})
            {
                const auto name = COLORS.name.toLowerCase().removeCharacters (" &") + "_x" + juce::String ((int)scale);
                const auto file = out.getChildFile (name + ".png");
                if (writePng (renderSheet (assets, scale), file))
                    std::cout << file.getFullPathName() << "\n";
                else
                    result = 1;
            }
        }
    }
    FontManager::deleteInstance();
    return result;
}
